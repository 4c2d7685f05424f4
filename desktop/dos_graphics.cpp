#include "desktop/dos_graphics.h"

#include <algorithm>
#include <chrono>

namespace desktop {

namespace {
// Every terminal answers the device attributes at once; this long is for one that answers
// nothing at all (a plain serial line), which then gets blocks.
constexpr std::chrono::milliseconds QueryWait{500};
}  // namespace

void DosPictures::show(const pc::DosPicture& picture) {
    if (!caps_) caps_ = tty_.queryGraphics(QueryWait);
    const int rows = tty_.terminalRows(), columns = tty_.terminalCols();
    if (!encoder_ || picture.width != width_ || picture.height != height_ || rows != rows_ ||
        columns != columns_) {
        if (encoder_ && showing_) tty_.writePicture(encoder_->clear());
        const term::ImageSetup setup =
            term::chooseImageSetup(*caps_, columns, rows, picture.width, picture.height);
        encoder_ = term::makeImageEncoder(setup);
        area_ = setup.area;
        width_ = picture.width;
        height_ = picture.height;
        rows_ = rows;
        columns_ = columns;
        // The text screen may still be there around the picture; a monitor is black there.
        tty_.writePicture("\x1b[0;40m\x1b[2J\x1b[0m");
    }
    const term::RgbImage image{picture.width, picture.height, picture.rgb};
    tty_.writePicture(encoder_->encode(image));
    last_.assign(picture.rgb.begin(), picture.rgb.end());
    showing_ = true;
}

void DosPictures::followResize() {
    if (!showing_ || (tty_.terminalRows() == rows_ && tty_.terminalCols() == columns_)) return;
    const std::vector<std::uint8_t> frame = last_;
    show({width_, height_, frame});
}

void DosPictures::pointAt(pc::DosTerminalEvent& mouse, int topRow) const {
    if (!showing_) return;
    // Back to the terminal's own cells (0-based), where the picture's area is counted.
    const int row = mouse.row + topRow + std::max(0, (rows_ - term::ScreenRows) / 2);
    const int column = mouse.column + std::max(0, (columns_ - term::ScreenCols) / 2);
    const int r = row - (area_.row - 1), c = column - (area_.column - 1);
    if (r < 0 || c < 0 || r >= area_.rows || c >= area_.columns) return;
    // The middle of the cell's share of the frame.
    mouse.pictureX = (2 * c + 1) * width_ / (2 * area_.columns);
    mouse.pictureY = (2 * r + 1) * height_ / (2 * area_.rows);
}

void DosPictures::leave() {
    if (!showing_) return;
    showing_ = false;
    tty_.writePicture(encoder_->clear());
}

}  // namespace desktop
