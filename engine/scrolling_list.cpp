// What the list box, the directory and file lists and the drop-downs do alike around their
// item list: drawing, scrolling, the keys and the mouse.

#include <algorithm>
#include <string>

#include "engine/engine_state.h"

namespace engine {

void ScrollingList::showItem(int i) {
    if (i >= 0 && i < items_.count()) {
        if (i < items_.topItem) items_.topItem = i;
        if (i >= items_.topItem + height()) items_.topItem = i - height() + 1;
    }
    changed();
}

void ScrollingList::showReading(std::optional<std::size_t> entries) {
    if (reading_ == entries) return;
    reading_ = entries;
    changed();
}

void ScrollingList::draw(const Canvas& c) const {
    if (reading_) {
        ItemList note;
        note.items.push_back("Reading " + std::to_string(*reading_));
        note.draw(c, attr(), attr(), false);
        return;
    }
    const bool focused = hasFocus();
    // A focused list without a selection still shows where the keyboard is, its first row, in
    // the focus colour: Enter acts on that row.
    items_.draw(c, attr(), selectionAttr(*this, attr(), focused), true, cursorRow(),
                selectionAttr(*this, attr(), true));
}

int ScrollingList::cursorRow() const {
    return hasFocus() && items_.selected < 0 && items_.count() > 0 ? items_.topItem : -1;
}

bool ScrollingList::key(const term::KeyEvent& k) {
    if (k.key == term::Key::Enter && k.mods == 0) {
        // On the cursor row of a list with nothing selected, as a double click on it would.
        if (const int row = cursorRow(); row >= 0) {
            items_.selected = row;
            changed();
            selectionMoved();
        }
        if (items_.selected >= 0) chosen(items_.selected);
        return true;
    }
    int before = items_.selected;
    if (k.key == term::Key::Char && (k.mods & ~term::mod::Shift) == 0) {
        int next = items_.nextStartingWith(static_cast<char>(k.ch));
        if (next < 0) return true;
        items_.selected = next;
        items_.clampTo(height());
    } else if (!items_.navigate(k, height())) {
        return false;
    }
    changed();
    if (items_.selected != before) selectionMoved();
    return true;
}

void ScrollingList::mouse(const term::MouseEvent& m, int row, int col) {
    if (items_.scrollMouse(m, row, col, height(), width())) {
        changed();
        return;
    }
    if (!leftPress(m)) return;
    int i = items_.hit(row, height());
    if (i < 0) return;
    if (i != items_.selected) {
        items_.selected = i;
        changed();
        selectionMoved();
    }
    if (m.clicks >= 2) chosen(i);
}

bool ScrollingList::mouseHeld(int row, int col) {
    return items_.scrollBarHeld(row, col, height(), width());
}

int DropDownList::popupRows() const {
    return std::clamp(items_.count(), 1, 8);
}

std::optional<Rect> DropDownList::popup() const {
    if (!open_) return std::nullopt;
    Rect at = screenRect(*this);
    int rows = popupRows();
    int top = at.top + 1;
    if (top + rows > term::ScreenRows) top = std::max(0, at.top - rows);
    return Rect{top, at.left, rows, at.width};
}

void DropDownList::drawPopup(const Canvas& c) const {
    items_.draw(c, attr(), selectionAttr(*this, attr(), true), true);
}

void DropDownList::popupMouse(const term::MouseEvent& m, int row, int col) {
    int rows = popup() ? popup()->height : 1;
    if (items_.scrollMouse(m, row, col, rows, width())) {
        changed();
        return;
    }
    if (leftPress(m)) {
        int i = items_.hit(row, rows);
        if (i >= 0) popupPicked(i);
    }
}

void DropDownList::closePopup() {
    if (!open_) return;
    open_ = false;
    changed();
}

void DropDownList::focusChanged(bool focused) {
    if (!focused) closePopup();
}

}  // namespace engine
