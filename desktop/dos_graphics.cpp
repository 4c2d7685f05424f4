#include "desktop/dos_graphics.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace desktop {

namespace {
// Every terminal answers the device attributes at once; this long is for one that answers
// nothing at all (a plain serial line), which then gets blocks.
constexpr std::chrono::milliseconds QueryWait{500};
}  // namespace

DosPictures::~DosPictures() {
    leave();
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DosPictures::show(const pc::DosPicture& picture) {
    if (!caps_) caps_ = tty_.queryGraphics(QueryWait);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    {
        std::lock_guard lock(mutex_);
        waiting_.width = picture.width;
        waiting_.height = picture.height;
        waiting_.rows = tty_.terminalRows();
        waiting_.columns = tty_.terminalCols();
        waiting_.rgb.assign(picture.rgb.begin(), picture.rgb.end());
        fresh_ = true;
    }
    wake_.notify_one();
}

void DosPictures::followResize() {
    {
        std::lock_guard lock(mutex_);
        const int rows = tty_.terminalRows(), columns = tty_.terminalCols();
        if (!placed_.showing || fresh_ || (rows == placed_.rows && columns == placed_.columns))
            return;
        // The last frame again; the drawing thread is done with it unless it is busy, and
        // then it is drawing a frame that is newer still.
        if (busy_) return;
        waiting_ = drawn_;
        waiting_.rows = rows;
        waiting_.columns = columns;
        fresh_ = true;
    }
    wake_.notify_one();
}

void DosPictures::run() {
    // Named, so that its time shows apart in top and the benchmark.
    ::pthread_setname_np(::pthread_self(), "zel-pictures");
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return fresh_ || stop_; });
        if (stop_) return;
        Frame frame;
        std::swap(frame, waiting_);
        fresh_ = false;
        busy_ = true;
        lock.unlock();
        draw(frame);
        lock.lock();
        drawn_ = std::move(frame);
        placed_.showing = true;
        busy_ = false;
        idle_.notify_all();
    }
}

void DosPictures::draw(const Frame& frame) {
    if (!encoder_ || frame.width != drawn_.width || frame.height != drawn_.height ||
        frame.rows != drawn_.rows || frame.columns != drawn_.columns) {
        if (encoder_) tty_.writePicture(encoder_->clear());
        const term::ImageSetup setup =
            term::chooseImageSetup(*caps_, frame.columns, frame.rows, frame.width, frame.height);
        encoder_ = term::makeImageEncoder(setup);
        // The text screen may still be there around the picture; a monitor is black there.
        tty_.writePicture("\x1b[0;40m\x1b[2J\x1b[0m");
        std::lock_guard lock(mutex_);
        placed_ = {setup.area, frame.width, frame.height, frame.rows, frame.columns, true};
    }
    tty_.writePicture(encoder_->encode({frame.width, frame.height, frame.rgb}));
}

void DosPictures::pointAt(pc::DosTerminalEvent& mouse, int topRow) const {
    Placement p;
    {
        std::lock_guard lock(mutex_);
        p = placed_;
    }
    if (!p.showing) return;
    // Back to the terminal's own cells (0-based), where the picture's area is counted.
    const int row = mouse.row + topRow + std::max(0, (p.rows - term::ScreenRows) / 2);
    const int column = mouse.column + std::max(0, (p.columns - term::ScreenCols) / 2);
    const int r = row - (p.area.row - 1), c = column - (p.area.column - 1);
    if (r < 0 || c < 0 || r >= p.area.rows || c >= p.area.columns) return;
    // The middle of the cell's share of the frame.
    mouse.pictureX = (2 * c + 1) * p.width / (2 * p.area.columns);
    mouse.pictureY = (2 * r + 1) * p.height / (2 * p.area.rows);
}

void DosPictures::leave() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !fresh_ && !busy_; });
        if (!placed_.showing) return;
        placed_.showing = false;
    }
    // The drawing thread waits for the next frame, which only this thread gives it.
    tty_.writePicture(encoder_->clear());
    drawn_ = {};
    encoder_.reset();
}

}  // namespace desktop
