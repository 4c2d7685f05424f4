#include "pc/vga/vga.h"

#include <bit>

namespace pc::vga {
namespace {

constexpr double DotClocks[] = {25.175e6, 28.322e6, 25.175e6, 25.175e6};

std::uint8_t rotateRight(std::uint8_t value, int count) {
    return std::rotr(value, count);
}

std::uint8_t expand(bool bit) {
    return bit ? 0xFF : 0x00;
}

int crtcWide(const Registers& r, int low, int bit8, int bit9) {
    const std::uint8_t overflow = r.crtc[crtc::Overflow];
    return r.crtc[low] | (((overflow >> bit8) & 1) << 8) | (((overflow >> bit9) & 1) << 9);
}

}  // namespace

Vga::Vga(Clock clock) : clock_(std::move(clock)) {}

bool Vga::handlesPort(std::uint16_t port) {
    return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3B4 || port == 0x3B5 || port == 0x3BA ||
           port == 0x3D4 || port == 0x3D5 || port == 0x3D8 || port == 0x3D9 || port == 0x3DA;
}

void Vga::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == crtcBase()) {
        crtcIndex_ = value;
        return;
    }
    if (port == crtcBase() + 1) {
        if (crtcIndex_ >= regs_.crtc.size()) return;
        // With the protect bit of register 11h set, registers 0-7 ignore writes but for the
        // line-compare bit of the overflow register, as programs that unlock them expect.
        if ((regs_.crtc[crtc::VerticalRetraceEnd] & 0x80) && crtcIndex_ <= crtc::Overflow) {
            if (crtcIndex_ != crtc::Overflow) return;
            value =
                static_cast<std::uint8_t>((regs_.crtc[crtc::Overflow] & ~0x10) | (value & 0x10));
        }
        regs_.crtc[crtcIndex_] = value;
        touch();
        return;
    }
    switch (port) {
        case 0x3C0:
            if (!attrExpectsData_) {
                attrIndex_ = value & 0x3F;
            } else if ((attrIndex_ & 0x1F) < regs_.attribute.size()) {
                regs_.attribute[attrIndex_ & 0x1F] = value;
                touch();
            }
            attrExpectsData_ = !attrExpectsData_;
            return;
        case 0x3C2:
            regs_.misc = value;
            touch();
            return;
        case 0x3C4:
            seqIndex_ = value & 7;
            return;
        case 0x3C5:
            if (seqIndex_ < regs_.sequencer.size()) regs_.sequencer[seqIndex_] = value;
            touch();
            return;
        case 0x3C6:
            pelMask_ = value;
            touch();
            return;
        case 0x3C7:
            dacReadIndex_ = value;
            dacComponent_ = 0;
            dacReading_ = true;
            return;
        case 0x3C8:
            dacWriteIndex_ = value;
            dacComponent_ = 0;
            dacReading_ = false;
            return;
        case 0x3C9:
            dacPending_[dacComponent_++] = value & 0x3F;
            if (dacComponent_ == 3) {
                setDacEntry(dacWriteIndex_++, dacPending_[0], dacPending_[1], dacPending_[2]);
                dacComponent_ = 0;
            }
            return;
        case 0x3CE:
            gcIndex_ = value & 0x0F;
            return;
        case 0x3CF:
            if (gcIndex_ < regs_.graphics.size()) regs_.graphics[gcIndex_] = value;
            touch();
            return;
        case 0x3D8:
            regs_.cgaMode = value;
            return;
        case 0x3D9:
            regs_.cgaPalette = value;
            return;
        default:
            return;
    }
}

std::uint8_t Vga::readPort(std::uint16_t port) {
    if (port == crtcBase()) return crtcIndex_;
    if (port == crtcBase() + 1)
        return crtcIndex_ < regs_.crtc.size() ? regs_.crtc[crtcIndex_] : 0xFF;
    if (port == crtcBase() + 6) {
        attrExpectsData_ = false;
        return inputStatus1();
    }
    switch (port) {
        case 0x3C0:
            return attrIndex_;
        case 0x3C1:
            return (attrIndex_ & 0x1F) < regs_.attribute.size() ? regs_.attribute[attrIndex_ & 0x1F]
                                                                : 0x00;
        case 0x3C2:
            return 0x10;  // input status 0: the monitor sense line reads colour
        case 0x3C4:
            return seqIndex_;
        case 0x3C5:
            return seqIndex_ < regs_.sequencer.size() ? regs_.sequencer[seqIndex_] : 0xFF;
        case 0x3C6:
            return pelMask_;
        case 0x3C7:
            return dacReading_ ? 0x03 : 0x00;
        case 0x3C8:
            return dacWriteIndex_;
        case 0x3C9: {
            const std::uint8_t value = dac_[dacReadIndex_][dacComponent_++];
            if (dacComponent_ == 3) {
                ++dacReadIndex_;
                dacComponent_ = 0;
            }
            return value;
        }
        case 0x3CA:
            return 0x00;
        case 0x3CC:
            return regs_.misc;
        case 0x3CE:
            return gcIndex_;
        case 0x3CF:
            return gcIndex_ < regs_.graphics.size() ? regs_.graphics[gcIndex_] : 0xFF;
        case 0x3D8:
            return regs_.cgaMode;
        case 0x3D9:
            return regs_.cgaPalette;
        default:
            return 0xFF;
    }
}

void Vga::setDacEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    dac_[index & 0xFF] = {static_cast<std::uint8_t>(r & 0x3F), static_cast<std::uint8_t>(g & 0x3F),
                          static_cast<std::uint8_t>(b & 0x3F)};
    touch();
}

std::chrono::nanoseconds Vga::framePeriod() const {
    const int charWidth = (regs_.sequencer[seq::ClockingMode] & 1) ? 8 : 9;
    const int halve = (regs_.sequencer[seq::ClockingMode] & 8) ? 2 : 1;
    const int horizontal = regs_.crtc[crtc::HorizontalTotal] + 5;
    const int vertical = crtcWide(regs_, crtc::VerticalTotal, 0, 5) + 2;
    const double dots = double(horizontal) * charWidth * halve * vertical;
    const double seconds = dots / DotClocks[(regs_.misc >> 2) & 3];
    // Registers left at zero (no mode set yet) still give a sane rate.
    if (vertical < 100 || horizontal < 20) return std::chrono::nanoseconds(14'268'000);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
}

double Vga::refreshRate() const {
    return 1e9 / double(framePeriod().count());
}

std::uint8_t Vga::inputStatus1() const {
    const auto frame = framePeriod();
    const int vertical = crtcWide(regs_, crtc::VerticalTotal, 0, 5) + 2;
    const auto now = clock_ ? clock_() : std::chrono::nanoseconds(0);
    const double intoFrame = double((now % frame).count()) / double(frame.count());
    const double lineAt = intoFrame * (vertical < 100 ? 449 : vertical);
    const int line = static_cast<int>(lineAt);
    const double intoLine = lineAt - line;

    const int displayLines = crtcWide(regs_, crtc::VerticalDisplayEnd, 1, 6) + 1;
    const double displayShare = double(regs_.crtc[crtc::HorizontalDisplayEnd] + 1) /
                                (regs_.crtc[crtc::HorizontalTotal] + 5);
    const int retraceStart = crtcWide(regs_, crtc::VerticalRetraceStart, 2, 7);
    int retraceLines = (regs_.crtc[crtc::VerticalRetraceEnd] - retraceStart) & 0x0F;
    if (retraceLines == 0) retraceLines = 16;

    std::uint8_t status = 0;
    if (line >= displayLines || intoLine >= displayShare) status |= 0x01;
    if (line >= retraceStart && line < retraceStart + retraceLines) status |= 0x08;
    return status;
}

std::chrono::nanoseconds Vga::nextRetrace() const {
    const auto frame = framePeriod();
    const int vertical = crtcWide(regs_, crtc::VerticalTotal, 0, 5) + 2;
    const int lines = vertical < 100 ? 449 : vertical;
    const int retraceStart = crtcWide(regs_, crtc::VerticalRetraceStart, 2, 7);
    const auto now = clock_ ? clock_() : std::chrono::nanoseconds(0);
    const auto frameStart = now - now % frame;
    auto start = frameStart + frame * retraceStart / lines;
    if (start <= now) start += frame;
    return start;
}

bool Vga::mapsAddress(std::uint32_t address) const {
    static constexpr std::uint32_t Starts[] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr std::uint32_t Sizes[] = {0x20000, 0x10000, 0x8000, 0x8000};
    const int map = (regs_.graphics[gc::Misc] >> 2) & 3;
    return address >= Starts[map] && address < Starts[map] + Sizes[map];
}

bool Vga::locate(std::uint32_t address, Target& target) const {
    if (!mapsAddress(address)) return false;
    static constexpr std::uint32_t Starts[] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    std::uint32_t offset = (address - Starts[(regs_.graphics[gc::Misc] >> 2) & 3]) & 0xFFFF;
    const std::uint8_t memoryMode = regs_.sequencer[seq::MemoryMode];
    const std::uint8_t mapMask = regs_.sequencer[seq::MapMask] & 0x0F;
    const int readMap = regs_.graphics[gc::ReadMapSelect] & 3;
    if (memoryMode & 0x08) {
        // Chain 4: the low two address bits pick the plane, and each plane keeps every
        // fourth byte, where the CRTC's doubleword addressing reads it back.
        target = {offset & ~3u, static_cast<std::uint8_t>(mapMask & (1 << (offset & 3))),
                  static_cast<int>(offset & 3)};
    } else if (!(memoryMode & 0x04)) {
        // Odd/even: even addresses in planes 0 and 2, odd ones in 1 and 3.
        const bool odd = offset & 1;
        target = {offset & ~1u, static_cast<std::uint8_t>(mapMask & (odd ? 0x0A : 0x05)),
                  (readMap & 2) | (odd ? 1 : 0)};
    } else {
        target = {offset, mapMask, readMap};
    }
    return true;
}

std::uint8_t Vga::readMemory(std::uint32_t address) {
    Target target{};
    if (!locate(address, target)) return 0xFF;
    for (int p = 0; p < 4; ++p) latches_[p] = planes_[p][target.offset];
    if (!(regs_.graphics[gc::Mode] & 0x08)) return latches_[target.readPlane];
    // Read mode 1: a bit is set where every plane that counts matches the compare colour.
    std::uint8_t match = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if (!(regs_.graphics[gc::ColorDontCare] & (1 << p))) continue;
        match &= static_cast<std::uint8_t>(
            ~(latches_[p] ^ expand(regs_.graphics[gc::ColorCompare] & (1 << p))));
    }
    return match;
}

std::uint8_t Vga::writePipeline(int plane, std::uint8_t value) const {
    const auto& g = regs_.graphics;
    const int writeMode = g[gc::Mode] & 3;
    const std::uint8_t rotated = rotateRight(value, g[gc::DataRotate] & 7);
    const std::uint8_t latch = latches_[plane];
    std::uint8_t mask = g[gc::BitMask];
    std::uint8_t data = 0;
    switch (writeMode) {
        case 0:
            data = (g[gc::EnableSetReset] & (1 << plane)) ? expand(g[gc::SetReset] & (1 << plane))
                                                          : rotated;
            break;
        case 1:
            return latch;
        case 2:
            data = expand(value & (1 << plane));
            break;
        case 3:
            mask &= rotated;
            data = expand(g[gc::SetReset] & (1 << plane));
            break;
    }
    switch ((g[gc::DataRotate] >> 3) & 3) {
        case 1:
            data &= latch;
            break;
        case 2:
            data |= latch;
            break;
        case 3:
            data ^= latch;
            break;
        default:
            break;
    }
    return static_cast<std::uint8_t>((data & mask) | (latch & ~mask));
}

void Vga::writeMemory(std::uint32_t address, std::uint8_t value) {
    Target target{};
    if (!locate(address, target)) return;
    for (int p = 0; p < 4; ++p) {
        if (target.planes & (1 << p)) planes_[p][target.offset] = writePipeline(p, value);
    }
    touch();
}

}  // namespace pc::vga
