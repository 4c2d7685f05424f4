#include "desktop/dos_screen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace desktop {

using namespace term;

namespace {

struct KeyCodes {
    Key key;
    std::uint8_t plain, shifted, ctrl, alt;  // scan codes; the character is 0 for these keys
};

// Extended keys come with character 0 and a scan code of their own per shift state.
constexpr std::array<KeyCodes, 22> Extended = {{
    {Key::F1, 0x3B, 0x54, 0x5E, 0x68},     {Key::F2, 0x3C, 0x55, 0x5F, 0x69},
    {Key::F3, 0x3D, 0x56, 0x60, 0x6A},     {Key::F4, 0x3E, 0x57, 0x61, 0x6B},
    {Key::F5, 0x3F, 0x58, 0x62, 0x6C},     {Key::F6, 0x40, 0x59, 0x63, 0x6D},
    {Key::F7, 0x41, 0x5A, 0x64, 0x6E},     {Key::F8, 0x42, 0x5B, 0x65, 0x6F},
    {Key::F9, 0x43, 0x5C, 0x66, 0x70},     {Key::F10, 0x44, 0x5D, 0x67, 0x71},
    {Key::F11, 0x85, 0x87, 0x89, 0x8B},    {Key::F12, 0x86, 0x88, 0x8A, 0x8C},
    {Key::Home, 0x47, 0x47, 0x77, 0x97},   {Key::Up, 0x48, 0x48, 0x8D, 0x98},
    {Key::PageUp, 0x49, 0x49, 0x84, 0x99}, {Key::Left, 0x4B, 0x4B, 0x73, 0x9B},
    {Key::Right, 0x4D, 0x4D, 0x74, 0x9D},  {Key::End, 0x4F, 0x4F, 0x75, 0x9F},
    {Key::Down, 0x50, 0x50, 0x91, 0xA0},   {Key::PageDown, 0x51, 0x51, 0x76, 0xA1},
    {Key::Insert, 0x52, 0x52, 0x92, 0xA2}, {Key::Delete, 0x53, 0x53, 0x93, 0xA3},
}};

std::uint16_t word(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

// The keys of the main block that type a character other than a letter, by the characters
// they type plain and with Shift: their scan code, the control character Ctrl gives (-1 for
// none), and the scan code Alt gives (the digit row has codes of its own for Alt).
struct CharKey {
    char plain, shifted;
    std::uint8_t scan;
    int ctrl;
    std::uint8_t altScan;
};
constexpr std::array<CharKey, 22> CharKeys = {{
    {'1', '!', 0x02, -1, 0x78},   {'2', '@', 0x03, 0x00, 0x79}, {'3', '#', 0x04, -1, 0x7A},
    {'4', '$', 0x05, -1, 0x7B},   {'5', '%', 0x06, -1, 0x7C},   {'6', '^', 0x07, 0x1E, 0x7D},
    {'7', '&', 0x08, -1, 0x7E},   {'8', '*', 0x09, -1, 0x7F},   {'9', '(', 0x0A, -1, 0x80},
    {'0', ')', 0x0B, -1, 0x81},   {'-', '_', 0x0C, 0x1F, 0x82}, {'=', '+', 0x0D, -1, 0x83},
    {'[', '{', 0x1A, 0x1B, 0x1A}, {']', '}', 0x1B, 0x1D, 0x1B}, {';', ':', 0x27, -1, 0x27},
    {'\'', '"', 0x28, -1, 0x28},  {'`', '~', 0x29, -1, 0x29},   {'\\', '|', 0x2B, 0x1C, 0x2B},
    {',', '<', 0x33, -1, 0x33},   {'.', '>', 0x34, -1, 0x34},   {'/', '?', 0x35, -1, 0x35},
    {' ', ' ', 0x39, 0x20, 0x39},
}};

// The letters' scan codes run along the three rows of the keyboard.
std::uint8_t letterScan(char lower) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr std::uint8_t firsts[] = {0x10, 0x1E, 0x2C};
    for (std::size_t r = 0; r < 3; ++r)
        if (auto p = rows[r].find(lower); p != std::string_view::npos)
            return static_cast<std::uint8_t>(firsts[r] + p);
    return 0;
}

std::optional<std::uint16_t> characterKey(std::uint8_t ch, bool shift, bool ctrl, bool alt) {
    // Characters beyond ASCII come as Alt and the keypad types them: no scan code.
    if (ch >= 0x80) return alt ? std::nullopt : std::optional(word(0, ch));
    char c = static_cast<char>(ch);
    // A control character is Ctrl with its key: a letter, or one of the few others.
    if (ch >= 1 && ch <= 26) c = static_cast<char>('a' + ch - 1), ctrl = true;
    if (std::isalpha(static_cast<unsigned char>(c))) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::uint8_t scan = letterScan(lower);
        if (alt) return word(scan, 0);
        if (ctrl) return word(scan, static_cast<std::uint8_t>(lower - 'a' + 1));
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != shift;
        return word(scan, static_cast<std::uint8_t>(upper ? std::toupper(lower) : lower));
    }
    for (const CharKey& k : CharKeys) {
        const bool isControl = ch < 0x20 && k.ctrl == ch;
        if (k.plain != c && k.shifted != c && !isControl) continue;
        if (alt) return k.plain == ' ' ? word(k.scan, ' ') : word(k.altScan, 0);
        if (ctrl || isControl)
            return k.ctrl < 0 ? std::nullopt
                              : std::optional(word(k.scan, static_cast<std::uint8_t>(k.ctrl)));
        const char typed = shift && c == k.plain ? k.shifted : c;
        return word(k.scan, static_cast<std::uint8_t>(typed));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> biosKeyOf(const KeyEvent& k) {
    const bool shift = k.mods & mod::Shift, ctrl = k.mods & mod::Ctrl, alt = k.mods & mod::Alt;
    switch (k.key) {
        case Key::Char:
            return characterKey(k.ch, shift, ctrl, alt);
        case Key::Enter:
            return alt ? word(0x1C, 0) : ctrl ? word(0x1C, 0x0A) : word(0x1C, 0x0D);
        case Key::Escape:
            return alt ? word(0x01, 0) : word(0x01, 0x1B);
        case Key::Tab:
            return alt     ? word(0xA5, 0)
                   : ctrl  ? word(0x94, 0)
                   : shift ? word(0x0F, 0)
                           : word(0x0F, 0x09);
        case Key::Backspace:
            return alt ? word(0x0E, 0) : ctrl ? word(0x0E, 0x7F) : word(0x0E, 0x08);
        default:
            break;
    }
    for (const KeyCodes& c : Extended)
        if (c.key == k.key)
            return word(alt ? c.alt : ctrl ? c.ctrl : shift ? c.shifted : c.plain, 0);
    return std::nullopt;
}

int FrontEndDosScreen::topRowFor(int programRows) {
    return std::max(0, (ScreenRows - programRows) / 2);
}

void FrontEndDosScreen::show(const pc::DosTextScreen& screen) {
    ScreenBuffer frame;
    frame.fill({' ', 0x07});
    const int rows = std::min(screen.rows, ScreenRows);
    const int cols = std::min(screen.columns, ScreenCols);
    top_ = topRowFor(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto i = static_cast<std::size_t>(r * screen.columns + c);
            if (i >= screen.cells.size()) break;
            const std::uint16_t cell = screen.cells[i];
            frame.at(top_ + r, c) = {static_cast<std::uint8_t>(cell & 0xFF),
                                     static_cast<std::uint8_t>(cell >> 8)};
        }
    if (screen.cursorVisible && frame.contains(top_ + screen.cursorRow, screen.cursorColumn)) {
        Cell& at = frame.at(top_ + screen.cursorRow, screen.cursorColumn);
        at.attr = makeAttr(backOf(at.attr), foreOf(at.attr) & 7);
    }
    fe_.present(frame);
}

std::optional<pc::DosTerminalEvent> FrontEndDosScreen::poll(std::chrono::milliseconds wait) {
    using Event = pc::DosTerminalEvent;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::max(std::chrono::steady_clock::duration::zero(),
                                   until - std::chrono::steady_clock::now());
        auto input = fe_.waitEvent(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
        if (!input) {
            if (fe_.inputEnded()) return Event{.kind = Event::Kind::Closed};
            return std::nullopt;
        }
        if (const auto* k = std::get_if<KeyEvent>(&*input)) {
            // Ctrl+\ stands in for Ctrl+Break, which terminals do not send.
            if (k->key == Key::Char && k->ch == 0x1C) return Event{.kind = Event::Kind::Break};
            if (auto code = biosKeyOf(*k)) return Event{.kind = Event::Kind::Key, .key = *code};
        } else if (const auto* m = std::get_if<MouseEvent>(&*input)) {
            std::uint8_t buttons = 0;
            if (m->action == MouseAction::Press || m->action == MouseAction::Move) {
                if (m->button == MouseButton::Left) buttons = 1;
                if (m->button == MouseButton::Right) buttons = 2;
                if (m->button == MouseButton::Middle) buttons = 4;
            }
            return Event{.kind = Event::Kind::Mouse,
                         .column = m->col,
                         .row = std::clamp(m->row - top_, 0, ScreenRows - 1),
                         .buttons = buttons};
        }
        // A resize: the front end has re-centred the screen; nothing for the program.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    }
}

}  // namespace desktop
