#pragma once
// Input as the engine receives it from a front end, whatever the bytes were.

#include <cstdint>
#include <variant>

namespace term {

enum class Key : std::uint8_t {
    Char,  // a character; KeyEvent::ch holds its code-page-437 byte
    Enter,
    Escape,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

namespace mod {
inline constexpr std::uint8_t Shift = 1;
inline constexpr std::uint8_t Ctrl = 2;
inline constexpr std::uint8_t Alt = 4;
}  // namespace mod

struct KeyEvent {
    Key key = Key::Char;
    std::uint8_t ch = 0;    // for Key::Char; Ctrl+letter arrives as Char 1..26 with Ctrl set
    std::uint8_t mods = 0;  // mod:: bits
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseAction : std::uint8_t { Press, Release, Move, WheelUp, WheelDown };
enum class MouseButton : std::uint8_t { None, Left, Middle, Right };

struct MouseEvent {
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None;  // for Move: the button held, if any (a drag)
    int row = 0;  // screen cell, 0-based, in the 80 x 50 screen's coordinates
    int col = 0;
    std::uint8_t mods = 0;
    int clicks = 1;  // 2 for the second press of a double click (same cell, short interval)
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// The terminal changed size; the front end has already re-centred the screen.
struct ResizeEvent {
    int rows = 0;
    int cols = 0;
    friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent>;

}  // namespace term
