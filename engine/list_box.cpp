// List boxes and combo boxes.

#include <algorithm>

#include "engine/engine_state.h"
#include "pc/ascii.h"

namespace engine {

bool beforeInUpperCase(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return static_cast<unsigned char>(pc::upperAscii(c)); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    return a.size() < b.size();
}

namespace {

void insertItem(ItemList& list, std::string_view item, bool sorted) {
    // Items given in order (a file's sorted lines) each land at the end in one comparison.
    if (!sorted || list.items.empty() || !beforeInUpperCase(item, list.items.back())) {
        list.items.push_back(item);
        return;
    }
    std::size_t low = 0, high = list.items.size();
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (beforeInUpperCase(item, list.items[mid]))
            high = mid;
        else
            low = mid + 1;
    }
    list.items.insert(low, item);
    if (list.selected >= static_cast<int>(low)) ++list.selected;
}

void eraseItem(ItemList& list, int i) {
    if (i < 0 || i >= list.count()) throw EngineError(Errc::InvalidIndex, "Invalid procedure call");
    list.items.erase(static_cast<std::size_t>(i));
    if (list.selected == i)
        list.selected = -1;
    else if (list.selected > i)
        --list.selected;
}

}  // namespace

std::uint8_t selectionAttr(const Control& c, std::uint8_t normal, bool focused) {
    if (!focused) return reverseAttr(normal);
    return c.form().engine().highlightAttr();
}

void drawEditor(const TextEdit& editor, const Canvas& c, std::uint8_t attr, bool focused) {
    term::ScreenBuffer scratch;
    TextEditColors colours{attr, reverseAttr(attr), attr};
    editor.draw(scratch, 0, 0, colours, {.showSelection = focused, .drawBars = true});
    int rows = std::min(c.height(), term::ScreenRows), cols = std::min(c.width(), term::ScreenCols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            const auto& cell = scratch.at(r, col);
            c.put(r, col, cell.ch, cell.attr);
        }
    if (!focused) return;
    if (auto caret = editor.caretCell()) {
        const auto& cell = scratch.at(std::min(caret->row, term::ScreenRows - 1),
                                      std::min(caret->col, term::ScreenCols - 1));
        c.put(caret->row, caret->col, cell.ch, reverseAttr(cell.attr));
    }
}

ListBox::ListBox(Form& form, const ControlDesign& d) : ScrollingList(form, d), sorted_(d.sorted) {}

void ListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount()) throw EngineError(Errc::InvalidIndex, "Invalid property value");
    if (items_.selected == i) return;
    items_.selected = i;
    items_.clampTo(height());
    changed();
    raise(click_);
}

void ListBox::addItem(std::string item) {
    insertItem(items_, item, sorted_);
    changed();
}

void ListBox::addItems(ItemStore items) {
    auto inOrder = [&] {
        for (std::size_t i = 1; i < items.size(); ++i)
            if (beforeInUpperCase(items[i], items[i - 1])) return false;
        return true;
    };
    if (items_.items.empty() && (!sorted_ || inOrder())) {
        items_.items = std::move(items);
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) insertItem(items_, items[i], sorted_);
    }
    changed();
}

void ListBox::removeItem(int i) {
    eraseItem(items_, i);
    items_.clampTo(height());
    changed();
}

void ListBox::clear() {
    items_ = {};
    changed();
}

ComboBox::ComboBox(Form& form, const ControlDesign& d)
    : DropDownList(form, d), editor_(std::make_unique<TextEdit>(false)), sorted_(d.sorted) {
    editor_->setText(d.caption);
    editor_->setViewSize(1, std::max(1, width() - 1));
}

ComboBox::~ComboBox() = default;

std::string ComboBox::text() const {
    return editor_->text();
}

void ComboBox::setText(std::string_view text) {
    if (editor_->text() == text) return;
    editor_->setText(text);
    changed();
    raise(change_);
}

void ComboBox::addItem(std::string item) {
    insertItem(items_, item, sorted_);
    changed();
}

void ComboBox::focusedFromKeyboard() {
    editor_->selectAll();
    changed();
}

void ComboBox::removeItem(int i) {
    eraseItem(items_, i);
    changed();
}

void ComboBox::draw(const Canvas& c) const {
    bool focus = hasFocus();
    drawEditor(*editor_, c.sub({0, 0, 1, c.width() - 1}), attr(), focus);
    c.put(0, c.width() - 1, 0x19, reverseAttr(attr()));
}

std::optional<std::pair<int, int>> ComboBox::cursor() const {
    if (auto cell = editor_->caretCell()) return std::pair{cell->row, cell->col};
    return std::nullopt;
}

void ComboBox::popupPicked(int i) {
    items_.selected = i;
    open_ = false;
    editor_->setText(items_.item(i));
    editor_->setSelection(0, editor_->text().size());
    changed();
    raise(click_);
}

void ComboBox::afterEdit(std::uint64_t revisionBefore) {
    changed();
    if (editor_->revision() != revisionBefore) raise(change_);
}

bool ComboBox::key(const term::KeyEvent& k) {
    bool alt = (k.mods & term::mod::Alt) != 0;
    int rows = popupRows();
    if (open_) {
        if (k.key == term::Key::Escape || (alt && k.key == term::Key::Up)) {
            closePopup();
            return true;
        }
        if (k.key == term::Key::Enter) {
            if (items_.selected >= 0)
                popupPicked(items_.selected);
            else
                closePopup();
            return true;
        }
        if (items_.navigate(k, rows)) {
            changed();
            return true;
        }
        return true;
    }
    if (k.key == term::Key::F4 || (alt && k.key == term::Key::Down)) {
        open_ = items_.count() > 0;
        items_.clampTo(rows);
        changed();
        return true;
    }
    if (k.mods == 0 && (k.key == term::Key::Up || k.key == term::Key::Down) && items_.count() > 0) {
        int s = items_.selected;
        s = k.key == term::Key::Up ? std::max(0, s - 1) : std::min(items_.count() - 1, s + 1);
        popupPicked(s);
        return true;
    }
    auto before = editor_->revision();
    editor_->setInsertMode(engine().insertMode());
    bool used = editor_->handleKey(k, engine().textClipboard());
    engine().setInsertMode(editor_->insertMode());
    if (used) afterEdit(before);
    return used;
}

void ComboBox::mouse(const term::MouseEvent& m, int row, int col) {
    if (leftPress(m) && col == width() - 1 && row == 0) {
        open_ = !open_ && items_.count() > 0;
        items_.clampTo(popupRows());
        changed();
        return;
    }
    Rect at = screenRect(*this);
    auto before = editor_->revision();
    if (editor_->handleMouse(m, at.top, at.left)) afterEdit(before);
}

}  // namespace engine
