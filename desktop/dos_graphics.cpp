#include "desktop/dos_graphics.h"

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
        encoder_ = term::makeImageEncoder(
            term::chooseImageSetup(*caps_, columns, rows, picture.width, picture.height));
        width_ = picture.width;
        height_ = picture.height;
        rows_ = rows;
        columns_ = columns;
        // The text screen may still be there around the picture.
        tty_.writePicture("\x1b[0m\x1b[2J");
    }
    const term::RgbImage image{picture.width, picture.height, picture.rgb};
    tty_.writePicture(encoder_->encode(image));
    showing_ = true;
}

void DosPictures::leave() {
    if (!showing_) return;
    showing_ = false;
    tty_.writePicture(encoder_->clear());
}

}  // namespace desktop
