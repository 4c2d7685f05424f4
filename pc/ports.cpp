#include "pc/ports.h"

namespace pc {

namespace {

// Memory refresh requests come every 15.085 microseconds; bit 4 of port 61h flips with each.
constexpr std::int64_t RefreshNs = 15'085;
// A 70 Hz frame of 449 lines, 400 of them shown, the vertical retrace two lines from line
// 412, and each line's last fifth blank.
constexpr std::int64_t FrameNs = 1'000'000'000 / 70;
constexpr std::int64_t Lines = 449;
constexpr std::int64_t LineNs = FrameNs / Lines;

}  // namespace

Ports::Ports(MonotonicClock& clock, SoundSink& sink) : clock_(&clock), sink_(&sink), timer_(clock) {
    // Counter 2 runs only while port 61h's bit 0 raises its gate.
    timer_.setGate(2, false);
}

void Ports::setSink(SoundSink& sink) {
    sink_ = &sink;
    if (soundingHz_ != 0) sink_->tone({clock_->now(), soundingHz_});
}

void Ports::keyScanned(std::uint8_t scan) {
    scan_ = scan;
    scanWaiting_ = true;
}

std::uint8_t Ports::systemControl() const {
    auto ns = clock_->now().count();
    bool refresh = (ns / RefreshNs) & 1;
    return static_cast<std::uint8_t>((control_ & 0x0F) | (refresh ? 0x10 : 0) |
                                     (timer_.output(2) ? 0x20 : 0));
}

std::uint8_t Ports::displayStatus() const {
    auto at = clock_->now().count() % FrameNs;
    auto line = at / LineNs;
    bool retrace = line >= 412 && line < 414;
    bool blank = line >= 400 || at % LineNs >= LineNs * 4 / 5;
    return static_cast<std::uint8_t>((retrace ? 0x08 : 0) | (blank ? 0x01 : 0));
}

std::chrono::nanoseconds Ports::nextRetrace() const {
    auto now = clock_->now().count();
    auto frame = now - now % FrameNs;
    auto start = frame + 412 * LineNs;
    return std::chrono::nanoseconds(start > now ? start : start + FrameNs);
}

std::uint8_t Ports::in(std::uint16_t port) {
    switch (port) {
        case 0x40:
        case 0x41:
        case 0x42:
            return timer_.read(port - 0x40);
        case SystemControlPort:
            return systemControl();
        case 0x60:
            scanWaiting_ = false;
            return scan_;
        case 0x64:
            // Unlocked, the last write a command, the system flag; bit 0 while a scan code
            // waits in the output buffer.
            return static_cast<std::uint8_t>(0x1C | (scanWaiting_ ? 0x01 : 0));
        case 0x71:
            return cmos_.read();
        case 0x3DA:
        case 0x3BA:
            return displayStatus();
        default:
            return 0xFF;
    }
}

void Ports::out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x40:
        case 0x41:
        case 0x42:
            timer_.write(port - 0x40, value);
            break;
        case TimerModePort:
            timer_.control(value);
            break;
        case SystemControlPort:
            control_ = value;
            timer_.setGate(2, value & 1);
            break;
        case 0x70:
            cmos_.select(value);
            return;
        case 0x71:
            cmos_.write(value);
            return;
        default:
            return;
    }
    toneMayHaveChanged();
}

double Ports::speakerHz() const {
    const bool gatedThrough = (control_ & 3) == 3;
    const bool periodic = timer_.mode(2) == 2 || timer_.mode(2) == 3;
    return gatedThrough && periodic && timer_.loaded(2) ? ToneForDivisor(timer_.reload(2)) : 0.0;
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
