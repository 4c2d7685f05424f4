// The scrolling item list shared by list boxes, file and directory lists and drop-downs.

#include <algorithm>

#include "engine/controls.h"
#include "engine/engine_state.h"
#include "engine/text_edit.h"
#include "pc/ascii.h"

namespace engine {

std::string ItemList::item(int i) const {
    if (i < 0 || i >= count()) return {};
    return std::string(items[static_cast<std::size_t>(i)]);
}

void ItemList::scroll(int by, int rows) {
    int maxTop = std::max(0, count() - std::max(rows, 1));
    topItem = std::clamp(topItem + by, 0, maxTop);
}

void ItemList::clampTo(int rows) {
    rows = std::max(rows, 1);
    if (selected >= count()) selected = count() - 1;
    if (selected >= 0) {
        if (selected < topItem) topItem = selected;
        if (selected >= topItem + rows) topItem = selected - rows + 1;
    }
    scroll(0, rows);
}

void ItemList::draw(const Canvas& c, std::uint8_t attr, std::uint8_t selAttr, bool scrollBar,
                    int cursor, std::uint8_t cursorAttr) const {
    int rows = c.height();
    bool bar = scrollBar && count() > rows && c.width() > 1;
    int textWidth = c.width() - (bar ? 1 : 0);
    for (int row = 0; row < rows; ++row) {
        int i = topItem + row;
        std::uint8_t a = i == selected ? selAttr : i == cursor ? cursorAttr : attr;
        c.fill({row, 0, 1, textWidth}, ' ', a);
        if (i < count()) c.text(row, 0, items[static_cast<std::size_t>(i)], a, textWidth);
    }
    if (!bar) return;
    int col = c.width() - 1;
    c.put(0, col, bar_glyph::Up, attr);
    c.put(rows - 1, col, bar_glyph::Down, attr);
    int track = rows - 2;
    for (int row = 1; row <= track; ++row) c.put(row, col, bar_glyph::Track, attr);
    if (track > 0) c.put(std::min(thumbRow(rows), track), col, bar_glyph::Thumb, attr);
}

int ItemList::hit(int row, int rows) const {
    if (row < 0 || row >= rows) return -1;
    int i = topItem + row;
    return i < count() ? i : -1;
}

int ItemList::thumbRow(int rows) const {
    int track = rows - 2;
    int range = std::max(1, count() - rows);
    return 1 + (topItem * (track - 1) + range / 2) / range;
}

bool ItemList::scrollMouse(const term::MouseEvent& m, int row, int col, int rows, int width) {
    if (int by = wheelStep(m)) {
        scroll(by, rows);
        return true;
    }
    return scrollBarMouse(m, row, col, rows, width);
}

bool ItemList::scrollBarMouse(const term::MouseEvent& m, int row, int col, int rows, int width) {
    if (draggingThumb) {
        if (m.action == term::MouseAction::Release) {
            draggingThumb = false;
        } else if (m.action == term::MouseAction::Move && rows > 3) {
            int track = rows - 2;
            int at = std::clamp(row - 1, 0, track - 1);
            int range = std::max(0, count() - rows);
            topItem = (at * range + (track - 1) / 2) / std::max(1, track - 1);
            scroll(0, rows);
        }
        return true;
    }
    if (m.action == term::MouseAction::Press) pressedStep = 0;
    if (count() <= rows || col != width - 1 || width < 2) return false;
    if (m.action != term::MouseAction::Press) return true;
    pressedStep = barStep(row, rows);
    if (pressedStep == 0)
        draggingThumb = true;
    else
        scroll(pressedStep, rows);
    return true;
}

bool ItemList::scrollBarHeld(int row, int col, int rows, int width) {
    if (pressedStep == 0 || draggingThumb || count() <= rows || col != width - 1 || width < 2)
        return false;
    if (row < 0 || row >= rows) return false;
    // Once the thumb has passed the pointer the part under it changes, and paging stops.
    if (barStep(row, rows) == pressedStep) scroll(pressedStep, rows);
    return true;
}

int ItemList::barStep(int row, int rows) const {
    if (row == 0) return -1;
    if (row == rows - 1) return 1;
    int thumb = thumbRow(rows);
    if (row == thumb) return 0;
    return row < thumb ? -(rows - 1) : rows - 1;
}

int ItemList::nextStartingWith(char letter) const {
    for (int step = 1; step <= count(); ++step) {
        int i = (std::max(selected, -1) + step) % count();
        std::string_view text = items[static_cast<std::size_t>(i)];
        auto first = text.find_first_not_of(' ');
        if (first != std::string_view::npos &&
            pc::upperAscii(text[first]) == pc::upperAscii(letter))
            return i;
    }
    return -1;
}

bool ItemList::navigate(const term::KeyEvent& k, int rows) {
    if (k.mods & (term::mod::Alt | term::mod::Ctrl)) return false;
    int last = count() - 1;
    int page = std::max(1, rows - 1);
    int s = selected;
    switch (k.key) {
        case term::Key::Up:
            s = std::max(0, s - 1);
            break;
        case term::Key::Down:
            s = std::min(last, s + 1);
            break;
        case term::Key::PageUp:
            s = std::max(0, s - page);
            break;
        case term::Key::PageDown:
            s = std::min(last, std::max(s, 0) + page);
            break;
        case term::Key::Home:
            s = 0;
            break;
        case term::Key::End:
            s = last;
            break;
        default:
            return false;
    }
    if (last < 0) return true;
    selected = s;
    clampTo(rows);
    return true;
}

}  // namespace engine
