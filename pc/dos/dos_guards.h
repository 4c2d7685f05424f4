#pragma once
// Guards for the system's routines over DOS, so that every way out of a routine puts things
// back: the critical-error handler that was in force, and the handles it opened.

#include <cstdint>

#include "pc/dos/dos.h"

namespace pc {

// While it lives, a device error (no diskette, door open, write-protected) fails the request
// at once instead of asking the user; the handler in force before comes back afterwards.
class FailDeviceErrors {
  public:
    explicit FailDeviceErrors(Dos& dos) : dos_(dos), saved_(dos.criticalErrorHandler()) {
        dos_.setCriticalErrorHandler([](const CriticalError&) { return CriticalAnswer::Fail; });
    }
    ~FailDeviceErrors() { dos_.setCriticalErrorHandler(saved_); }
    FailDeviceErrors(const FailDeviceErrors&) = delete;
    FailDeviceErrors& operator=(const FailDeviceErrors&) = delete;

  private:
    Dos& dos_;
    CriticalErrorHandler saved_;
};

// A DOS handle that is closed on every way out.
class ScopedHandle {
  public:
    ScopedHandle(Dos& dos, std::uint16_t handle) : dos_(dos), handle_(handle) {}
    ~ScopedHandle() { dos_.close(handle_); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    std::uint16_t get() const { return handle_; }

  private:
    Dos& dos_;
    std::uint16_t handle_;
};

}  // namespace pc
