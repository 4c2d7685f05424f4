#include "engine/settings.h"

#include "engine/errors.h"

namespace engine {

namespace {
bool isSwitch(int index) {
    return index == setting::Shadows || index == setting::ShowPointer;
}
}  // namespace

// Defaults: a blue desktop in light shade, yellow access keys, white buttons text, grey
// boxes; the program sets its own colours at start-up.
ScreenSettings::ScreenSettings()
    : values_{14, 7, 0, 0, 15, 1, 7, 176, 7, 0, 14, 15, 8, 8, 15, 0, 1, 15} {}

std::uint8_t ScreenSettings::get(int index) const {
    if (index < 0 || index >= setting::Count)
        throw EngineError(Errc::InvalidValue, "Invalid screen setting");
    return values_[static_cast<std::size_t>(index)];
}

bool ScreenSettings::set(int index, int value) {
    if (index < 0 || index >= setting::Count)
        throw EngineError(Errc::InvalidValue, "Invalid screen setting");
    std::uint8_t stored = 0;
    if (isSwitch(index)) {
        stored = value != 0 ? 255 : 0;
    } else if (index == setting::DesktopFill) {
        if (value < 0 || value > 255)
            throw EngineError(Errc::InvalidValue, "Invalid property value");
        stored = static_cast<std::uint8_t>(value);
    } else {
        if (value < 0 || value > 15)
            throw EngineError(Errc::InvalidValue, "Invalid property value");
        stored = static_cast<std::uint8_t>(value);
    }
    auto& slot = values_[static_cast<std::size_t>(index)];
    if (slot == stored) return false;
    slot = stored;
    return true;
}

}  // namespace engine
