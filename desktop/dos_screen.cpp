#include "desktop/dos_screen.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/cpu/headless_terminal.h"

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

}  // namespace

std::optional<std::uint16_t> biosKeyOf(const KeyEvent& k) {
    const bool shift = k.mods & mod::Shift, ctrl = k.mods & mod::Ctrl, alt = k.mods & mod::Alt;
    switch (k.key) {
        case Key::Char: {
            const auto ch = k.ch;
            // Alt with a letter or digit gives its scan code alone, as on a PC.
            if (alt) return word(pc::scanCodeOf(static_cast<char>(ch)), 0);
            return word(pc::scanCodeOf(static_cast<char>(ch)), ch);
        }
        case Key::Enter:
            return ctrl ? word(0x1C, 0x0A) : word(0x1C, 0x0D);
        case Key::Escape:
            return word(0x01, 0x1B);
        case Key::Tab:
            return shift ? word(0x0F, 0) : word(0x0F, 0x09);
        case Key::Backspace:
            return ctrl ? word(0x0E, 0x7F) : word(0x0E, 0x08);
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
