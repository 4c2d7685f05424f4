#include <algorithm>

#include "engine/text_edit.h"

namespace engine {

namespace {

using term::Key;

constexpr std::uint8_t CtrlC = 3;
constexpr std::uint8_t CtrlV = 22;
constexpr std::uint8_t CtrlX = 24;
constexpr int WheelLines = 3;

enum class CharClass : std::uint8_t { Space, Word, Punct };

CharClass classOf(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b == ' ' || b == '\t' || b == '\r' || b == '\n') return CharClass::Space;
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
        b >= 128) {
        return CharClass::Word;
    }
    return CharClass::Punct;
}

}  // namespace

bool TextEdit::handleKey(const term::KeyEvent& key, TextClipboard& clipboard) {
    const bool shift = (key.mods & term::mod::Shift) != 0;
    const bool ctrl = (key.mods & term::mod::Ctrl) != 0;
    if ((key.mods & term::mod::Alt) != 0) return false;

    const auto copy = [&] {
        if (selLength() > 0) clipboard.setClipboardText(selText());
    };
    const auto cut = [&] {
        if (selLength() == 0) return;
        clipboard.setClipboardText(selText());
        replaceSelection({});
    };
    const auto paste = [&] {
        std::string pasted = clipboard.clipboardText();
        if (!multiLine_) pasted.resize(std::min(pasted.size(), pasted.find_first_of("\r\n")));
        insertUserText(pasted);
    };
    const bool collapse = !shift && selLength() > 0;
    const int line = lineOf(caret_);

    switch (key.key) {
        case Key::Char:
            if (!ctrl) {
                typeByte(key.ch);
            } else if (key.ch == CtrlX) {
                cut();
            } else if (key.ch == CtrlC) {
                copy();
            } else if (key.ch == CtrlV) {
                paste();
            } else {
                return false;
            }
            break;
        case Key::Left:
            if (ctrl) {
                moveCaret(wordLeft(caret_), shift);
            } else if (collapse) {
                moveCaret(selStart(), false);
            } else {
                const bool pair = multiLine_ && caret_ >= 2 && text_[caret_ - 2] == '\r' &&
                                  text_[caret_ - 1] == '\n';
                moveCaret(caret_ - std::min<std::size_t>(caret_, pair ? 2 : 1), shift);
            }
            break;
        case Key::Right:
            if (ctrl) {
                moveCaret(wordRight(caret_), shift);
            } else if (collapse) {
                moveCaret(selStart() + selLength(), false);
            } else {
                const std::size_t step = std::max<std::size_t>(breakLengthAt(caret_), 1);
                moveCaret(std::min(text_.size(), caret_ + step), shift);
            }
            break;
        case Key::Up:
        case Key::Down:
            if (!multiLine_) return false;
            moveVertically(key.key == Key::Up ? -1 : 1, shift, false);
            break;
        case Key::PageUp:
        case Key::PageDown:
            if (!multiLine_) return false;
            moveVertically(key.key == Key::PageUp ? -textRows() : textRows(), shift, true);
            break;
        case Key::Home:
            moveCaret(ctrl ? 0 : lineStart(line), shift);
            break;
        case Key::End:
            moveCaret(ctrl ? text_.size() : lineEnd(line), shift);
            break;
        case Key::Insert:
            if (ctrl) {
                copy();
            } else if (shift) {
                paste();
            } else {
                insertMode_ = !insertMode_;
            }
            break;
        case Key::Delete:
            if (shift) {
                cut();
            } else {
                eraseForward();
            }
            break;
        case Key::Backspace:
            eraseBackward();
            break;
        case Key::Enter:
            if (!multiLine_) return false;
            insertUserText(newline_);
            break;
        case Key::Tab:
            if (!acceptsTab_ || ctrl || shift) return false;
            typeByte('\t');
            break;
        default:
            return false;
    }
    ensureCaretVisible();
    return true;
}

bool TextEdit::handleHeld(int screenRow, int screenCol, int top, int left) {
    if (drag_.kind != Drag::Kind::Bar) return false;
    const Axis axis = drag_.axis;
    const int row = screenRow - top;
    const int col = screenCol - left;
    const bool onBar = axis == Axis::Vertical ? row >= 0 && row < textRows() && col == textCols()
                                              : col >= 0 && col < textCols() && row == textRows();
    if (!onBar) return false;
    const int offset = axis == Axis::Vertical ? row : col;
    // Once the thumb has passed the pointer the part under it changes, and paging stops.
    if (barPartAt(axis, offset) == drag_.part) pressBar(axis, offset);
    return true;
}

bool TextEdit::handleMouse(const term::MouseEvent& mouse, int top, int left) {
    const int row = mouse.row - top;
    const int col = mouse.col - left;
    const bool inRows = row >= 0 && row < textRows();
    const bool inCols = col >= 0 && col < textCols();
    switch (mouse.action) {
        case term::MouseAction::WheelUp:
        case term::MouseAction::WheelDown:
            if (!multiLine_) return false;
            scrollBy(mouse.action == term::MouseAction::WheelUp ? -WheelLines : WheelLines, 0);
            return true;
        case term::MouseAction::Press:
            if (mouse.button != term::MouseButton::Left) return false;
            if (inRows && inCols) {
                const std::size_t pos = posAtCell(row, col);
                if (mouse.clicks >= 2) {
                    selectWordAt(pos);
                    drag_ = {};
                } else {
                    moveCaret(pos, (mouse.mods & term::mod::Shift) != 0);
                    drag_ = {Drag::Kind::Text};
                }
                ensureCaretVisible();
                return true;
            }
            for (const Axis axis : {Axis::Vertical, Axis::Horizontal}) {
                const bool onBar = axis == Axis::Vertical ? inRows && col == textCols()
                                                          : inCols && row == textRows();
                if (!hasBar(axis) || !onBar) continue;
                const int offset = axis == Axis::Vertical ? row : col;
                if (barPartAt(axis, offset) == BarPart::Thumb) {
                    drag_ = {Drag::Kind::Thumb, axis, offset - barGeometry(axis).thumbStart};
                } else {
                    drag_ = {Drag::Kind::Bar, axis, 0, barPartAt(axis, offset)};
                    pressBar(axis, offset);
                }
                return true;
            }
            return false;
        case term::MouseAction::Move:
            // A move with the button up ends a drag whose release went elsewhere.
            if (mouse.button != term::MouseButton::Left) {
                drag_ = {};
                return false;
            }
            if (drag_.kind == Drag::Kind::Text) {
                moveCaret(posAtCell(row, col), true);
                ensureCaretVisible();
                return true;
            }
            if (drag_.kind == Drag::Kind::Thumb) {
                dragThumb(drag_.axis, (drag_.axis == Axis::Vertical ? row : col) - drag_.grab);
                return true;
            }
            return false;
        case term::MouseAction::Release: {
            const bool dragging = drag_.kind != Drag::Kind::None;
            drag_ = {};
            return dragging;
        }
    }
    return false;
}

// The byte under a view cell; a cell beyond a line's end means that line's end, rows above
// or below the view the lines there, so dragging past an edge scrolls.
std::size_t TextEdit::posAtCell(int row, int col) const {
    return posAt(topLine_ + row, leftCol_ + std::max(col, 0));
}

void TextEdit::moveVertically(int lines, bool extend, bool scrollToo) {
    const int goal = goalColumn_ >= 0 ? goalColumn_ : columnOf(caret_);
    const int line = lineOf(caret_);
    const int target = std::clamp(line + lines, 0, lineCount() - 1);
    if (scrollToo) scrollTo(topLine_ + (target - line), leftCol_);
    moveCaret(posAt(target, goal), extend, true);
    goalColumn_ = goal;
}

void TextEdit::typeByte(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    if (!insertMode_ && selLength() == 0 && caret_ < lineEnd(lineOf(caret_))) {
        anchor_ = caret_ + 1;
    }
    insertUserText(std::string_view(&c, 1));
}

// What the user types or pastes is cut to the room the maximum length leaves; a keystroke
// with no room at all changes nothing.
void TextEdit::insertUserText(std::string_view text) {
    if (maxLength_ > 0) {
        const std::size_t kept = text_.size() - selLength();
        const std::size_t room = maxLength_ > kept ? maxLength_ - kept : 0;
        if (text.size() > room) {
            std::size_t cut = room;
            if (cut > 0 && text[cut - 1] == '\r' && text[cut] == '\n') --cut;
            if (cut == 0) return;
            text = text.substr(0, cut);
        }
    }
    if (text.empty() && selLength() == 0) return;
    replaceSelection(text);
}

void TextEdit::eraseBackward() {
    if (selLength() > 0) return replaceSelection({});
    if (caret_ == 0) return;
    const bool pair =
        multiLine_ && caret_ >= 2 && text_[caret_ - 2] == '\r' && text_[caret_ - 1] == '\n';
    const std::size_t from = caret_ - (pair ? 2 : 1);
    replaceRange(from, caret_ - from, {});
    moveCaret(from, false);
}

void TextEdit::eraseForward() {
    if (selLength() > 0) return replaceSelection({});
    if (caret_ >= text_.size()) return;
    replaceRange(caret_, std::max<std::size_t>(breakLengthAt(caret_), 1), {});
    moveCaret(caret_, false);
}

// Ctrl+Left goes to the start of the word before the caret, Ctrl+Right to the start of the
// next one; blanks and line breaks between words are skipped, a run of punctuation is a word.
std::size_t TextEdit::wordLeft(std::size_t pos) const {
    while (pos > 0 && classOf(text_[pos - 1]) == CharClass::Space) --pos;
    if (pos == 0) return 0;
    const CharClass cls = classOf(text_[pos - 1]);
    while (pos > 0 && classOf(text_[pos - 1]) == cls) --pos;
    return pos;
}

std::size_t TextEdit::wordRight(std::size_t pos) const {
    const std::size_t end = text_.size();
    if (pos < end && classOf(text_[pos]) != CharClass::Space) {
        const CharClass cls = classOf(text_[pos]);
        while (pos < end && classOf(text_[pos]) == cls) ++pos;
    }
    while (pos < end && classOf(text_[pos]) == CharClass::Space) ++pos;
    return pos;
}

// A double click selects the run of word characters, punctuation or blanks under the pointer,
// within its line; beyond a line's end it takes the run that ends the line.
void TextEdit::selectWordAt(std::size_t pos) {
    const int line = lineOf(pos);
    const std::size_t start = lineStart(line);
    const std::size_t end = lineEnd(line);
    if (start == end) return moveCaret(pos, false);
    const std::size_t probe = pos < end ? pos : end - 1;
    const CharClass cls = classOf(text_[probe]);
    std::size_t from = probe;
    std::size_t to = probe + 1;
    while (from > start && classOf(text_[from - 1]) == cls) --from;
    while (to < end && classOf(text_[to]) == cls) ++to;
    anchor_ = from;
    caret_ = to;
    goalColumn_ = -1;
}

}  // namespace engine
