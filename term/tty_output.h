#pragma once
// Turns composed frames into the bytes a terminal needs: only the cells that changed since
// the last frame, reached by the shortest cursor moves, with colour codes only where the
// colour changes.
// FIXME: glyphs are always sent as UTF-8; a terminal set to another character set, or one
// that draws box-drawing characters double width, shows them wrongly.

#include <optional>
#include <string>

#include "term/damage.h"
#include "term/screen.h"

namespace term {

// SGR parameters for a BIOS colour (0-15): the BIOS counts blue as bit 0 and red as bit 2,
// ANSI the other way round; bit 3 selects the bright range.
int ansiForeground(int biosColour);
int ansiBackground(int biosColour);

class FrameEncoder {
  public:
    // Where the screen's top-left cell sits on the terminal, 0-based; forces a repaint.
    void setOrigin(int row, int col);
    // The terminal's picture is unknown: the next frame clears it and paints every cell.
    void invalidate();
    // The bytes that bring the terminal from the last frame encoded to this one.
    std::string encode(const ScreenBuffer& frame) { return encode(frame, Damage{}); }
    // The same when only the damaged cells can differ from the last frame encoded.
    std::string encode(const ScreenBuffer& frame, const Damage& damage);

  private:
    void encodeCells(std::string& out, const ScreenBuffer& frame, int row, int left, int right,
                     bool full);
    bool differs(int row, int col, const ScreenBuffer& frame) const;
    bool penFits(const Cell& cell) const;
    void moveTo(std::string& out, int row, int col, const ScreenBuffer& frame);
    void writeCell(std::string& out, int row, int col, const Cell& cell);
    std::string cursorPosition(int row, int col) const;

    std::optional<ScreenBuffer> last_;
    int originRow_ = 0;
    int originCol_ = 0;
    int cursorRow_ = -1;  // screen coordinates; -1 unknown
    int cursorCol_ = -1;
    int penFore_ = -1;  // BIOS colours; -1 unknown
    int penBack_ = -1;
};

}  // namespace term
