// The drive list: the drives of the machine's drive table, one shown, the rest in a drop-down.

#include <algorithm>
#include <cctype>

#include "engine/dos_access.h"
#include "engine/engine_state.h"

namespace engine {

DriveListBox::DriveListBox(Form& form, const ControlDesign& d) : Control(form, d) {
    if (pc::Dos* dos = form.engine().dos()) {
        letters_ = dos->drives();
        current_ = dos->currentDrive();
    }
    for (int n : letters_)
        popupItems_.items.push_back(std::string{static_cast<char>('a' + n), ':'});
}

std::string DriveListBox::drive() const {
    if (letters_.empty()) return {};
    return std::string{static_cast<char>('a' + current_), ':'};
}

std::string DriveListBox::list(int i) const {
    return popupItems_.item(i);
}

void DriveListBox::setDrive(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        throw EngineError(pc::DosError::InvalidDrive);
    int n = driveNumber(text[0]);
    if (std::find(letters_.begin(), letters_.end(), n) == letters_.end())
        throw EngineError(pc::DosError::InvalidDrive);
    select(n);
}

void DriveListBox::select(int driveNumber) {
    open_ = false;
    if (driveNumber == current_) {
        changed();
        return;
    }
    current_ = driveNumber;
    changed();
    raise(change_);
}

void DriveListBox::draw(const Canvas& c) const {
    c.fillAll(attr());
    c.text(0, 0, drive(), hasFocus() ? selectionAttr(*this, attr(), true) : attr(), c.width() - 1);
    c.put(0, c.width() - 1, 0x19, reverseAttr(attr()));
}

std::optional<Rect> DriveListBox::popup() const {
    if (!open_) return std::nullopt;
    Rect at = screenRect(*this);
    int rows = std::clamp(popupItems_.count(), 1, 8);
    int top = at.top + 1;
    if (top + rows > term::ScreenRows) top = std::max(0, at.top - rows);
    return Rect{top, at.left, rows, at.width};
}

void DriveListBox::drawPopup(const Canvas& c) const {
    popupItems_.draw(c, attr(), selectionAttr(*this, attr(), true), true);
}

void DriveListBox::popupMouse(const term::MouseEvent& m, int row, int col) {
    int rows = popup() ? popup()->height : 1;
    if (popupItems_.scrollMouse(m, row, col, rows, width())) {
        changed();
        return;
    }
    if (leftPress(m)) {
        int i = popupItems_.hit(row, rows);
        if (i >= 0) select(letters_[static_cast<std::size_t>(i)]);
    }
}

void DriveListBox::closePopup() {
    if (!open_) return;
    open_ = false;
    changed();
}

void DriveListBox::focusChanged(bool focused) {
    if (!focused) closePopup();
}

bool DriveListBox::key(const term::KeyEvent& k) {
    bool alt = (k.mods & term::mod::Alt) != 0;
    int rows = std::clamp(popupItems_.count(), 1, 8);
    auto at = std::find(letters_.begin(), letters_.end(), current_);
    int pos = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    if (open_) {
        if (k.key == term::Key::Escape) {
            closePopup();
        } else if (k.key == term::Key::Enter) {
            if (popupItems_.selected >= 0)
                select(letters_[static_cast<std::size_t>(popupItems_.selected)]);
        } else if (popupItems_.navigate(k, rows)) {
            changed();
        }
        return true;
    }
    if (letters_.empty()) return false;
    if (k.key == term::Key::F4 || (alt && k.key == term::Key::Down) ||
        (k.key == term::Key::Enter && k.mods == 0)) {
        open_ = true;
        popupItems_.selected = pos;
        popupItems_.clampTo(rows);
        changed();
        return true;
    }
    if (k.mods != 0) return false;
    int last = static_cast<int>(letters_.size()) - 1;
    if (k.key == term::Key::Up)
        pos = std::max(0, pos - 1);
    else if (k.key == term::Key::Down)
        pos = std::min(last, pos + 1);
    else if (k.key == term::Key::Home)
        pos = 0;
    else if (k.key == term::Key::End)
        pos = last;
    else
        return false;
    select(letters_[static_cast<std::size_t>(pos)]);
    return true;
}

void DriveListBox::mouse(const term::MouseEvent& m, int, int) {
    if (!leftPress(m) || letters_.empty()) return;
    open_ = !open_;
    auto at = std::find(letters_.begin(), letters_.end(), current_);
    popupItems_.selected = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    popupItems_.clampTo(std::clamp(popupItems_.count(), 1, 8));
    changed();
}

}  // namespace engine
