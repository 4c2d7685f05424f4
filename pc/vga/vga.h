#pragma once
// The graphics adapter as programs see it: the VGA's registers behind their I/O ports, its
// 256 KB of video memory in four planes behind the window at A0000h-BFFFFh, and the latches,
// write modes and read modes that stand between the two. The display side (what the
// registers make of memory on screen) is in vga_render; the BIOS's part is in vga_bios.
//
// The adapter holds no processor state: the machine calls writePort/readPort for the ports
// listed in handlesPort, and readMemory/writeMemory for addresses inside the memory window.
// Time comes in through a clock function, so the status register's retrace bits follow the
// refresh rate the registers set without any thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace pc::vga {

inline constexpr std::uint32_t MemoryStart = 0xA0000;
inline constexpr std::uint32_t MemoryEnd = 0xC0000;  // one past the last address
inline constexpr std::size_t PlaneSize = 0x10000;

// Register indices programs name most.
namespace seq {
inline constexpr int ClockingMode = 1, MapMask = 2, MemoryMode = 4;
}
namespace gc {
inline constexpr int SetReset = 0, EnableSetReset = 1, ColorCompare = 2, DataRotate = 3,
                     ReadMapSelect = 4, Mode = 5, Misc = 6, ColorDontCare = 7, BitMask = 8;
}
namespace crtc {
inline constexpr int HorizontalTotal = 0, HorizontalDisplayEnd = 1, VerticalTotal = 6, Overflow = 7,
                     PresetRowScan = 8, MaxScanLine = 9, StartHigh = 0x0C, StartLow = 0x0D,
                     VerticalRetraceStart = 0x10, VerticalRetraceEnd = 0x11,
                     VerticalDisplayEnd = 0x12, Offset = 0x13, Underline = 0x14, ModeControl = 0x17,
                     LineCompare = 0x18;
}
namespace attr {
inline constexpr int ModeControl = 0x10, Overscan = 0x11, ColorPlaneEnable = 0x12,
                     HorizontalPanning = 0x13, ColorSelect = 0x14;
}

struct Registers {
    std::uint8_t misc = 0x63;  // miscellaneous output (3C2h write, 3CCh read)
    std::array<std::uint8_t, 5> sequencer{};
    std::array<std::uint8_t, 9> graphics{};
    std::array<std::uint8_t, 25> crtc{};
    std::array<std::uint8_t, 21> attribute{};
    std::uint8_t cgaMode = 0;     // 3D8h, kept for programs that read back what they wrote
    std::uint8_t cgaPalette = 0;  // 3D9h
};

// 256 colours of three 6-bit components, as the DAC holds them.
using Palette = std::array<std::array<std::uint8_t, 3>, 256>;

class Vga {
  public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    explicit Vga(Clock clock);

    static bool handlesPort(std::uint16_t port);
    void writePort(std::uint16_t port, std::uint8_t value);
    std::uint8_t readPort(std::uint16_t port);  // reading 3DAh resets the attribute flip-flop

    // Linear addresses; those outside the window the graphics controller maps read FFh and
    // drop writes, as on the card.
    bool mapsAddress(std::uint32_t address) const;
    std::uint8_t readMemory(std::uint32_t address);  // loads the latches
    void writeMemory(std::uint32_t address, std::uint8_t value);

    const Registers& registers() const { return regs_; }
    Registers& registers() { return regs_; }  // for the BIOS's mode set
    const Palette& dac() const { return dac_; }
    void setDacEntry(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    std::uint8_t pelMask() const { return pelMask_; }
    // Bit 5 of the attribute index: clear while a program loads the palette, and then the
    // screen shows only the border colour.
    bool paletteLocked() const { return attrIndex_ & 0x20; }
    std::span<const std::uint8_t> plane(int p) const { return planes_[p]; }
    std::span<std::uint8_t> plane(int p) { return planes_[p]; }

    // Counts every change that can alter the picture, so a renderer can skip a frame when
    // nothing moved.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    // The display timing the CRTC and clock select set: frame period and the scan line the
    // beam is on.
    std::chrono::nanoseconds framePeriod() const;
    double refreshRate() const;
    // When the next vertical retrace begins, on the adapter's clock.
    std::chrono::nanoseconds nextRetrace() const;

  private:
    std::uint16_t crtcBase() const { return (regs_.misc & 1) ? 0x3D4 : 0x3B4; }
    std::uint8_t inputStatus1() const;
    std::uint8_t writePipeline(int plane, std::uint8_t value) const;
    struct Target {
        std::uint32_t offset;
        std::uint8_t planes;  // mask of the planes a write reaches
        int readPlane;
    };
    bool locate(std::uint32_t address, Target& target) const;

    Clock clock_;
    Registers regs_;
    std::array<std::array<std::uint8_t, PlaneSize>, 4> planes_{};
    std::array<std::uint8_t, 4> latches_{};
    Palette dac_{};
    std::uint8_t seqIndex_ = 0, gcIndex_ = 0, crtcIndex_ = 0, attrIndex_ = 0;
    bool attrExpectsData_ = false;
    std::uint8_t dacWriteIndex_ = 0, dacReadIndex_ = 0, dacComponent_ = 0;
    bool dacReading_ = false;
    std::uint8_t pelMask_ = 0xFF;
    std::array<std::uint8_t, 3> dacPending_{};
    std::uint64_t generation_ = 0;
};

}  // namespace pc::vga
