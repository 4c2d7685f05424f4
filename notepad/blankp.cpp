#include "notepad/blankp.h"

#include "shell/tick_delay.h"

namespace notepad {

namespace {

// Writes text at a 1-based grid row and column in cyan on black, as teletype output would,
// without a line end; cells past its end keep what they had.
void WriteAt(engine::BareScreen& screen, int gridRow, int column, std::string_view text) {
    term::ScreenBuffer& cells = screen.cells();
    const int row = ScreenRowOf(gridRow);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int col = column - 1 + static_cast<int>(i);
        if (!cells.contains(row, col)) break;
        cells.at(row, col) = {static_cast<std::uint8_t>(text[i]), term::makeAttr(Cyan, Black)};
    }
    screen.present();
}

}  // namespace

void BlankScreen(std::string& Message, const BlankerDevices& devices) {
    engine::BareScreen& screen = devices.screen;
    // 1. The message pad adds one space to the note, so one space alone is an empty note.
    if (Message == " ") Message = ProductBanner;
    // 2, 3. A black screen with cyan text.
    screen.cells().fill({' ', term::makeAttr(Cyan, Black)});
    screen.present();
    // 4. The leading spaces bring the text in from the right, the trailing ones wipe it out
    // on the left.
    Message = std::string(WindowWidth, ' ') + Message + "   ";
    const std::size_t L = Message.size();
    // 5.
    int row = FirstRow;
    std::size_t position = 1;
    // 6.
    for (;;) {
        WriteAt(screen, row, WindowColumn,
                std::string_view(Message).substr(position - 1, WindowWidth));
        ++position;
        if (position == L) {
            position = 1;
            row = static_cast<int>(devices.nextRandom() * PassRows) + 1;
        }
        TickDelay(devices.bios, StepTicks);
        if (screen.readKey()) break;
        if (devices.inputEnded && devices.inputEnded()) break;
    }
}

}  // namespace notepad
