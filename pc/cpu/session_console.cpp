// The console device of a program's run: what goes to CON reaches the screen through the
// teletype, by way of ANSI.SYS's escapes when the machine has them, and the text screen is
// the console the prompt shares, taken in at the start and handed back at the end.
#include "pc/cpu/headless_terminal.h"
#include "pc/cpu/session.h"

namespace pc::cpu {

namespace {

constexpr std::uint32_t ActivePage = 0x462, PageStart = 0x44E;

bool isTextMode(std::uint8_t mode) {
    return mode <= 3 || mode == 7;
}

// The shown page of video memory as the escapes see it.
class VideoSurface final : public AnsiScreen {
  public:
    explicit VideoSurface(Session& s) : s_(s) {}
    int screenColumns() const override { return s_.columns(); }
    int screenRows() const override { return s_.rows(); }
    int cursorRow() const override { return s_.cursor(page()) >> 8; }
    int cursorColumn() const override { return s_.cursor(page()) & 0xFF; }
    void moveCursor(int row, int column) override {
        s_.setCursor(static_cast<std::uint16_t>(row << 8 | column), page());
    }
    void put(std::uint8_t ch, std::optional<std::uint8_t> attribute) override {
        bool control = ch == 0x07 || ch == 0x08 || ch == 0x0A || ch == 0x0D;
        if (attribute && !control)
            s_.cpu.write8(cellAt(cursorRow(), cursorColumn()) + 1, *attribute);
        s_.teletype(ch);
    }
    void blank(int row, int from, int to, std::uint8_t attribute) override {
        for (int col = from; col <= to && col < s_.columns(); ++col)
            s_.cpu.write16(cellAt(row, col), static_cast<std::uint16_t>(attribute << 8 | ' '));
    }
    void answer(std::string_view keys) override {
        for (char c : keys)
            s_.machine.bios().pushKey(
                static_cast<std::uint16_t>(scanCodeOf(c) << 8 | static_cast<std::uint8_t>(c)));
    }

  private:
    int page() const { return s_.cpu.read8(ActivePage); }
    std::uint32_t cellAt(int row, int col) const {
        return 0xB8000 + s_.cpu.read16(PageStart) +
               static_cast<std::uint32_t>((row * s_.columns() + col) * 2);
    }
    Session& s_;
};

}  // namespace

void Session::consoleDevice(std::string_view bytes) {
    terminal.consoleOutput(bytes);
    VideoSurface surface(*this);
    if (machine.config().dosAnsi)
        ansi_.write(bytes, surface);
    else
        for (char c : bytes) teletype(static_cast<std::uint8_t>(c));
}

void Session::consoleWrite(std::string_view bytes) {
    // DOS itself, not the device, turns a Tab into blanks up to the next multiple of 8.
    while (!bytes.empty()) {
        auto tab = bytes.find('\t');
        if (tab != 0) consoleDevice(bytes.substr(0, tab));
        if (tab == std::string_view::npos) break;
        int column = VideoSurface(*this).cursorColumn();
        consoleDevice(std::string(static_cast<std::size_t>(8 - column % 8), ' '));
        bytes.remove_prefix(tab + 1);
    }
}

void Session::startScreen() {
    cpu.write8(0x489, 0x11);  // a VGA, on 400 scan lines
    if (options.console)
        loadConsole(*options.console);
    else
        setVideoMode(3, true, 25);
}

void Session::loadConsole(DosConsole& console) {
    if (!isTextMode(console.mode) ||
        console.cells.size() != static_cast<std::size_t>(console.rows * console.columns))
        console.clear();
    setVideoMode(console.mode == 7 ? 3 : console.mode, true, console.rows);
    for (std::size_t i = 0; i < console.cells.size(); ++i)
        cpu.write16(static_cast<std::uint32_t>(0xB8000 + i * 2), console.cells[i]);
    setCursor(static_cast<std::uint16_t>(console.cursorRow << 8 | console.cursorColumn));
    console.scrolledOff = 0;
    console.scrolledLines.clear();
}

void Session::saveConsole(DosConsole& console) {
    std::uint8_t mode = cpu.read8(0x449);
    if (!isTextMode(mode)) {
        // A program that ends in a graphics mode leaves no text behind.
        console.clear();
        return;
    }
    console.mode = mode;
    console.columns = columns();
    console.rows = rows();
    console.cells.resize(static_cast<std::size_t>(console.rows * console.columns));
    std::uint32_t base = 0xB8000 + cpu.read16(PageStart);
    for (std::size_t i = 0; i < console.cells.size(); ++i)
        console.cells[i] = cpu.read16(static_cast<std::uint32_t>(base + i * 2));
    auto pos = cursor(cpu.read8(ActivePage));
    console.cursorRow = std::min(pos >> 8, console.rows - 1);
    console.cursorColumn = std::min(pos & 0xFF, console.columns - 1);
}

}  // namespace pc::cpu
