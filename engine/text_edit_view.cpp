#include <algorithm>

#include "engine/text_edit.h"

namespace engine {

void TextEdit::setViewSize(int rows, int cols) {
    viewRows_ = std::max(rows, 1);
    viewCols_ = std::max(cols, 1);
    ensureCaretVisible();
}

void TextEdit::setScrollBars(ScrollBars bars) {
    bars_ = bars;
    ensureCaretVisible();
}

// A single-line box has no scroll bars, whatever the property says.
bool TextEdit::hasBar(Axis axis) const {
    if (!multiLine_) return false;
    const auto bit = axis == Axis::Vertical ? 2 : 1;
    return (static_cast<int>(bars_) & bit) != 0;
}

int TextEdit::textRows() const {
    return std::max(1, viewRows_ - (hasBar(Axis::Horizontal) ? 1 : 0));
}

int TextEdit::textCols() const {
    return std::max(1, viewCols_ - (hasBar(Axis::Vertical) ? 1 : 0));
}

int TextEdit::widestLine() const {
    if (widest_ < 0) {
        int widest = 0;
        for (int line = 0; line < lineCount(); ++line)
            widest = std::max(widest, columnOf(lineEnd(line)));
        widest_ = widest;
    }
    return widest_;
}

int TextEdit::maxTopLine() const {
    return std::max(0, lineCount() - textRows());
}

// One column beyond the widest line, where the caret stands after its last byte.
int TextEdit::maxLeftColumn() const {
    return std::max(0, widestLine() + 1 - textCols());
}

void TextEdit::scrollTo(int topLine, int leftColumn) {
    topLine_ = std::clamp(topLine, 0, maxTopLine());
    leftCol_ = std::clamp(leftColumn, 0, maxLeftColumn());
}

void TextEdit::scrollBy(int lines, int columns) {
    scrollTo(topLine_ + lines, leftCol_ + columns);
}

// Also pulls the view back when an edit has left blank rows below the last line or blank
// columns right of the widest one, so a field whose text shrank shows its start again.
void TextEdit::ensureCaretVisible() {
    topLine_ = std::min(topLine_, maxTopLine());
    leftCol_ = std::min(leftCol_, maxLeftColumn());
    const int line = lineOf(caret_);
    const int col = columnOf(caret_);
    if (line < topLine_) topLine_ = line;
    if (line >= topLine_ + textRows()) topLine_ = line - textRows() + 1;
    if (col < leftCol_) leftCol_ = col;
    if (col >= leftCol_ + textCols()) leftCol_ = col - textCols() + 1;
}

std::optional<CellPos> TextEdit::caretCell() const {
    const CellPos cell{lineOf(caret_) - topLine_, columnOf(caret_) - leftCol_};
    if (cell.row < 0 || cell.row >= textRows() || cell.col < 0 || cell.col >= textCols()) {
        return std::nullopt;
    }
    return cell;
}

int TextEdit::scrollRange(Axis axis) const {
    return axis == Axis::Vertical ? maxTopLine() : maxLeftColumn();
}

int TextEdit::scrollPosition(Axis axis) const {
    return std::min(axis == Axis::Vertical ? topLine_ : leftCol_, scrollRange(axis));
}

int TextEdit::pageSize(Axis axis) const {
    return axis == Axis::Vertical ? textRows() : textCols();
}

void TextEdit::scrollAxis(Axis axis, int delta) {
    if (axis == Axis::Vertical) {
        scrollBy(delta, 0);
    } else {
        scrollBy(0, delta);
    }
}

// The thumb's share of the track is the page's share of the whole extent, at least one cell;
// its place along the rest of the track is the scroll position's share of the range.
BarGeometry TextEdit::barGeometry(Axis axis) const {
    BarGeometry bar;
    bar.length = pageSize(axis);
    const int track = bar.length - 2;
    if (track < 1) return bar;
    const int range = scrollRange(axis);
    const int page = pageSize(axis);
    bar.thumbLength = std::clamp(track * page / (range + page), 1, track);
    const int free = track - bar.thumbLength;
    bar.thumbStart = 1 + (range == 0 ? 0 : (free * scrollPosition(axis) + range / 2) / range);
    return bar;
}

BarPart TextEdit::barPartAt(Axis axis, int offset) const {
    const BarGeometry bar = barGeometry(axis);
    if (offset < 0 || offset >= bar.length) return BarPart::None;
    if (offset == 0) return BarPart::LineBack;
    if (offset == bar.length - 1) return BarPart::LineForward;
    if (offset < bar.thumbStart) return BarPart::PageBack;
    if (offset < bar.thumbStart + bar.thumbLength) return BarPart::Thumb;
    return BarPart::PageForward;
}

void TextEdit::pressBar(Axis axis, int offset) {
    switch (barPartAt(axis, offset)) {
        case BarPart::LineBack:
            return scrollAxis(axis, -1);
        case BarPart::LineForward:
            return scrollAxis(axis, 1);
        case BarPart::PageBack:
            return scrollAxis(axis, -pageSize(axis));
        case BarPart::PageForward:
            return scrollAxis(axis, pageSize(axis));
        case BarPart::Thumb:
        case BarPart::None:
            return;
    }
}

void TextEdit::dragThumb(Axis axis, int offset) {
    const BarGeometry bar = barGeometry(axis);
    const int free = bar.length - 2 - bar.thumbLength;
    if (bar.thumbLength == 0 || free <= 0) return;
    const int range = scrollRange(axis);
    const int cell = std::clamp(offset - 1, 0, free);
    const int position = (cell * range + free / 2) / free;
    if (axis == Axis::Vertical) {
        scrollTo(position, leftCol_);
    } else {
        scrollTo(topLine_, position);
    }
}

void TextEdit::draw(term::ScreenBuffer& screen, int top, int left, const TextEditColors& colors,
                    DrawOptions options) const {
    const auto put = [&](int row, int col, std::uint8_t ch, std::uint8_t attr) {
        if (screen.contains(top + row, left + col)) screen.at(top + row, left + col) = {ch, attr};
    };
    const std::size_t selFrom = options.showSelection ? selStart() : 0;
    const std::size_t selTo = options.showSelection ? selStart() + selLength() : 0;
    const auto selected = [&](std::size_t pos) { return pos >= selFrom && pos < selTo; };
    const int rows = textRows();
    const int cols = textCols();

    // Only the part of the text area that lies on the screen is drawn; each row is its bytes
    // (a tab as blanks to its stop), blanks after them, and the selection's colour over the
    // selected part. The cell after a line's last byte stands for its line break.
    const int firstCol = std::max(0, -left);
    const int endCol = std::min(cols, term::ScreenCols - left);
    for (int row = std::max(0, -top); row < std::min(rows, term::ScreenRows - top); ++row) {
        const auto cell = [&](int col) -> term::Cell& { return screen.at(top + row, left + col); };
        for (int col = firstCol; col < endCol; ++col) cell(col) = {' ', colors.text};
        const int line = topLine_ + row;
        if (line >= lineCount()) continue;
        const std::size_t end = lineEnd(line);
        int column = 0;
        std::size_t pos = lineStart(line);
        for (; pos < end && column < leftCol_ + endCol; ++pos) {
            const char byte = text_[pos];
            const int next = columnAfter(column, byte);
            const auto glyph =
                byte == '\t' && multiLine_ ? std::uint8_t{' '} : static_cast<std::uint8_t>(byte);
            const std::uint8_t attr = selected(pos) ? colors.selection : colors.text;
            for (int col = std::max(column - leftCol_, firstCol);
                 col < std::min(next - leftCol_, endCol); ++col) {
                cell(col) = {glyph, attr};
            }
            column = next;
        }
        const int breakCol = column - leftCol_;
        if (pos == end && line + 1 < lineCount() && selected(end) && breakCol >= firstCol &&
            breakCol < endCol) {
            cell(breakCol).attr = colors.selection;
        }
    }
    if (!options.drawBars) return;
    for (const Axis axis : {Axis::Vertical, Axis::Horizontal}) {
        if (!hasBar(axis)) continue;
        const bool vertical = axis == Axis::Vertical;
        const BarGeometry bar = barGeometry(axis);
        for (int i = 0; i < bar.length; ++i) {
            std::uint8_t ch = bar_glyph::Track;
            if (i == 0) {
                ch = vertical ? bar_glyph::Up : bar_glyph::Left;
            } else if (i == bar.length - 1) {
                ch = vertical ? bar_glyph::Down : bar_glyph::Right;
            } else if (i >= bar.thumbStart && i < bar.thumbStart + bar.thumbLength) {
                ch = bar_glyph::Thumb;
            }
            put(vertical ? i : rows, vertical ? cols : i, ch, colors.bar);
        }
    }
    if (hasBar(Axis::Vertical) && hasBar(Axis::Horizontal)) put(rows, cols, ' ', colors.bar);
}

}  // namespace engine
