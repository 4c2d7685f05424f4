// The drive list: the drives of the machine's drive table, one shown, the rest in a drop-down.

#include <algorithm>
#include <cctype>

#include "engine/dos_access.h"
#include "engine/engine_state.h"
#include "pc/ascii.h"

namespace engine {

DriveListBox::DriveListBox(Form& form, const ControlDesign& d) : DropDownList(form, d) {
    if (pc::Dos* dos = form.engine().dos()) {
        letters_ = dos->drives();
        current_ = dos->currentDrive();
    }
    for (int n : letters_) items_.items.push_back(std::string{static_cast<char>('a' + n), ':'});
}

std::string DriveListBox::drive() const {
    if (letters_.empty()) return {};
    return std::string{static_cast<char>('a' + current_), ':'};
}

std::string DriveListBox::list(int i) const {
    return items_.item(i);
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

void DriveListBox::pick(int driveNumber) {
    const bool again = driveNumber == current_;
    select(driveNumber);
    if (again) raise(pickedAgain_);
}

void DriveListBox::draw(const Canvas& c) const {
    c.fillAll(attr());
    c.text(0, 0, drive(), hasFocus() ? selectionAttr(*this, attr(), true) : attr(), c.width() - 1);
    c.put(0, c.width() - 1, 0x19, reverseAttr(attr()));
}

bool DriveListBox::key(const term::KeyEvent& k) {
    bool alt = (k.mods & term::mod::Alt) != 0;
    int rows = popupRows();
    auto at = std::find(letters_.begin(), letters_.end(), current_);
    int pos = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    if (k.key == term::Key::Char && (k.mods & ~term::mod::Shift) == 0) {
        char letter = pc::upperAscii(static_cast<char>(k.ch));
        auto drive = std::find(letters_.begin(), letters_.end(), letter - 'A');
        if (drive == letters_.end()) return true;
        if (open_) {
            items_.selected = static_cast<int>(drive - letters_.begin());
            items_.clampTo(rows);
            changed();
        } else {
            pick(*drive);
        }
        return true;
    }
    if (open_) {
        if (k.key == term::Key::Escape) {
            closePopup();
        } else if (k.key == term::Key::Enter) {
            if (items_.selected >= 0) pick(letters_[static_cast<std::size_t>(items_.selected)]);
        } else if (items_.navigate(k, rows)) {
            changed();
        }
        return true;
    }
    if (letters_.empty()) return false;
    if (k.key == term::Key::F4 || (alt && k.key == term::Key::Down) ||
        (k.key == term::Key::Enter && k.mods == 0)) {
        open_ = true;
        items_.selected = pos;
        items_.clampTo(rows);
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
    items_.selected = at == letters_.end() ? 0 : static_cast<int>(at - letters_.begin());
    items_.clampTo(popupRows());
    changed();
}

void followDrive(Engine& e, DriveListBox& drive, DirListBox& dir) {
    try {
        dir.setPath(drive.drive());
    } catch (const EngineError&) {
        dir.setPath(dir.path());
        drive.setDrive(dir.path().substr(0, 1));
        e.msgBox("Drive Error", box::Ok, "System Message");
    }
}

}  // namespace engine
