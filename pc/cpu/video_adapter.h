#pragma once
// The graphics adapter in the machine that runs DOS programs: its ports, the video memory
// window at A0000h-BFFFFh while a graphics mode is set, INT 10h's graphics services, and
// the frames the terminal is given. Text modes leave video memory plain memory at B8000h,
// drawn by the text console as before; only a graphics mode set puts the adapter between
// the program and that window.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "pc/bios_data.h"
#include "pc/cpu/processor.h"
#include "pc/cpu/terminal.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_bios.h"
#include "pc/vga/vga_int10.h"
#include "pc/vga/vga_render.h"

namespace pc::cpu {

class VideoAdapter {
  public:
    VideoAdapter(Processor& cpu, MonotonicClock& clock);
    ~VideoAdapter();
    VideoAdapter(const VideoAdapter&) = delete;
    VideoAdapter& operator=(const VideoAdapter&) = delete;

    // The mono adapter's status port stays with the machine's chips, as on a colour card.
    static bool handlesPort(std::uint16_t port) {
        return port != 0x3BA && vga::Vga::handlesPort(port);
    }
    std::uint8_t in(std::uint16_t port) { return vga_.readPort(port); }
    void out(std::uint16_t port, std::uint8_t value) { vga_.writePort(port, value); }
    std::chrono::nanoseconds nextRetrace() const { return vga_.nextRetrace(); }

    // The BIOS's fonts in ROM, for AX=1130h and the vectors 1Fh and 43h that point at them
    // (after the vector table is set up).
    void installFonts();
    // INT 10h with the processor's registers: true when the adapter served the call, false
    // when it is the text console's.
    bool int10();
    // A graphics mode is set (the memory window is the adapter's).
    bool graphics() const { return windowOpen_; }
    // DOS's console output in a graphics mode: the BIOS's teletype in the mode's font.
    void teletype(std::uint8_t character);
    // Where the mouse driver puts the pointer for a frame pixel it points at: 640 virtual
    // pixels across in every graphics mode, the mode's own lines down. None outside a
    // graphics mode or a picture.
    std::optional<std::pair<int, int>> mousePosition(int pictureX, int pictureY) const;
    // The mouse driver's virtual screen in a graphics mode: 640 across, the mode's lines down.
    std::optional<std::pair<int, int>> mouseScreen() const;
    // Back to the text registers at the end of a program, video memory plain again.
    void leaveGraphics();

    // The frame, when video memory or the registers changed since the last one and a frame
    // period has passed (or `force`).
    std::optional<DosPicture> picture(std::chrono::nanoseconds now, bool force);
    // Whether a picture was shown since the text screen was last: the text must be shown
    // again whole. Reading it resets it.
    bool takePictureShown();

    vga::Vga& vga() { return vga_; }

  private:
    class DataArea final : public vga::VideoDataArea {
      public:
        explicit DataArea(Processor& cpu) : cpu_(cpu) {}
        std::uint8_t readByte(std::uint16_t offset) const override;
        void writeByte(std::uint16_t offset, std::uint8_t value) override;

      private:
        Processor& cpu_;
    };
    class Guest final : public vga::GuestBytes {
      public:
        explicit Guest(Processor& cpu) : cpu_(cpu) {}
        std::uint8_t read(std::uint32_t linear) const override;
        void write(std::uint32_t linear, std::uint8_t value) override;

      private:
        Processor& cpu_;
    };
    void followMode();
    void fontPointer();
    void graphicsFont();

    Processor& cpu_;
    vga::Vga vga_;
    DataArea data_;
    Guest guest_;
    vga::VideoBios bios_;
    vga::Renderer renderer_;
    bool windowOpen_ = false;
    bool pictureShown_ = false;
    std::optional<std::int64_t> lastFrame_;  // the refresh period the last frame went in
};

}  // namespace pc::cpu
