// INT 10h: the text screen in video memory at B800:0000, 80 x 25 (as DOS starts a program),
// 80 x 43 or 80 x 50 with the 8x8 font, and the 40-column modes, with the cursor and the mode
// kept in the BIOS data area where programs also read them. Each call goes to the graphics
// adapter first, which takes the graphics modes and what is drawn in them; a mode it does
// not have is refused, for the caller to hand the program elsewhere.
#include <algorithm>
#include <array>

#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {
constexpr std::uint32_t Bda = 0x400;
// The pages the 32 KB of text memory holds at this page size (a power of two).
int pageCount(std::uint16_t pageSize) {
    int n = 1;
    while (n < 8 && (n * 2) * std::max<int>(pageSize, 1) <= 0x8000) n *= 2;
    return n;
}
constexpr std::uint32_t ModeByte = Bda + 0x49, Columns = Bda + 0x4A, PageSize = Bda + 0x4C,
                        PageStart = Bda + 0x4E, CursorPos = Bda + 0x50, CursorShape = Bda + 0x60,
                        ActivePage = Bda + 0x62, CrtPort = Bda + 0x63, LastRow = Bda + 0x84,
                        CharHeight = Bda + 0x85, VideoFlags = Bda + 0x89;

// The scan lines the VGA shows text on, as INT 10h 12h set them for the mode: 400 unless a
// program asked for 350 or 200.
int scanLines(const Processor& cpu) {
    auto flags = cpu.read8(VideoFlags);
    return flags & 0x80 ? 200 : flags & 0x10 ? 400 : 350;
}

// The character height of a text-mode font load (functions 01h, 02h, 04h and, resetting the
// mode's rows, 11h, 12h, 14h); 0 for the other functions.
int fontHeight(std::uint8_t function) {
    switch (function) {
        case 0x01:
        case 0x11:
            return 14;
        case 0x02:
        case 0x12:
            return 8;
        case 0x04:
        case 0x14:
            return 16;
        default:
            return 0;
    }
}
}  // namespace

// Programs can overwrite this word in the BIOS data area, so a zero is raised to 1 to keep the row
// arithmetic usable.
int Session::columns() const {
    return std::max<int>(cpu.read16(Columns), 1);
}
int Session::rows() const {
    return cpu.read8(LastRow) + 1;
}

// The row is in the high byte and the column in the low one. Masking with 7 keeps the access
// within the eight cursor words.
std::uint16_t Session::cursor(int page) const {
    return cpu.read16(CursorPos + static_cast<std::uint32_t>(page & 7) * 2);
}

void Session::setCursor(std::uint16_t pos, int page) {
    cpu.write16(CursorPos + static_cast<std::uint32_t>(page & 7) * 2, pos);
}

void Session::setVideoMode(std::uint8_t mode, bool clear, int rowCount) {
    int cols = mode <= 1 ? 40 : 80;
    cpu.write8(ModeByte, mode);
    cpu.write16(Columns, static_cast<std::uint16_t>(cols));
    cpu.write8(LastRow, static_cast<std::uint8_t>(rowCount - 1));
    cpu.write16(CharHeight,
                static_cast<std::uint16_t>(std::clamp(scanLines(cpu) / rowCount, 8, 16)));
    cpu.write16(PageSize, static_cast<std::uint16_t>(((cols * rowCount * 2) + 0xFF) & ~0xFF));
    cpu.write16(PageStart, 0);
    cpu.write8(ActivePage, 0);
    cpu.write16(CrtPort, 0x3D4);
    cpu.write16(CursorShape, 0x0607);
    for (int p = 0; p < 8; ++p) setCursor(0, p);
    if (clear) {
        for (std::uint32_t i = 0; i < 0x8000; i += 2) cpu.write16(0xB8000 + i, 0x0720);
    }
}

void Session::scroll(bool up, int lines, std::uint8_t attr, int top, int left, int bottom,
                     int right) {
    int cols = columns();
    bottom = std::min(bottom, rows() - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    std::uint32_t base = 0xB8000 + cpu.read16(PageStart);
    auto at = [&](int r, int c) { return base + static_cast<std::uint32_t>((r * cols + c) * 2); };
    // The whole screen moving up is lines leaving the console for the terminal's own screen.
    if (options.console && up && lines < height && top == 0 && left == 0 && bottom == rows() - 1 &&
        right == cols - 1) {
        std::vector<std::uint16_t> line(static_cast<std::size_t>(cols));
        for (int r = 0; r < lines; ++r) {
            for (int c = 0; c < cols; ++c) line[static_cast<std::size_t>(c)] = cpu.read16(at(r, c));
            options.console->keepScrolled(line);
        }
    }
    for (int i = 0; i < height; ++i) {
        int r = up ? top + i : bottom - i;
        int from = up ? r + lines : r - lines;
        bool blank = up ? from > bottom : from < top;
        for (int c = left; c <= right; ++c) {
            cpu.write16(at(r, c), blank ? static_cast<std::uint16_t>(attr << 8 | ' ')
                                        : cpu.read16(at(from, c)));
        }
    }
}

void Session::teletype(std::uint8_t ch) {
    if (video.graphics()) {
        video.teletype(ch);
        return;
    }
    int page = cpu.read8(ActivePage);
    auto pos = cursor(page);
    int row = pos >> 8, col = pos & 0xFF;
    int cols = columns(), last = rows() - 1;
    std::uint32_t base = 0xB8000 + cpu.read16(PageStart);
    switch (ch) {
        case 0x07:
            break;
        case 0x08:
            if (col > 0) --col;
            break;
        case 0x0A:
            ++row;
            break;
        case 0x0D:
            col = 0;
            break;
        default:
            cpu.write8(base + static_cast<std::uint32_t>((row * cols + col) * 2), ch);
            if (++col >= cols) {
                col = 0;
                ++row;
            }
    }
    if (row > last) {
        auto attr = static_cast<std::uint8_t>(cpu.read8(
            base + static_cast<std::uint32_t>((last * cols + std::min(col, cols - 1)) * 2) + 1));
        scroll(true, 1, attr ? attr : 0x07, 0, 0, last, cols - 1);
        row = last;
    }
    setCursor(static_cast<std::uint16_t>(row << 8 | col), page);
}

void Session::present(bool force) {
    if (presentPicture(force)) return;
    if (video.takePictureShown()) shown_.clear();
    auto now = machine.bios().clock().now();
    if (!force && now - lastPresent_ < std::chrono::milliseconds(16)) return;
    int cols = columns(), rowCount = rows();
    std::vector<std::uint16_t> cells(static_cast<std::size_t>(cols * rowCount) + 2);
    std::uint32_t base = 0xB8000 + cpu.read16(PageStart);
    for (std::size_t i = 0; i + 2 < cells.size(); ++i) {
        cells[i] = cpu.read16(static_cast<std::uint32_t>(base + i * 2));
    }
    auto pos = cursor(cpu.read8(ActivePage));
    cells[cells.size() - 2] = pos;
    cells[cells.size() - 1] = cpu.read16(CursorShape);
    if (cells == shown_ && !(force && presented_ == 0)) return;
    shown_ = cells;
    lastPresent_ = now;
    ++presented_;
    DosTextScreen screen;
    screen.columns = cols;
    screen.rows = rowCount;
    screen.cells = std::span<const std::uint16_t>(shown_).first(shown_.size() - 2);
    screen.cursorRow = pos >> 8;
    screen.cursorColumn = pos & 0xFF;
    screen.cursorVisible = !(cpu.read16(CursorShape) & 0x2000);
    terminal.show(screen);
}

void Session::int10() {
    if (video.int10()) return;
    auto& r = cpu.regs();
    int page = r.R_BH & (pageCount(cpu.read16(PageSize)) - 1);
    int cols = columns();
    // The functions that name a page write into it, shown or not.
    std::uint32_t base = 0xB8000 + static_cast<std::uint32_t>(page * cpu.read16(PageSize));
    auto cellAt = [&](std::uint16_t pos) {
        return base + static_cast<std::uint32_t>(((pos >> 8) * cols + (pos & 0xFF)) * 2);
    };
    switch (r.R_AH) {
        case 0x00: {
            std::uint8_t mode = r.R_AL & 0x7F;
            if (mode <= 3 || mode == 7) {
                setVideoMode(mode == 7 ? 3 : mode, !(r.R_AL & 0x80), 25);
            } else {
                result_.needsGraphics = true;
                refuse("This program needs a graphics screen (video mode " + std::to_string(mode) +
                       ")");
            }
            break;
        }
        case 0x01:
            cpu.write16(CursorShape, r.R_CX);
            break;
        case 0x02:
            setCursor(r.R_DX, page);
            break;
        case 0x03:
            r.R_DX = cursor(page);
            r.R_CX = cpu.read16(CursorShape);
            break;
        case 0x05:
            if (r.R_AL < pageCount(cpu.read16(PageSize))) {
                cpu.write8(ActivePage, r.R_AL);
                cpu.write16(PageStart, static_cast<std::uint16_t>(r.R_AL * cpu.read16(PageSize)));
            }
            break;
        case 0x06:
        case 0x07:
            scroll(r.R_AH == 0x06, r.R_AL, r.R_BH, r.R_CH, r.R_CL, r.R_DH, r.R_DL);
            break;
        case 0x08:
            r.R_AX = cpu.read16(cellAt(cursor(page)));
            break;
        case 0x09:
        case 0x0A: {
            auto pos = cursor(page);
            std::uint32_t at = cellAt(pos);
            std::uint32_t end = base + static_cast<std::uint32_t>(cols * rows() * 2);
            for (unsigned i = 0; i < r.R_CX && at < end; ++i, at += 2) {
                cpu.write8(at, r.R_AL);
                if (r.R_AH == 0x09) cpu.write8(at + 1, r.R_BL);
            }
            break;
        }
        case 0x0E:
            teletype(r.R_AL);
            break;
        case 0x0F:
            r.R_AL = cpu.read8(ModeByte);
            r.R_AH = static_cast<std::uint8_t>(cols);
            r.R_BH = cpu.read8(ActivePage);
            break;
        case 0x10:
            break;  // palette and blink: the terminal keeps its colours
        case 0x11:
            // A font load sets the mode up again for its height (the 8x8 font gives 50 rows on
            // 400 scan lines, 43 on 350) but leaves the text and the cursor alone.
            if (int height = fontHeight(r.R_AL)) {
                std::array<std::uint16_t, 8> cursors{};
                for (int p = 0; p < 8; ++p) cursors[static_cast<std::size_t>(p)] = cursor(p);
                int rowCount = scanLines(cpu) / height;
                setVideoMode(cpu.read8(ModeByte), false, rowCount);
                for (int p = 0; p < 8; ++p) {
                    auto at = cursors[static_cast<std::size_t>(p)];
                    setCursor(static_cast<std::uint16_t>(std::min(at >> 8, rowCount - 1) << 8 |
                                                         (at & 0xFF)),
                              p);
                }
            } else if (r.R_AL == 0x30) {
                r.R_CX = cpu.read16(CharHeight);
                r.R_DL = static_cast<std::uint8_t>(rows() - 1);
            } else {
                refuseFunction(0x10, r.R_AX, false);
            }
            break;
        case 0x12:
            if (r.R_BL == 0x10) {
                r.R_BX = 0x0003;
                r.R_CX = 0x0009;
            } else if (r.R_BL == 0x30 && r.R_AL <= 2) {
                // The scan lines of the next mode set: 200, 350 or 400.
                static constexpr std::array<std::uint8_t, 3> flags = {0x80, 0x00, 0x10};
                cpu.write8(VideoFlags, static_cast<std::uint8_t>((cpu.read8(VideoFlags) & 0x6F) |
                                                                 flags[r.R_AL]));
                r.R_AL = 0x12;
            }
            break;
        case 0x13: {
            auto pos = r.R_DX;
            auto saved = cursor(page);
            setCursor(pos, page);
            // Teletype writes to the shown page: show the string's page while it is written.
            auto shownPage = cpu.read8(ActivePage);
            auto shownStart = cpu.read16(PageStart);
            cpu.write8(ActivePage, static_cast<std::uint8_t>(page));
            cpu.write16(PageStart, static_cast<std::uint16_t>(base - 0xB8000));
            for (unsigned i = 0; i < r.R_CX; ++i) {
                std::uint16_t off = static_cast<std::uint16_t>(r.R_BP + (r.R_AL & 2 ? i * 2 : i));
                auto ch = cpu.read8(Processor::linear(r.R_ES, off));
                auto attr =
                    r.R_AL & 2
                        ? cpu.read8(Processor::linear(r.R_ES, static_cast<std::uint16_t>(off + 1)))
                        : r.R_BL;
                auto cur = cursor(page);
                bool control = ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D;
                if (!control) cpu.write8(cellAt(cur) + 1, attr);
                teletype(ch);
            }
            cpu.write8(ActivePage, shownPage);
            cpu.write16(PageStart, shownStart);
            if (!(r.R_AL & 1)) setCursor(saved, page);
            break;
        }
        case 0x1A:
            if (r.R_AL == 0) {
                r.R_AL = 0x1A;
                r.R_BX = 0x0008;
            }
            break;
        case 0x1B:
            r.R_AL = 0;
            break;
        case 0xFE:
            break;  // no shadow buffer: ES:DI stays video memory
        default:
            refuseFunction(0x10, r.R_AH);
            break;
    }
}

}  // namespace pc::cpu
