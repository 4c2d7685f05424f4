/*
 * Builds the engine's one exception from an engine code or a DOS error, the latter always carrying
 * Errc::Dos.
 */
#include "engine/errors.h"

namespace engine {

EngineError::EngineError(Errc code, std::string text)
    : std::runtime_error(std::move(text)), code_(code) {}

EngineError::EngineError(pc::DosError error)
    : std::runtime_error(pc::describe(error)), code_(Errc::Dos), dos_(error) {}

void throwIfFailed(pc::DosError error) {
    if (error != pc::DosError::None) throw EngineError(error);
}

}  // namespace engine
