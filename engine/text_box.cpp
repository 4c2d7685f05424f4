// The text box: the editing model in a control, with a border and scroll bars.

#include <algorithm>

#include "engine/engine_state.h"

namespace engine {

TextBox::TextBox(Form& form, const ControlDesign& d)
    : Control(form, d),
      multiLine_(d.multiLine),
      scrollBars_(d.scrollBars),
      border_(d.borderStyle),
      editor_(std::make_unique<TextEdit>(d.multiLine)) {
    // Scroll bars only make sense on a multi-line box; a single-line box ignores them.
    editor_->setScrollBars(multiLine_ ? static_cast<ScrollBars>(scrollBars_ & 3)
                                      : ScrollBars::None);
    Rect in = inner();
    editor_->setViewSize(std::max(1, in.height), std::max(1, in.width));
    editor_->setMaxLength(65535);
    editor_->setText(d.caption);
}

TextBox::~TextBox() = default;

Rect TextBox::inner() const {
    if (border_ == 1 && height() >= 3 && width() >= 3) return {1, 1, height() - 2, width() - 2};
    return {0, 0, height(), width()};
}

std::string TextBox::text() const {
    return editor_->text();
}

void TextBox::setText(std::string_view text) {
    if (editor_->text() == text) return;
    editor_->setText(text);
    changed();
    raise(change_);
}

std::string TextBox::selText() const {
    return editor_->selText();
}

void TextBox::setSelText(std::string_view text) {
    auto before = editor_->revision();
    editor_->replaceSelection(text);
    editor_->ensureCaretVisible();
    afterEdit(before);
}

void TextBox::setLineEnds(LineBreaks breaks, std::string_view newline) {
    editor_->setLineBreaks(breaks);
    editor_->setNewline(newline);
    changed();
}

void TextBox::afterEdit(std::uint64_t revisionBefore) {
    changed();
    if (editor_->revision() != revisionBefore) raise(change_);
}

void TextBox::draw(const Canvas& c) const {
    c.fillAll(attr());
    if (border_ == 1 && height() >= 3 && width() >= 3)
        c.box({0, 0, c.height(), c.width()}, Line::Single, attr());
    drawEditor(*editor_, c.sub(inner()), attr(), hasFocus());
}

bool TextBox::key(const term::KeyEvent& k) {
    auto before = editor_->revision();
    // Where Tab can take the focus nowhere else, a multi-line box stores it as text.
    if (k.key == term::Key::Tab) {
        const auto order = form().tabOrder();
        editor_->setAcceptsTab(multiLine_ && order.size() == 1 && order.front() == this);
    }
    editor_->setInsertMode(engine().insertMode());
    bool used = editor_->handleKey(k, engine().textClipboard());
    engine().setInsertMode(editor_->insertMode());
    if (used) afterEdit(before);
    return used;
}

void TextBox::mouse(const term::MouseEvent& m, int, int) {
    Rect at = screenRect(*this);
    Rect in = inner();
    auto before = editor_->revision();
    if (editor_->handleMouse(m, at.top + in.top, at.left + in.left)) afterEdit(before);
}

bool TextBox::mouseHeld(int row, int col) {
    Rect at = screenRect(*this);
    Rect in = inner();
    return editor_->handleHeld(at.top + row, at.left + col, at.top + in.top, at.left + in.left);
}

void TextBox::focusedFromKeyboard() {
    if (multiLine_) return;
    editor_->selectAll();
    changed();
}

std::optional<std::pair<int, int>> TextBox::cursor() const {
    if (auto cell = editor_->caretCell()) {
        Rect in = inner();
        return std::pair{in.top + cell->row, in.left + cell->col};
    }
    return std::nullopt;
}

}  // namespace engine
