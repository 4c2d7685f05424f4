#include "desktop/console_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>

#include "term/cp437.h"
#include "term/terminal_guard.h"
#include "term/tty_output.h"

namespace desktop {

using namespace term;

TtyDosScreen::TtyDosScreen(pc::DosConsole& console) : console_(console), before_(console) {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "/dev/tty");
    // Until the program is drawn, what is typed waits unechoed: Ctrl+C included, it is the
    // program's, or the prompt's when the program ends first.
    if (::tcgetattr(fd_, &saved_) == 0) {
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        quiet_ = ::tcsetattr(fd_, TCSANOW, &quiet) == 0;
    }
}

TtyDosScreen::~TtyDosScreen() {
    screen_.reset();
    tty_.reset();
    if (quiet_) ::tcsetattr(fd_, TCSANOW, &saved_);
    ::close(fd_);
    // The interpreter's own output goes to standard output; the console goes on there.
    (void)writeAll(STDOUT_FILENO, consoleReplay(before_, console_));
}

bool TtyDosScreen::takeOver(bool now) {
    if (screen_) return true;
    // The time counts from the program's first slice, not from the machine's setting up.
    const auto time = std::chrono::steady_clock::now();
    if (!started_) started_ = time;
    if (!now && time - *started_ < ShowAfter) return false;
    // The terminal guard keeps the modes it finds to give back at the end: the user's own.
    if (quiet_) ::tcsetattr(fd_, TCSANOW, &saved_);
    quiet_ = false;
    tty_.emplace(fd_);
    screen_.emplace(*tty_);
    if (last_) screen_->show(*last_);
    return true;
}

void TtyDosScreen::show(const pc::DosTextScreen& screen) {
    lastCells_.assign(screen.cells.begin(), screen.cells.end());
    last_ = screen;
    last_->cells = lastCells_;
    if (takeOver(false)) screen_->show(*last_);
}

std::optional<pc::DosTerminalEvent> TtyDosScreen::poll(std::chrono::milliseconds wait) {
    // A program that waits, for a key or a tick, is drawn at once: it may be waiting for
    // the user, who must see it.
    if (!takeOver(wait.count() > 0)) return std::nullopt;
    return screen_->poll(wait);
}

namespace {

using Row = std::span<const std::uint16_t>;

Row rowOf(const pc::DosConsole& c, int row) {
    return Row(c.cells).subspan(static_cast<std::size_t>(row * c.columns),
                                static_cast<std::size_t>(c.columns));
}

// A blank on the black background looks like the terminal's own empty cell.
bool plainBlank(std::uint16_t cell) {
    const auto ch = static_cast<std::uint8_t>(cell & 0xFF);
    return (ch == ' ' || ch == 0) && backOf(static_cast<std::uint8_t>(cell >> 8)) == 0;
}

// Light grey on black, the console's normal colours, are the terminal's own.
std::string colours(std::uint8_t attr) {
    const int fore = foreOf(attr), back = backOf(attr);
    return "\x1b[0;" + (fore == 7 ? std::string("39") : std::to_string(ansiForeground(fore))) +
           ";" + (back == 0 ? std::string("49") : std::to_string(ansiBackground(back))) + "m";
}

void appendRow(std::string& out, Row row) {
    std::size_t end = row.size();
    while (end > 0 && plainBlank(row[end - 1])) --end;
    int pen = 0x07;  // each row starts in the terminal's own colours
    for (std::size_t i = 0; i < end; ++i) {
        const auto attr = static_cast<std::uint8_t>(row[i] >> 8);
        if (attr != pen) out += colours(attr);
        pen = attr;
        out += cp437ToUtf8(static_cast<std::uint8_t>(row[i] & 0xFF));
    }
    out += "\x1b[0m";
    // After the last column the terminal waits to wrap on that cell, which an erase would take.
    if (end < row.size()) out += "\x1b[K";
}

bool blankRow(Row row) {
    return std::all_of(row.begin(), row.end(), plainBlank);
}

}  // namespace

std::string consoleReplay(const pc::DosConsole& before, const pc::DosConsole& after) {
    // What the terminal should show from the line of the console's first row on: the lines
    // the program scrolled away, then its screen. Only where that differs from what the
    // terminal shows is written, so the lines above the prompt's are left alone, however
    // the terminal wrapped them.
    std::vector<Row> lines(after.scrolledLines.begin(), after.scrolledLines.end());
    const auto kept = static_cast<int>(lines.size());
    for (int r = 0; r < after.rows; ++r) lines.push_back(rowOf(after, r));
    const bool aligned =
        after.scrolledOff == after.scrolledLines.size() && after.columns == before.columns &&
        before.cells.size() == static_cast<std::size_t>(before.rows * before.columns);
    auto differs = [&](int i) {
        if (!aligned) return true;
        if (i >= before.rows) return !blankRow(lines[static_cast<std::size_t>(i)]);
        return !std::ranges::equal(lines[static_cast<std::size_t>(i)], rowOf(before, i));
    };
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (!differs(i)) continue;
        if (first < 0) first = i;
        last = i;
    }

    std::string out = "\r";
    int line = before.cursorRow;  // the index in `lines` of the terminal's cursor line
    auto moveTo = [&](int to) {
        // Down by line feeds: lines below the prompt's last one may not be on the terminal
        // yet, and at its bottom they scroll the top into the scrollback.
        if (to < line) out += "\x1b[" + std::to_string(line - to) + "A";
        if (to > line) out += std::string(static_cast<std::size_t>(to - line), '\n');
        out += "\r";
        line = to;
    };
    if (first >= 0) {
        moveTo(first);
        for (int i = first; i <= last; ++i) {
            if (i > first) out += "\r\n";
            appendRow(out, lines[static_cast<std::size_t>(i)]);
        }
        line = last;
    }
    moveTo(kept + after.cursorRow);
    if (after.cursorColumn > 0) out += "\x1b[" + std::to_string(after.cursorColumn) + "C";
    return out;
}

}  // namespace desktop
