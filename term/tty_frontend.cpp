#include "term/tty_frontend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "term/base64.h"
#include "term/cp437.h"

namespace term {
namespace {

using Clock = std::chrono::steady_clock;

// Asks the terminal to make itself 80 x 50; many ignore it, and the answer comes as SIGWINCH.
constexpr std::string_view ResizeRequest = "\x1b[8;50;80t";

std::string sizeNotice(int rows, int cols) {
    return "\x1b[0m\x1b[2J\x1b[H" + std::string("This program needs a terminal of at least ") +
           std::to_string(ScreenCols) + " columns and " + std::to_string(ScreenRows) +
           " rows;\r\nthis one has " + std::to_string(cols) + " columns and " +
           std::to_string(rows) + " rows. Please enlarge it,\r\nor press q or Ctrl+C to quit.";
}

// The pointer-shape request (OSC 22) by its common names; an empty name gives the terminal
// its own pointer back. Terminals that do not know it ignore it.
std::string pointerRequest(int shape) {
    std::string_view name;
    if (shape == 3) name = "text";
    if (shape == 6) name = "nesw-resize";
    if (shape == 11) name = "wait";
    return "\x1b]22;" + std::string(name) + "\x1b\\";
}

bool knownShape(int shape) {
    return shape == 3 || shape == 6 || shape == 11;
}

timespec toTimespec(std::chrono::nanoseconds ns) {
    ns = std::max(ns, std::chrono::nanoseconds::zero());
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(ns);
    return {static_cast<time_t>(secs.count()), static_cast<long>((ns - secs).count())};
}

// While the notice hides the screen the only keys that count are the ones that quit.
bool asksToQuit(const InputEvent& event) {
    const auto* k = std::get_if<KeyEvent>(&event);
    if (!k || k->key != Key::Char) return false;
    return ((k->ch == 'q' || k->ch == 'Q') && (k->mods & ~mod::Shift) == 0) || k->ch == 3;
}

}  // namespace

TtyFrontEnd::TtyFrontEnd() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "/dev/tty");
    ownsFd_ = true;
    try {
        start();
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TtyFrontEnd::TtyFrontEnd(int fd) : fd_(fd) {
    start();
}

void TtyFrontEnd::start() {
    guard_ = std::make_unique<TerminalGuard>(fd_);
    writeAll(fd_, ResizeRequest);
    readSize();
    paint();
}

TtyFrontEnd::~TtyFrontEnd() {
    awaitRelease();
    guard_.reset();
    if (ownsFd_) ::close(fd_);
}

bool TtyFrontEnd::readSize() {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        ws.ws_row = ScreenRows;
        ws.ws_col = ScreenCols;
    }
    const bool changed = ws.ws_row != rows_ || ws.ws_col != cols_;
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
    encoder_.setOrigin(std::max(0, (rows_ - ScreenRows) / 2),
                       std::max(0, (cols_ - ScreenCols) / 2));
    return changed;
}

void TtyFrontEnd::paint() {
    if (!guard_->holding()) return;
    if (tooSmall()) {
        encoder_.invalidate();
        writeAll(fd_, sizeNotice(rows_, cols_));
    } else if (frame_) {
        std::string out;
        const int shape = knownShape(pointerWanted_) ? pointerWanted_ : 0;
        if (shape != pointerShown_) {
            out = pointerRequest(shape);
            pointerShown_ = shape;
        }
        out += encoder_.encode(*frame_, damage_);
        damage_ = Damage::nothing();
        // A terminal that takes no more output has gone: the program ends as on a hang-up.
        if (!out.empty() && !writeAll(fd_, out)) hungUp_ = true;
    }
}

void TtyFrontEnd::present(const ScreenBuffer& frame) {
    presentChanged(frame, Damage{});
}

void TtyFrontEnd::presentChanged(const ScreenBuffer& frame, const Damage& damage) {
    std::lock_guard lock(out_);
    if (!frame_ || damage.whole()) {
        frame_ = frame;
    } else {
        for (const Area& a : damage.areas())
            for (int r = a.top; r < a.top + a.height; ++r)
                for (int c = a.left; c < a.left + a.width; ++c) frame_->at(r, c) = frame.at(r, c);
    }
    damage_.merge(damage);
    if (!tooSmall()) paint();
}

bool TtyFrontEnd::handleWake() {
    std::array<char, 64> bytes{};
    bool resized = false;
    bool continued = false;
    ssize_t n = 0;
    while ((n = ::read(guard_->wakeFd(), bytes.data(), bytes.size())) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            resized |= bytes[static_cast<std::size_t>(i)] == TerminalGuard::WokeResized;
            continued |= bytes[static_cast<std::size_t>(i)] == TerminalGuard::WokeContinued;
        }
    }
    // The size may have changed while the program was stopped, too.
    std::lock_guard lock(out_);
    const bool changed = (resized || continued) && readSize();
    if (changed || continued) {
        encoder_.invalidate();
        paint();
    }
    return changed;
}

void TtyFrontEnd::readInput() {
    std::array<char, 4096> bytes{};
    const ssize_t n = ::read(fd_, bytes.data(), bytes.size());
    if (n > 0) {
        decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)), Clock::now());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal has gone. SIGHUP normally ends the program; where it is ignored
        // (nohup) the input has ended and waiting returns at once from now on.
        hungUp_ = true;
    }
}

std::optional<InputEvent> TtyFrontEnd::toScreen(InputEvent event) const {
    if (tooSmall()) return std::nullopt;
    if (auto* m = std::get_if<MouseEvent>(&event)) {
        m->row -= std::max(0, (rows_ - ScreenRows) / 2);
        m->col -= std::max(0, (cols_ - ScreenCols) / 2);
        ScreenBuffer probe;
        if (!probe.contains(m->row, m->col)) {
            // A release outside still ends a drag, at the nearest cell.
            if (m->action != MouseAction::Release) return std::nullopt;
            m->row = std::clamp(m->row, 0, ScreenRows - 1);
            m->col = std::clamp(m->col, 0, ScreenCols - 1);
        }
    }
    return event;
}

void TtyFrontEnd::takeDecoded() {
    while (auto event = decoder_.next()) {
        if (tooSmall() && asksToQuit(*event)) quitAsked_ = true;
        if (const auto* m = std::get_if<MouseEvent>(&*event)) {
            if (m->action == MouseAction::Press) buttonHeld_ = true;
            if (m->action == MouseAction::Release) buttonHeld_ = false;
        }
        if (auto shown = toScreen(*event)) decoded_.push_back(*shown);
    }
}

std::optional<InputEvent> TtyFrontEnd::waitEvent(std::optional<std::chrono::nanoseconds> timeout) {
    const auto start = Clock::now();
    bool lastLook = false;
    for (;;) {
        takeDecoded();
        if (!decoded_.empty()) {
            const InputEvent event = decoded_.front();
            decoded_.pop_front();
            return event;
        }
        if (hungUp_ || quitAsked_) return std::nullopt;
        const auto now = Clock::now();
        std::optional<std::chrono::nanoseconds> wait;
        if (timeout) wait = *timeout - (now - start);
        bool callersTime = wait.has_value();  // the wait ends with the caller's timeout
        if (decoder_.holding()) {
            const auto escape = decoder_.heldSince() + InputDecoder::EscapeTimeout - now;
            if (escape <= std::chrono::nanoseconds::zero()) {
                decoder_.expire();
                continue;
            }
            callersTime = callersTime && *wait <= escape;
            wait = wait ? std::min(*wait, std::chrono::nanoseconds(escape)) : escape;
        }
        if (wait && *wait <= std::chrono::nanoseconds::zero()) {
            // Time is up, but input that has already arrived is still taken.
            if (lastLook) return std::nullopt;
            lastLook = true;
            wait = std::chrono::nanoseconds::zero();
        }
        std::array<pollfd, 2> fds = {{{guard_->wakeFd(), POLLIN, 0}, {fd_, POLLIN, 0}}};
        const nfds_t count = hungUp_ || !guard_->holding() ? 1 : 2;
        timespec ts{};
        if (wait) ts = toTimespec(*wait);
        const int ready = ::ppoll(fds.data(), count, wait ? &ts : nullptr, nullptr);
        if (ready < 0) continue;  // a signal; its news is in the pipe
        // A poll that ran out the caller's time looked at the input as it ended: no second
        // look (a wake-up of the clock's tick costs one poll, not two).
        if (ready == 0 && callersTime) lastLook = true;
        // Input that came before a resize is placed on the screen as it was then.
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            readInput();
            takeDecoded();
        }
        if ((fds[0].revents & POLLIN) && handleWake()) {
            decoded_.push_back(ResizeEvent{rows_, cols_});
        }
    }
}

void TtyFrontEnd::setPointerShape(int shape) {
    std::lock_guard lock(out_);
    pointerWanted_ = shape;
}

void TtyFrontEnd::awaitRelease() {
    constexpr auto Patience = std::chrono::milliseconds(500);
    const auto until = Clock::now() + Patience;
    while (buttonHeld_ && !hungUp_ && guard_ && guard_->holding()) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) break;
        pollfd p{fd_, POLLIN, 0};
        const timespec ts = toTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
        if (::ppoll(&p, 1, &ts, nullptr) <= 0) continue;
        readInput();
        takeDecoded();
    }
}

void TtyFrontEnd::releaseTerminal() {
    awaitRelease();
    std::lock_guard lock(out_);
    // The restore sequence gives the terminal its own pointer back.
    guard_->release();
    pointerShown_ = 0;
}

void TtyFrontEnd::reclaimTerminal() {
    std::lock_guard lock(out_);
    guard_->reclaim();
    readSize();
    encoder_.invalidate();
    paint();
}

void TtyFrontEnd::bell() {
    std::lock_guard lock(out_);
    if (guard_->holding()) writeAll(fd_, "\a");
}

void TtyFrontEnd::exportClipboard(std::string_view cp437Text) {
    std::lock_guard lock(out_);
    if (!guard_->holding()) return;
    writeAll(fd_, "\x1b]52;c;" + base64Encode(cp437TextToUtf8Lines(cp437Text)) + "\a");
}

}  // namespace term
