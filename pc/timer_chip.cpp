#include "pc/timer_chip.h"

namespace pc {

namespace {

std::int64_t period(std::uint16_t reload) {
    return reload == 0 ? 0x10000 : reload;
}

std::uint8_t byteOf(std::uint16_t v, bool high) {
    return static_cast<std::uint8_t>(high ? v >> 8 : v & 0xFF);
}

}  // namespace

TimerChip::TimerChip(MonotonicClock& clock) : clock_(&clock) {
    // As the BIOS leaves them: counter 0 the 18.2 Hz tick in mode 3.
    counters_[0].loaded = true;
    counters_[0].start = ticks();
}

std::int64_t TimerChip::ticks() const {
    auto ns = clock_->now().count();
    return ns / 1'000'000'000 * TimerHz + ns % 1'000'000'000 * TimerHz / 1'000'000'000;
}

std::uint16_t TimerChip::count(const Counter& c) const {
    if (c.frozen) return *c.frozen;
    if (!c.loaded) return c.reload;
    std::int64_t p = period(c.reload), elapsed = ticks() - c.start;
    switch (c.mode) {
        case 2:
            return static_cast<std::uint16_t>(p - elapsed % p);
        case 3: {
            // Two a tick through each half of the period, from the reload value down.
            std::int64_t half = (p + 1) / 2, phase = elapsed % p;
            return static_cast<std::uint16_t>(p - 2 * (phase < half ? phase : phase - half));
        }
        default:
            return static_cast<std::uint16_t>(c.reload - elapsed);
    }
}

bool TimerChip::output(const Counter& c) const {
    if (!c.loaded) return c.mode != 0;
    if (c.frozen) return c.mode == 2 || c.mode == 3;
    std::int64_t p = period(c.reload), elapsed = ticks() - c.start;
    switch (c.mode) {
        case 2:
            return elapsed % p != p - 1;
        case 3:
            return elapsed % p < (p + 1) / 2;
        default:
            return elapsed >= p;
    }
}

bool TimerChip::output(int counter) const {
    return output(at(counter));
}

void TimerChip::latch(Counter& c) const {
    if (c.latched) return;
    c.latched = count(c);
    c.readHigh = false;
}

std::uint8_t TimerChip::read(int counter) {
    Counter& c = at(counter);
    if (c.status) {
        auto s = *c.status;
        c.status.reset();
        return s;
    }
    std::uint16_t v = c.latched ? *c.latched : count(c);
    switch (c.access) {
        case Access::LowOnly:
            c.latched.reset();
            return byteOf(v, false);
        case Access::HighOnly:
            c.latched.reset();
            return byteOf(v, true);
        case Access::LowThenHigh:
        case Access::Latch:
            break;
    }
    bool high = c.readHigh;
    c.readHigh = !c.readHigh;
    if (high) c.latched.reset();
    return byteOf(v, high);
}

void TimerChip::write(int counter, std::uint8_t value) {
    Counter& c = at(counter);
    switch (c.access) {
        case Access::LowOnly:
            c.reload = value;
            break;
        case Access::HighOnly:
            c.reload = static_cast<std::uint16_t>(value << 8);
            break;
        case Access::LowThenHigh:
        case Access::Latch:
            if (!c.writeHigh) {
                c.pendingLow = value;
                c.writeHigh = true;
                return;
            }
            c.writeHigh = false;
            c.reload = static_cast<std::uint16_t>(value << 8 | c.pendingLow);
            break;
    }
    c.loaded = true;
    c.start = ticks();
    // A count written while the gate is low waits there, whole.
    if (c.gate) {
        c.frozen.reset();
    } else {
        c.frozen = c.reload;
    }
}

void TimerChip::control(std::uint8_t value) {
    int select = value >> 6;
    if (select == 3) {
        // Read-back: bit 5 clear latches the counts, bit 4 clear the status, of the
        // counters bits 1-3 name.
        for (int i = 0; i < 3; ++i) {
            if (!(value & (2 << i))) continue;
            Counter& c = counters_[static_cast<std::size_t>(i)];
            if (!(value & 0x20)) latch(c);
            if (!(value & 0x10) && !c.status) {
                c.status =
                    static_cast<std::uint8_t>((output(c) ? 0x80 : 0) | (c.loaded ? 0 : 0x40) |
                                              static_cast<int>(c.access) << 4 | c.mode << 1);
            }
        }
        return;
    }
    Counter& c = counters_[static_cast<std::size_t>(select)];
    auto access = static_cast<Access>((value >> 4) & 3);
    if (access == Access::Latch) return latch(c);
    c.access = access;
    c.mode = static_cast<std::uint8_t>((value >> 1) & 7);
    if (c.mode > 5) c.mode = static_cast<std::uint8_t>(c.mode - 4);
    c.writeHigh = c.readHigh = false;
    c.latched.reset();
    c.status.reset();
    // A new control word stops the counter until a count has been loaded.
    c.loaded = false;
}

std::optional<std::int64_t> TimerChip::periods(int counter) const {
    const Counter& c = at(counter);
    if (!c.loaded || c.frozen || (c.mode != 2 && c.mode != 3)) return std::nullopt;
    return (ticks() - c.start) / period(c.reload);
}

void TimerChip::setGate(int counter, bool high) {
    Counter& c = at(counter);
    if (high == c.gate) return;
    c.gate = high;
    if (high) {
        // A rising gate starts the count over in every mode but 0 and 4, which go on.
        c.frozen.reset();
        if (c.mode != 0 && c.mode != 4) c.start = ticks();
    } else {
        c.frozen = count(c);
    }
}

}  // namespace pc
