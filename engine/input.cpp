// Input routing: the keyboard to the form on top and its focused control, the mouse to what
// lies under the pointer (or to the control that took the press, until the release).

#include <algorithm>

#include "engine/engine_state.h"
#include "pc/ascii.h"

namespace engine {

namespace {

char upperLetter(std::uint8_t ch) {
    return pc::upperAscii(static_cast<char>(ch));
}

bool usable(const Control& c) {
    return c.visible() && c.enabled();
}

// The control whose caption marks that letter as its access key, if any.
Control* accessKeyOwner(const Form& f, char letter) {
    if (letter == 0) return nullptr;
    for (const auto& c : f.controls())
        if (usable(*c) && c->accessKey() == letter) return c.get();
    return nullptr;
}

// Presses it as the user would.
bool pressAccessKey(Form& f, char letter) {
    Control* c = accessKeyOwner(f, letter);
    if (!c) return false;
    if (c->canFocus()) {
        f.focus(c);
        c->focusedFromKeyboard();
    }
    c->accessKeyPressed();
    return true;
}

// Every window on screen can be reached from the keyboard: forward brings the bottom one to
// the top, backward sends the top one to the bottom.
void cycleWindows(Engine::State& s, bool backwards) {
    auto& z = s.z;
    if (z.size() < 2) return;
    if (Control* owner = s.popupOwner()) owner->closePopup();
    if (backwards)
        std::rotate(z.begin(), z.end() - 1, z.end());
    else
        std::rotate(z.begin(), z.begin() + 1, z.end());
}

}  // namespace

void Engine::dispatch(const term::InputEvent& event) {
    if (s_->ended) return;
    if (const auto* k = std::get_if<term::KeyEvent>(&event)) {
        Form* f = activeForm();
        if (!f || !f->enabled()) return;
        if (k->key == term::Key::Insert && k->mods == 0 && !f->focused()) {
            s_->insert = !s_->insert;
            return;
        }
        bool shift = (k->mods & term::mod::Shift) != 0;
        if ((k->key == term::Key::F6 && (k->mods & ~term::mod::Shift) == 0) ||
            (k->key == term::Key::Tab && (k->mods & term::mod::Ctrl))) {
            cycleWindows(*s_, shift);
            changed();
            return;
        }
        raise([this, f, key = *k] {
            Control* focused = f->focused();
            if (focused && !usable(*focused)) focused = nullptr;
            bool alt = (key.mods & term::mod::Alt) != 0;
            if (focused && focused->popup()) {
                focused->key(key);
                return;
            }
            if (f->previewKey(key)) return;
            if (key.key == term::Key::Tab && !alt && !(key.mods & term::mod::Ctrl)) {
                if (!(focused && focused->takesCharacters() && focused->key(key))) {
                    f->focusNext((key.mods & term::mod::Shift) != 0);
                    if (Control* now = f->focused(); now && now != focused)
                        now->focusedFromKeyboard();
                }
                return;
            }
            if (alt && key.key == term::Key::Char) {
                // Alt and a letter reach any window on screen (Alt+Q quits from anywhere
                // the window on top has no Alt+Q of its own), the one on top first.
                const char letter = upperLetter(key.ch);
                if (pressAccessKey(*f, letter)) return;
                for (auto it = s_->z.rbegin(); it != s_->z.rend(); ++it) {
                    Form* other = *it;
                    if (other == f || !other->enabled() || !accessKeyOwner(*other, letter))
                        continue;
                    setFocus(other->name());
                    pressAccessKey(*other, letter);
                    return;
                }
                return;
            }
            if (focused && focused->key(key)) return;
            if (key.key == term::Key::Char && key.mods == 0 &&
                !(focused && focused->takesCharacters()))
                pressAccessKey(*f, upperLetter(key.ch));
        });
        return;
    }
    if (const auto* m = std::get_if<term::MouseEvent>(&event)) {
        s_->pointer = std::pair{m->row, m->col};
        raise([this, m = *m] { mouse(m); });
        return;
    }
    // A resized terminal: the front end has re-centred the screen; repaint it all.
    redraw();
}

// Moves the form that is being dragged by its caption, or sizes it by its corner, keeping
// it whole on the screen.
bool Engine::dragForm(const term::MouseEvent& m) {
    auto& d = s_->drag;
    if (!d.form) return false;
    if (m.action == term::MouseAction::Release) {
        d.form = nullptr;
        return true;
    }
    if (m.action != term::MouseAction::Move) {
        d.form = nullptr;
        return false;
    }
    int dr = m.row - d.row, dc = m.col - d.col;
    Rect r = d.from;
    if (d.sizing) {
        r.height = std::clamp(r.height + dr, 3, term::ScreenRows - r.top);
        r.width = std::clamp(r.width + dc, 8, term::ScreenCols - r.left);
    } else {
        r.top = std::clamp(r.top + dr, 0, std::max(0, term::ScreenRows - r.height));
        r.left = std::clamp(r.left + dc, 0, std::max(0, term::ScreenCols - r.width));
    }
    Form* f = d.form;
    if (r != Rect{f->top(), f->left(), f->height(), f->width()})
        f->move(r.top, r.left, r.height, r.width);
    return true;
}

void Engine::mouse(const term::MouseEvent& m) {
    using term::MouseAction;
    // Anything but a move with the button down ends a held press.
    if (m.action != MouseAction::Move || m.button != term::MouseButton::Left) s_->heldDue.reset();
    if (dragForm(m)) return;
    if (Control* c = s_->capture) {
        if (m.action == MouseAction::Move || m.action == MouseAction::Release) {
            Rect at = screenRect(*c);
            if (m.action == MouseAction::Release) s_->capture = nullptr;
            s_->heldRow = m.row;
            s_->heldCol = m.col;
            c->mouse(m, m.row - at.top, m.col - at.left);
            return;
        }
        s_->capture = nullptr;
    }
    if (Control* owner = s_->popupOwner()) {
        Rect r = *owner->popup();
        if (r.contains(m.row, m.col)) {
            owner->popupMouse(m, m.row - r.top, m.col - r.left);
            return;
        }
        if (m.action == MouseAction::Press) {
            Rect at = screenRect(*owner);
            if (!at.contains(m.row, m.col)) {
                owner->closePopup();
                return;
            }
        }
    }
    Form* f = nullptr;
    for (auto it = s_->z.rbegin(); it != s_->z.rend(); ++it)
        if ((*it)->outer().contains(m.row, m.col)) {
            f = *it;
            break;
        }
    if (!f) return;
    Control* c = f->controlAt(m.row, m.col);
    if (m.action == MouseAction::Move && m.button == term::MouseButton::None) {
        if (c && c->enabled())
            c->raiseMouseMove();
        else if (!c)
            f->raiseMouseMove();
        return;
    }
    if (m.action == MouseAction::Press) {
        if (f != activeForm()) setFocus(f->name());
        if (!f->enabled()) return;
        Rect o = f->outer();
        bool onCaption = f->borderStyle() != 0 && f->windowState() == 0 && m.row == o.top;
        bool onCorner = f->borderStyle() == 2 && f->windowState() == 0 && m.row == o.bottom() - 1 &&
                        m.col == o.right() - 1;
        if (m.button == term::MouseButton::Left && (onCaption || onCorner)) {
            s_->drag = {f, onCorner, m.row, m.col, o};
            return;
        }
        if (c && usable(*c)) {
            if (c->canFocus() && c->focusOnClick()) f->focus(c);
            s_->capture = c;
            if (m.button == term::MouseButton::Left) {
                s_->heldDue = s_->clock.now() + HeldFirstRepeat;
                s_->heldRow = m.row;
                s_->heldCol = m.col;
            }
        }
    }
    if (!c || !usable(*c) || !f->enabled()) return;
    if (m.action == MouseAction::Release) return;  // a release nobody pressed
    Rect at = screenRect(*c);
    c->mouse(m, m.row - at.top, m.col - at.left);
}

}  // namespace engine
