#include "engine/key_map.h"

#include "engine/controls.h"
#include "pc/ascii.h"

namespace engine {

namespace {

std::uint8_t upper(std::uint8_t ch) {
    return static_cast<std::uint8_t>(pc::upperAscii(static_cast<char>(ch)));
}

// Alt with a letter matches whether Shift was held or not; other keys match exactly.
bool matches(const term::KeyEvent& want, const term::KeyEvent& got) {
    if (want.key == term::Key::Char)
        return got.key == term::Key::Char && upper(got.ch) == upper(want.ch) &&
               (got.mods & ~term::mod::Shift) == want.mods;
    return got.key == want.key && got.mods == want.mods;
}

}  // namespace

term::KeyEvent altKey(char letter) {
    return {term::Key::Char, upper(static_cast<std::uint8_t>(letter)), term::mod::Alt};
}

KeyMap& KeyMap::press(term::Key key, CommandButton& button) {
    return press(term::KeyEvent{key, 0, 0}, button);
}

KeyMap& KeyMap::press(term::KeyEvent key, CommandButton& button) {
    entries_.push_back({key, &button, nullptr});
    return *this;
}

KeyMap& KeyMap::focus(term::KeyEvent key, Control& control) {
    entries_.push_back({key, nullptr, &control});
    return *this;
}

bool KeyMap::operator()(const term::KeyEvent& key) const {
    for (const Entry& e : entries_) {
        if (!matches(e.key, key)) continue;
        if (e.button) {
            e.button->click();
        } else if (e.control->visible() && e.control->enabled() && e.control->canFocus()) {
            e.control->setFocus();
            e.control->focusedFromKeyboard();
        }
        return true;
    }
    return false;
}

}  // namespace engine
