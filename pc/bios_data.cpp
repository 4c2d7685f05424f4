/*
 * Models a 256-byte block of BIOS memory holding the keyboard ring and the tick counter. Access
 * goes through readByte and writeByte, which treat the four counter bytes specially; the words,
 * the key queue and ticks() are built on these two. The counter is the ticks elapsed since epoch_
 * plus tickBias_, modulo 2^32.
 */
#include "pc/bios_data.h"

// The BIOS data area. Bytes are kept as the BIOS keeps them, so programs that read or write
// offsets directly see what they expect; the tick counter is worked out from the clock each
// time it is read, since there is no timer interrupt to advance it.
namespace pc {

namespace {

constexpr std::int64_t TimerHz = 1'193'182;
constexpr std::int64_t TickDivisor = 65'536;
constexpr std::int64_t NsPerSecond = 1'000'000'000;

// Whole ticks in an elapsed time: floor(elapsed x 1,193,182 / 65,536 s), without overflow.
std::uint64_t ticksIn(std::chrono::nanoseconds elapsed) {
    // A clock that reads earlier than the epoch counts as no time elapsed.
    std::int64_t ns = std::max<std::int64_t>(elapsed.count(), 0);
    // Seconds and remainder are scaled apart because ns x TimerHz would pass 64 signed bits after
    // about two hours. One second gives 1,193,182 cycles, hence 18 whole ticks.
    std::int64_t seconds = ns / NsPerSecond;
    std::int64_t rest = ns % NsPerSecond;
    std::uint64_t timerCycles = static_cast<std::uint64_t>(seconds) * TimerHz +
                                static_cast<std::uint64_t>(rest * TimerHz / NsPerSecond);
    return timerCycles / TickDivisor;
}

// The elapsed time at which tick k begins: ceil(k x 65,536 / 1,193,182 s).
std::chrono::nanoseconds startOfTick(std::uint64_t k) {
    std::uint64_t cycles = k * TickDivisor;
    std::uint64_t seconds = cycles / TimerHz;
    std::uint64_t rest = cycles % TimerHz;
    // Rounded up, so that ticksIn at this instant already yields k; rounded down, a sleeper could
    // wake one tick short. Tick 1 begins at about 54.9 ms.
    std::uint64_t ns = seconds * NsPerSecond + (rest * NsPerSecond + TimerHz - 1) / TimerHz;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

}  // namespace

// Equal head and tail mean an empty buffer. The clock is kept by pointer and must outlive this
// object.
BiosDataArea::BiosDataArea(MonotonicClock& clock) : clock_(&clock), epoch_(clock.now()) {
    writeWord(KeyboardHead, KeyboardBufferStart);
    writeWord(KeyboardTail, KeyboardBufferStart);
}

void BiosDataArea::refreshTicks() const {
    auto value = static_cast<std::uint32_t>(ticksIn(clock_->now() - epoch_)) + tickBias_;
    for (int i = 0; i < 4; ++i) {
        bytes_[TickCounter + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint8_t BiosDataArea::readByte(std::uint16_t offset) const {
    if (offset >= bytes_.size()) return 0;
    if (offset >= TickCounter && offset < TickCounter + 4) refreshTicks();
    return bytes_[offset];
}

std::uint16_t BiosDataArea::readWord(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(readByte(offset) |
                                      readByte(static_cast<std::uint16_t>(offset + 1)) << 8);
}

void BiosDataArea::writeByte(std::uint16_t offset, std::uint8_t value) {
    if (offset >= bytes_.size()) return;
    if (offset >= TickCounter && offset < TickCounter + 4) {
        // The three bytes not being written must be current before the new value is put together.
        // The bias is then the difference from the clock: with 1,000 ticks elapsed and the counter
        // set to 0 it is -1,000 modulo 2^32, and counting goes on from 0.
        refreshTicks();
        bytes_[offset] = value;
        std::uint32_t wanted = 0;
        for (int i = 0; i < 4; ++i) wanted |= std::uint32_t{bytes_[TickCounter + i]} << (8 * i);
        tickBias_ = wanted - static_cast<std::uint32_t>(ticksIn(clock_->now() - epoch_));
        return;
    }
    bytes_[offset] = value;
}

void BiosDataArea::writeWord(std::uint16_t offset, std::uint16_t value) {
    writeByte(offset, static_cast<std::uint8_t>(value & 0xFF));
    writeByte(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::vector<std::uint16_t> BiosDataArea::pendingKeys() const {
    std::vector<std::uint16_t> keys;
    std::uint16_t head = readWord(KeyboardHead);
    std::uint16_t tail = readWord(KeyboardTail);
    auto inBuffer = [](std::uint16_t p) {
        return p >= KeyboardBufferStart && p < KeyboardBufferEnd &&
               (p - KeyboardBufferStart) % 2 == 0;
    };
    // Programs can store any value in the two pointers, and the walk below would not end if the
    // tail were a place it cannot reach.
    if (!inBuffer(head) || !inBuffer(tail)) return keys;
    while (head != tail) {
        keys.push_back(readWord(head));
        head = static_cast<std::uint16_t>(head + 2);
        if (head >= KeyboardBufferEnd) head = KeyboardBufferStart;
    }
    return keys;
}

void BiosDataArea::flushKeyboard() {
    writeWord(KeyboardHead, readWord(KeyboardTail));
}

bool BiosDataArea::pushKey(std::uint16_t key) {
    std::uint16_t tail = readWord(KeyboardTail);
    auto next = static_cast<std::uint16_t>(tail + 2);
    if (next >= KeyboardBufferEnd) next = KeyboardBufferStart;
    // One slot stays free, since a full ring would otherwise look empty: the 16 words hold 15
    // keys.
    if (next == readWord(KeyboardHead)) return false;
    writeWord(tail, key);
    writeWord(KeyboardTail, next);
    return true;
}

std::optional<std::uint16_t> BiosDataArea::popKey() {
    std::uint16_t head = readWord(KeyboardHead);
    if (head == readWord(KeyboardTail)) return std::nullopt;
    std::uint16_t key = readWord(head);
    auto next = static_cast<std::uint16_t>(head + 2);
    // From the last slot, 3Ch, the head steps to 3Eh and so returns to 1Eh.
    if (next >= KeyboardBufferEnd) next = KeyboardBufferStart;
    writeWord(KeyboardHead, next);
    return key;
}

std::uint32_t BiosDataArea::ticks() const {
    refreshTicks();
    return static_cast<std::uint32_t>(readWord(TickCounter)) |
           static_cast<std::uint32_t>(readWord(TickCounter + 2)) << 16;
}

MonotonicClock& BiosDataArea::clock() const {
    return *clock_;
}

std::chrono::nanoseconds BiosDataArea::nextTickBoundary() const {
    // tickBias_ plays no part here: it changes the count, not the moments at which the count moves
    // on.
    return epoch_ + startOfTick(ticksIn(clock_->now() - epoch_) + 1);
}

}  // namespace pc
