#pragma once
// The one trappable error of the forms engine. Failing engine operations and failing file
// operations of the drive, directory and file lists throw it; an app's error trap is a try
// around its remaining steps. An error that no handler catches reaches the dispatcher, which
// shows its text in one message box and carries on with the next event.

#include <stdexcept>
#include <string>
#include <string_view>

#include "pc/dos/dos_types.h"

namespace engine {

enum class Errc : unsigned char {
    Dos,                // a DOS request failed; EngineError::dosError() says how
    InvalidIndex,       // a list index or control array index out of range
    InvalidValue,       // a property value out of its range (a colour over 15)
    NoSuchForm,         // a form name that was never registered
    NoSuchControl,      // a control name (or index, or kind) the form does not have
    FormNotLoaded,      // a control of a form that is not loaded
    DeviceUnavailable,  // no printer or command interpreter is attached
    DeviceFault,        // the printer or the command interpreter reported a failure
    BadDesign,          // a form design that does not fit its control kinds (a program fault)
};

class EngineError : public std::runtime_error {
  public:
    EngineError(Errc code, std::string text);
    // A DOS failure with pc::describe's text ("Path not found", "Drive not ready").
    explicit EngineError(pc::DosError error);

    Errc code() const { return code_; }
    // pc::DosError::None unless code() is Errc::Dos.
    pc::DosError dosError() const { return dos_; }
    // The short plain text shown to the user.
    std::string_view text() const { return what(); }

  private:
    Errc code_;
    pc::DosError dos_ = pc::DosError::None;
};

// Throws EngineError(error) unless error is DosError::None.
void throwIfFailed(pc::DosError error);

}  // namespace engine
