#pragma once
// `BlankScreen`: the screen blanker. It darkens the whole screen and scrolls one line of text,
// marquee fashion, through a 21-column window on an 80 x 25 character grid, moving it to a
// new random row after every pass, until a key is pressed. The caller has hidden all windows
// first and shows them again afterwards; the blanker restores nothing itself.

#include <functional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "pc/bios_data.h"

namespace notepad {

// A message of exactly one space is an empty note: this scrolls instead (51 characters).
inline constexpr std::string_view ProductBanner =
    "         ZEL Desktop, Tinderbox Software Guild 93. ";

// The blanker's grid: 25 rows of 80 columns, the text window 21 columns wide from column 30
// (both 1-based, as the blanker counts them), the first pass on row 14.
inline constexpr int GridRows = 25;
inline constexpr int PassRows = 23;  // a new pass lands on one of rows 1 to 23
inline constexpr int WindowColumn = 30;
inline constexpr int WindowWidth = 21;
inline constexpr int FirstRow = 14;
inline constexpr int StepTicks = 3;
inline constexpr int Cyan = 3;
inline constexpr int Black = 0;

// What the blanker draws with, waits on and reads from.
struct BlankerDevices {
    engine::BareScreen& screen;
    pc::BiosDataArea& bios;              // its tick counter times the steps
    std::function<double()> nextRandom;  // the program's generator: a fraction in [0, 1)
    // Whether the keyboard has gone for good (the terminal hung up): no key can end the
    // blanker then, so it ends by itself rather than scroll for ever.
    std::function<bool()> inputEnded{};
};

// The terminal row on which grid row r (1-based) is drawn: the 25 rows of the grid are spread
// over the 50 of the screen so that the picture keeps its proportions.
constexpr int ScreenRowOf(int gridRow) {
    return 2 * gridRow - 2;
}

// Pads Message in place and scrolls it until a key (any key, extended keys too) is read; the
// key is consumed. The mouse is ignored, and no window event is delivered meanwhile. It also
// ends when the input has ended.
void BlankScreen(std::string& Message, const BlankerDevices& devices);

}  // namespace notepad
