#include "engine/text_edit.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

bool isPairAt(const std::string& text, std::size_t cr) {
    return cr + 1 < text.size() && text[cr] == '\r' && text[cr + 1] == '\n';
}

}  // namespace

bool TextEdit::breaksAfter(std::size_t lf) const {
    if (lf >= text_.size() || text_[lf] != '\n') return false;
    return lineBreaks_ == LineBreaks::CrLfOrLf || (lf > 0 && text_[lf - 1] == '\r');
}

std::size_t TextEdit::breakLengthAt(std::size_t pos) const {
    if (!multiLine_) return 0;
    if (isPairAt(text_, pos)) return 2;
    return breaksAfter(pos) ? 1 : 0;
}

void TextEdit::setLineBreaks(LineBreaks breaks) {
    if (breaks == lineBreaks_) return;
    lineBreaks_ = breaks;
    relayLines();
}

// The same text broken into lines another way: the caret and the anchor stay off the middle
// of a CR LF pair and the view within the text.
void TextEdit::relayLines() {
    rebuildLines();
    caret_ = clampPos(caret_);
    anchor_ = clampPos(anchor_);
    scrollBy(0, 0);
}

TextEdit::TextEdit(bool multiLine) : multiLine_(multiLine) {}

void TextEdit::setText(std::string_view text) {
    // Compared before the text is overwritten. The caret and scroll position are reset even for
    // equal text, but the revision then stays the same.
    const bool differs = text != text_;
    text_.assign(text);
    rebuildLines();
    caret_ = anchor_ = 0;
    goalColumn_ = -1;
    topLine_ = leftCol_ = 0;
    if (differs) changed();
}

std::string TextEdit::selText() const {
    return text_.substr(selStart(), selLength());
}

void TextEdit::replaceSelection(std::string_view text) {
    const std::size_t start = selStart();
    replaceRange(start, selLength(), text);
    // Clamped because inserted text ending in CR may now stand before an LF; the caret then goes
    // before that CR.
    caret_ = anchor_ = clampPos(start + text.size());
    goalColumn_ = -1;
    ensureCaretVisible();
}

std::size_t TextEdit::selStart() const {
    return std::min(caret_, anchor_);
}

std::size_t TextEdit::selLength() const {
    return std::max(caret_, anchor_) - std::min(caret_, anchor_);
}

void TextEdit::setSelection(std::size_t start, std::size_t length) {
    start = std::min(start, text_.size());
    anchor_ = clampPos(start);
    // Capping the length by what is left keeps the sum from overflowing: in 10 bytes, start 8 and
    // length 5 give anchor 8 and caret 10.
    caret_ = clampPos(start + std::min(length, text_.size() - start));
    goalColumn_ = -1;
    ensureCaretVisible();
}

void TextEdit::selectAll() {
    setCaret(text_.size());
    setCaret(0, true);
}

void TextEdit::setCaret(std::size_t pos, bool extendSelection) {
    moveCaret(std::min(pos, text_.size()), extendSelection);
    ensureCaretVisible();
}

void TextEdit::setMultiLine(bool multiLine) {
    if (multiLine == multiLine_) return;
    multiLine_ = multiLine;
    relayLines();
}

int TextEdit::lineCount() const {
    return static_cast<int>(lineStarts_.size());
}

int TextEdit::lineOf(std::size_t pos) const {
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
    return static_cast<int>(std::distance(lineStarts_.begin(), after)) - 1;
}

std::size_t TextEdit::lineStart(int line) const {
    return lineStarts_[static_cast<std::size_t>(std::clamp(line, 0, lineCount() - 1))];
}

std::size_t TextEdit::lineEnd(int line) const {
    if (line + 1 >= lineCount()) return text_.size();
    const std::size_t next = lineStarts_[static_cast<std::size_t>(line + 1)];
    return next >= 2 && text_[next - 2] == '\r' ? next - 2 : next - 1;
}

std::size_t TextEdit::lineLength(int line) const {
    return lineEnd(line) - lineStart(line);
}

// A tab in a multi-line box reaches to the next tab stop, as text files expect; a one-line
// box shows every byte, line breaks included, in one cell of its own.
int TextEdit::columnAfter(int column, char byte) const {
    if (multiLine_ && byte == '\t') return (column / TabStop + 1) * TabStop;
    return column + 1;
}

int TextEdit::columnOf(std::size_t pos) const {
    const std::size_t start = lineStart(lineOf(pos));
    int column = 0;
    for (std::size_t i = start; i < pos; ++i) column = columnAfter(column, text_[i]);
    return column;
}

// A column inside a tab's blanks falls on the tab itself.
std::size_t TextEdit::posAt(int line, int column) const {
    line = std::clamp(line, 0, lineCount() - 1);
    std::size_t pos = lineStart(line);
    const std::size_t end = lineEnd(line);
    for (int at = 0; pos < end; ++pos) {
        at = columnAfter(at, text_[pos]);
        if (at > column) break;
    }
    return pos;
}

// A position between the CR and the LF of a line break moves back before the CR.
std::size_t TextEdit::clampPos(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    if (multiLine_ && pos > 0 && isPairAt(text_, pos - 1)) --pos;
    return pos;
}

void TextEdit::moveCaret(std::size_t pos, bool extend, bool keepGoal) {
    caret_ = clampPos(pos);
    if (!extend) anchor_ = caret_;
    if (!keepGoal) goalColumn_ = -1;
}

void TextEdit::replaceRange(std::size_t pos, std::size_t length, std::string_view with) {
    pos = std::min(pos, text_.size());
    length = std::min(length, text_.size() - pos);
    // Replacing nothing with nothing is no change; replacing bytes with equal ones does count as
    // one.
    if (length == 0 && with.empty()) return;
    text_.replace(pos, length, with);
    reindexLines(pos, length, with.size());
    changed();
}

// Only line starts near the edit can appear or vanish: a line break is made or broken only
// where it touches the replaced bytes. Later starts shift by the change in length.
void TextEdit::reindexLines(std::size_t pos, std::size_t oldLength, std::size_t newLength) {
    widest_ = -1;
    if (!multiLine_) return;
    const auto first = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
    const auto last = std::lower_bound(first, lineStarts_.end(), pos + oldLength + 2);
    for (auto it = last; it != lineStarts_.end(); ++it) *it = *it - oldLength + newLength;
    std::vector<std::size_t> fresh;
    for (std::size_t lf = pos; lf <= pos + newLength; ++lf) {
        if (breaksAfter(lf)) fresh.push_back(lf + 1);
    }
    const auto at = lineStarts_.erase(first, last);
    lineStarts_.insert(at, fresh.begin(), fresh.end());
}

void TextEdit::rebuildLines() {
    widest_ = -1;
    lineStarts_.assign(1, 0);
    if (!multiLine_) return;
    for (std::size_t lf = text_.find('\n'); lf != std::string::npos;
         lf = text_.find('\n', lf + 1)) {
        if (breaksAfter(lf)) lineStarts_.push_back(lf + 1);
    }
}

void TextEdit::changed() {
    // Raised before the callback runs, so the callback sees the new revision.
    ++revision_;
    if (onChange_) onChange_();
}

}  // namespace engine
