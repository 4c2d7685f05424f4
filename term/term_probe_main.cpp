// A small program for end-to-end tests of the terminal front end: it shows a frame, prints
// each decoded event on it, and ends on 'q' or by a signal.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "term/screen.h"
#include "term/tty_frontend.h"

namespace {

// Text is cut off at the right edge, not wrapped, and a position outside the screen writes
// nothing. Bytes go into the cells unconverted, as code page 437.
void put(term::ScreenBuffer& screen, int row, int col, const std::string& text, std::uint8_t attr) {
    for (const char c : text) {
        if (!screen.contains(row, col)) break;
        screen.at(row, col++) = {static_cast<std::uint8_t>(c), attr};
    }
}

const char* actionName(term::MouseAction a) {
    switch (a) {
        case term::MouseAction::Press:
            return "press";
        case term::MouseAction::Release:
            return "release";
        case term::MouseAction::Move:
            return "move";
        case term::MouseAction::WheelUp:
            return "wheel-up";
        case term::MouseAction::WheelDown:
            return "wheel-down";
    }
    return "?";
}

// Indexed by the enum's value with no range check, so the names must stay in the order of
// term::Key and a new key needs its name at the same place.
const char* keyName(term::Key k) {
    static constexpr const char* Names[] = {
        "Char", "Enter", "Escape", "Tab",      "Backspace", "Up",     "Down", "Left", "Right",
        "Home", "End",   "PageUp", "PageDown", "Insert",    "Delete", "F1",   "F2",   "F3",
        "F4",   "F5",    "F6",     "F7",       "F8",        "F9",     "F10",  "F11",  "F12"};
    return Names[static_cast<int>(k)];
}

// Numbers are printed in decimal, so the letter a shows as ch 97. If the event is none of the
// three kinds, std::get throws and main reports it.
std::string describe(const term::InputEvent& event) {
    if (const auto* k = std::get_if<term::KeyEvent>(&event)) {
        return std::string("key ") + keyName(k->key) + " ch " + std::to_string(k->ch) + " mods " +
               std::to_string(k->mods);
    }
    if (const auto* m = std::get_if<term::MouseEvent>(&event)) {
        return std::string("mouse ") + actionName(m->action) + " button " +
               std::to_string(static_cast<int>(m->button)) + " row " + std::to_string(m->row) +
               " col " + std::to_string(m->col) + " clicks " + std::to_string(m->clicks);
    }
    const auto& r = std::get<term::ResizeEvent>(event);
    return "resize " + std::to_string(r.cols) + "x" + std::to_string(r.rows);
}

}  // namespace

int main() {
    try {
        // Declared inside the try block, so it is destroyed before the handler prints its message.
        term::TtyFrontEnd front;
        term::ScreenBuffer screen;
        screen.fill({0xB0, term::makeAttr(7, 4)});
        put(screen, 0, 0, "term_probe ready pid " + std::to_string(::getpid()) + " ",
            term::makeAttr(15, 1));
        // The corners show that the whole screen is on the terminal.
        screen.at(49, 79) = {0xDB, term::makeAttr(14, 4)};
        std::vector<std::string> log;
        for (;;) {
            for (int i = 0; i < static_cast<int>(log.size()); ++i) {
                // The screen is not refilled between frames, so the spaces wipe out what a longer
                // line left in the row; put cuts off the excess.
                put(screen, 2 + i, 0, log[static_cast<std::size_t>(i)] + std::string(60, ' '),
                    term::makeAttr(0, 7));
            }
            front.present(screen);
            const auto event = front.waitEvent(std::nullopt);
            if (!event) continue;
            // Only a plain q ends the program; with Alt or Ctrl it is logged like other events.
            if (const auto* k = std::get_if<term::KeyEvent>(&*event);
                k && k->key == term::Key::Char && k->ch == 'q' && k->mods == 0) {
                break;
            }
            log.push_back(describe(*event));
            // At most 40 lines remain, on rows 2 to 41, and the oldest goes first, so the list
            // scrolls.
            if (log.size() > 40) log.erase(log.begin());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "term_probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
