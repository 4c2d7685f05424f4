#include "pc/ports.h"

namespace pc {

Ports::Ports(MonotonicClock& clock, SoundSink& sink) : clock_(&clock), sink_(&sink) {}

std::uint8_t Ports::in(std::uint16_t port) {
    switch (port) {
        case TimerChannel2Port:
            return readChannel2();
        case SystemControlPort:
            // Read back as written; nothing here polls the refresh or timer-output bits.
            return control_;
        default:
            return 0xFF;
    }
}

void Ports::out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case TimerModePort: {
            // Only channel 2 is wired to anything here; control words for the others are lost.
            if ((value >> 6) != 2) {
                return;
            }
            const auto access = static_cast<Access>((value >> 4) & 3);
            if (access == Access::Latch) {
                return;
            }
            access_ = access;
            mode_ = static_cast<std::uint8_t>((value >> 1) & 7);
            if (mode_ > 5) {
                mode_ = static_cast<std::uint8_t>(mode_ - 4);
            }
            highByteNext_ = false;
            readHighNext_ = false;
            // A new control word stops the counter until a count has been loaded.
            counting_ = false;
            toneMayHaveChanged();
            return;
        }
        case TimerChannel2Port:
            writeChannel2(value);
            return;
        case SystemControlPort:
            control_ = value;
            toneMayHaveChanged();
            return;
        default:
            return;
    }
}

void Ports::writeChannel2(std::uint8_t value) {
    switch (access_) {
        case Access::LowOnly:
            divisor_ = value;
            break;
        case Access::HighOnly:
            divisor_ = static_cast<std::uint16_t>(value << 8);
            break;
        case Access::LowThenHigh:
        case Access::Latch:
            if (!highByteNext_) {
                pendingLow_ = value;
                highByteNext_ = true;
                return;
            }
            highByteNext_ = false;
            divisor_ = static_cast<std::uint16_t>(value << 8 | pendingLow_);
            break;
    }
    counting_ = true;
    toneMayHaveChanged();
}

// Reads give the reload value rather than the running count; nothing here times itself by
// the counter.
std::uint8_t Ports::readChannel2() {
    switch (access_) {
        case Access::LowOnly:
            return static_cast<std::uint8_t>(divisor_ & 0xFF);
        case Access::HighOnly:
            return static_cast<std::uint8_t>(divisor_ >> 8);
        case Access::LowThenHigh:
        case Access::Latch:
            break;
    }
    const bool high = readHighNext_;
    readHighNext_ = !readHighNext_;
    return static_cast<std::uint8_t>(high ? divisor_ >> 8 : divisor_ & 0xFF);
}

double Ports::speakerHz() const {
    const bool gatedThrough = (control_ & 3) == 3;
    const bool periodic = mode_ == 2 || mode_ == 3;
    return gatedThrough && periodic && counting_ ? ToneForDivisor(divisor_) : 0.0;
}

void Ports::toneMayHaveChanged() {
    const double hz = speakerHz();
    if (hz == soundingHz_) {
        return;
    }
    soundingHz_ = hz;
    sink_->tone({clock_->now(), hz});
}

}  // namespace pc
