#pragma once
// The BIOS's video services for graphics modes (interrupt 10h): set mode (00h) with the data
// area fields a mode sets, scrolling a window (06h, 07h), the CGA palette (0Bh), write and
// read a pixel (0Ch, 0Dh), text through the BIOS font (09h, 0Ah, 0Eh) and the palette and DAC
// functions (10h). Each is a plain function of its register arguments; vga_int10 decodes the
// registers and the tables in guest memory and calls them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "pc/vga/vga.h"
#include "pc/vga/vga_modes.h"

namespace pc::vga {

// The BIOS data area at segment 0040h, as the video services read and write it; offsets
// are within the segment.
class VideoDataArea {
  public:
    virtual ~VideoDataArea() = default;
    virtual std::uint8_t readByte(std::uint16_t offset) const = 0;
    virtual void writeByte(std::uint16_t offset, std::uint8_t value) = 0;
    std::uint16_t readWord(std::uint16_t offset) const;
    void writeWord(std::uint16_t offset, std::uint16_t value);
};

namespace bda {
inline constexpr std::uint16_t VideoMode = 0x49, Columns = 0x4A, PageSize = 0x4C, PageStart = 0x4E,
                               CursorPositions = 0x50, CursorShape = 0x60, ActivePage = 0x62,
                               CrtcPort = 0x63, ModeControl = 0x65, CgaPalette = 0x66, Rows = 0x84,
                               CharHeight = 0x85, EgaControl = 0x87, VgaFlags = 0x89;
}

// What a mode set left in the data area.
struct VideoFields {
    std::uint8_t mode;
    std::uint16_t columns, pageSize, pageStart;
    std::uint8_t activePage;
    std::uint16_t crtcPort;
    std::uint8_t modeControl, cgaPalette, rows;  // rows is the last row's number
    std::uint16_t charHeight;
    std::uint8_t egaControl;
};

class VideoBios {
  public:
    VideoBios(Vga& vga, VideoDataArea& data) : vga_(vga), data_(data) {}

    // AH=00h. Bit 7 of the mode keeps video memory as it was. A mode the adapter does not
    // have changes nothing and answers empty.
    std::optional<VideoFields> setMode(std::uint8_t modeAndFlag);
    const ModeInfo* currentMode() const;
    Vga& vga() { return vga_; }
    VideoDataArea& data() { return data_; }

    // AH=0Bh: BH=0 sets the background (and border) colour, BH=1 the CGA palette.
    void setCgaPalette(std::uint8_t id, std::uint8_t value);

    // AH=0Ch/0Dh. In 2-, 4- and 16-colour modes bit 7 of the colour XORs it in.
    void writePixel(std::uint8_t page, int x, int y, std::uint8_t color);
    std::uint8_t readPixel(std::uint8_t page, int x, int y) const;

    // AH=09h/0Ah: a character at the cursor, count times, without moving the cursor; AH=0Eh:
    // teletype, which moves it and scrolls the screen at the bottom.
    void writeCharacter(std::uint8_t character, std::uint8_t page, std::uint8_t color, int count);
    // AH=08h: the character at the page's cursor, found by matching the cell's lit pixels
    // (any colour but 0) against the font; 0 when none matches.
    std::uint8_t readCharacter(std::uint8_t page) const;
    void teletype(std::uint8_t character, std::uint8_t color);
    // The active page's cursor: row in the high byte, column in the low one.
    std::uint16_t cursor() const;
    void setCursor(std::uint16_t position);

    // AH=06h/07h: a window of character cells (inclusive corners) moved up or down by whole
    // text lines (0: all of them), the lines it leaves filled with the colour.
    void scrollWindow(bool up, int lines, std::uint8_t color, int top, int left, int bottom,
                      int right);

    // AH=10h, by subfunction (AL).
    void setPaletteRegister(int index, std::uint8_t value);                          // 00h
    void setOverscan(std::uint8_t value);                                            // 01h
    void setAllPalette(std::span<const std::uint8_t, 17> registers);                 // 02h
    void setBlinkEnabled(bool blink);                                                // 03h
    std::uint8_t paletteRegister(int index) const;                                   // 07h
    std::uint8_t overscan() const;                                                   // 08h
    std::array<std::uint8_t, 17> allPalette() const;                                 // 09h
    void setDacRegister(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);  // 10h
    void setDacBlock(int first, std::span<const std::uint8_t> rgb);   // 12h, 3 bytes each
    void selectColorPage(std::uint8_t bl, std::uint8_t bh);           // 13h
    std::array<std::uint8_t, 3> dacRegister(int index) const;         // 15h
    void readDacBlock(int first, std::span<std::uint8_t> rgb) const;  // 17h
    void setPelMask(std::uint8_t mask);                               // 18h
    std::uint8_t pelMask() const;                                     // 19h
    std::pair<std::uint8_t, std::uint8_t> colorPageState() const;     // 1Ah: BL, BH
    void sumToGrey(int first, int count);                             // 1Bh

  private:
    struct Spot {
        int plane;
        std::uint32_t offset;
        int shift;  // of the pixel's lowest bit in its byte
        int bits;
    };
    bool locatePixel(const ModeInfo& mode, std::uint8_t page, int x, int y, Spot& spot) const;
    void drawGlyph(const ModeInfo& mode, std::uint8_t character, int column, int row,
                   std::uint8_t color);

    Vga& vga_;
    VideoDataArea& data_;
};

}  // namespace pc::vga
