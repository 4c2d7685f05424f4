#pragma once
// The editing model behind a text box: a code-page-437 text with a caret, a selection, the
// editing and clipboard keys, mouse selection, a scrolled view drawn into a screen buffer and
// the geometry of its scroll bars. It knows nothing of forms; the engine wraps it in its
// TextBox control, owns the clipboard and turns revision changes into Change events.
//
// Decisions the model makes:
// - Multi-line texts break lines at CR LF pairs, and at a lone LF too when the owner asks for
//   host line ends (files kept on Linux end their lines so). A lone CR, a lone LF otherwise, a
//   tab and every other byte is one cell showing that byte's code-page-437 glyph, so no byte of
//   a set text is lost or changed. The caret never rests between the CR and the LF of a pair.
//   Enter inserts the line end the owner chose, CR LF unless told otherwise.
// - There is no word wrap: a line longer than the view scrolls horizontally, with or without
//   scroll bars. A single-line text is one line whatever bytes it holds.
// - The maximum length limits what the user types or pastes; text the program sets through
//   setText and replaceSelection is kept whole.
// - Positions are byte offsets into the text, 0 to text().size().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/input.h"
#include "term/screen.h"

namespace engine {

// The engine's text clipboard as the model sees it.
class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    virtual std::string clipboardText() const = 0;
    virtual void setClipboardText(std::string_view text) = 0;
};

// The TextBox property of the same name: 0 none, 1 horizontal, 2 vertical, 3 both.
enum class ScrollBars : std::uint8_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

enum class Axis : std::uint8_t { Vertical, Horizontal };

// What ends a line of a multi-line text: CR LF only, as DOS has it, or a lone LF as well.
enum class LineBreaks : std::uint8_t { CrLf, CrLfOrLf };

// Where a scroll bar cell lies: the arrows at its two ends scroll one line (or column), the
// track on either side of the thumb scrolls one page.
enum class BarPart : std::uint8_t { None, LineBack, PageBack, Thumb, PageForward, LineForward };

// A scroll bar along one edge of the view; offsets count cells from its first (top or left)
// cell. The arrows are cells 0 and length - 1; a bar too short for a thumb has thumbLength 0.
struct BarGeometry {
    int length = 0;
    int thumbStart = 0;
    int thumbLength = 0;
    friend bool operator==(const BarGeometry&, const BarGeometry&) = default;
};

struct CellPos {
    int row = 0;
    int col = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct TextEditColors {
    std::uint8_t text = 0x07;
    std::uint8_t selection = 0x70;
    std::uint8_t bar = 0x07;
};

struct DrawOptions {
    bool showSelection = true;  // the engine may hide the selection of an unfocused box
    bool drawBars = true;       // false leaves the bar cells to the engine
};

// Glyphs the model draws its scroll bars with.
namespace bar_glyph {
inline constexpr std::uint8_t Up = 24;
inline constexpr std::uint8_t Down = 25;
inline constexpr std::uint8_t Right = 26;
inline constexpr std::uint8_t Left = 27;
inline constexpr std::uint8_t Track = 177;
inline constexpr std::uint8_t Thumb = 219;
}  // namespace bar_glyph

// An attribute with foreground and background swapped: the usual selection colour.
constexpr std::uint8_t reverseAttr(std::uint8_t attr) {
    return term::makeAttr(term::backOf(attr), term::foreOf(attr));
}

class TextEdit {
  public:
    explicit TextEdit(bool multiLine = false);

    // The text and the selection. setText puts the caret at the start and clears the
    // selection; replaceSelection leaves the caret after the inserted text.
    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    std::string selText() const;
    void replaceSelection(std::string_view text);
    std::size_t selStart() const;
    std::size_t selLength() const;
    void setSelection(std::size_t start, std::size_t length);  // caret at the far end
    // The whole text, the caret at its start so that the start of a long text stays in view.
    void selectAll();
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    void setCaret(std::size_t pos, bool extendSelection = false);

    // Grows by one at every change of text(); onChange, when set, runs after each change.
    std::uint64_t revision() const { return revision_; }
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool multiLine);
    std::size_t maxLength() const { return maxLength_; }  // 0: no limit
    void setMaxLength(std::size_t maxLength) { maxLength_ = maxLength; }
    bool acceptsTab() const { return acceptsTab_; }  // Tab inserts byte 9 instead of moving focus
    void setAcceptsTab(bool accepts) { acceptsTab_ = accepts; }
    bool insertMode() const { return insertMode_; }  // false: typing overwrites
    void setInsertMode(bool insert) { insertMode_ = insert; }
    LineBreaks lineBreaks() const { return lineBreaks_; }
    void setLineBreaks(LineBreaks breaks);
    const std::string& newline() const { return newline_; }  // what Enter inserts
    void setNewline(std::string_view newline) { newline_.assign(newline); }

    // Lines: a single-line text is one line. lineLength excludes the CR LF.
    int lineCount() const;
    int lineOf(std::size_t pos) const;
    std::size_t lineStart(int line) const;
    std::size_t lineLength(int line) const;

    // Input. Each returns true when it consumed the event. Keys the box leaves to the engine
    // return false: Tab (unless acceptsTab), Escape, function keys, Alt combinations, Ctrl
    // letters other than X, C and V, and in a single-line box Enter, Up, Down, PgUp and PgDn.
    // Copy and cut with nothing selected leave the clipboard alone; a paste into a single-line
    // box stops at the clipboard text's first CR or LF.
    bool handleKey(const term::KeyEvent& key, TextClipboard& clipboard);
    // top and left are the screen cell of the box's inner area, as given to draw().
    bool handleMouse(const term::MouseEvent& mouse, int top, int left);
    // The left button still down, now at that screen cell, after a press on a scroll-bar
    // arrow or track: it steps again while the pointer stays on that part; false once the
    // pointer has left the bar or the press was elsewhere.
    bool handleHeld(int row, int col, int top, int left);

    // The view: the inner area of the box, scroll bars included. The text area is what is
    // left after the vertical bar's column and the horizontal bar's row.
    void setViewSize(int rows, int cols);
    void setScrollBars(ScrollBars bars);
    ScrollBars scrollBars() const { return bars_; }
    bool hasBar(Axis axis) const;
    int textRows() const;
    int textCols() const;
    int topLine() const { return topLine_; }
    int leftColumn() const { return leftCol_; }
    void scrollTo(int topLine, int leftColumn);  // clamped to the text
    void scrollBy(int lines, int columns);
    void ensureCaretVisible();
    // The caret's cell relative to the inner area, or nothing when it is scrolled out of view.
    std::optional<CellPos> caretCell() const;
    void draw(term::ScreenBuffer& screen, int top, int left, const TextEditColors& colors,
              DrawOptions options = {}) const;

    // Scroll bars, for an engine that drives them itself; handleMouse uses the same calls.
    BarGeometry barGeometry(Axis axis) const;
    BarPart barPartAt(Axis axis, int offset) const;
    void pressBar(Axis axis, int offset);   // arrow: one line; track: one page
    void dragThumb(Axis axis, int offset);  // the thumb's first cell goes to offset
    int widestLine() const;                 // in cells, for the horizontal extent
    static constexpr int TabStop = 8;       // a multi-line box's tab stops, every 8 cells

  private:
    struct Drag {
        enum class Kind : std::uint8_t { None, Text, Thumb, Bar } kind = Kind::None;
        Axis axis = Axis::Vertical;
        int grab = 0;                  // offset of the pressed cell within the thumb
        BarPart part = BarPart::None;  // the arrow or track a Bar press is held on
    };

    void replaceRange(std::size_t pos, std::size_t length, std::string_view with);
    void reindexLines(std::size_t pos, std::size_t oldLength, std::size_t newLength);
    void rebuildLines();
    void relayLines();
    std::size_t lineEnd(int line) const;
    bool breaksAfter(std::size_t lf) const;            // the byte at lf is the LF that ends a line
    std::size_t breakLengthAt(std::size_t pos) const;  // 0 when no line break starts at pos
    std::size_t clampPos(std::size_t pos) const;
    std::size_t posAt(int line, int column) const;
    int columnOf(std::size_t pos) const;  // in cells, tabs expanded
    int columnAfter(int column, char byte) const;
    void moveCaret(std::size_t pos, bool extend, bool keepGoal = false);
    void moveVertically(int lines, bool extend, bool scrollToo);
    void typeByte(std::uint8_t byte);
    void insertUserText(std::string_view text);
    void eraseBackward();
    void eraseForward();
    std::size_t wordLeft(std::size_t pos) const;
    std::size_t wordRight(std::size_t pos) const;
    void selectWordAt(std::size_t pos);
    std::size_t posAtCell(int row, int col) const;
    int maxTopLine() const;
    int maxLeftColumn() const;
    int scrollRange(Axis axis) const;
    int scrollPosition(Axis axis) const;
    int pageSize(Axis axis) const;
    void scrollAxis(Axis axis, int delta);
    void changed();

    std::string text_;
    std::vector<std::size_t> lineStarts_{0};
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    int goalColumn_ = -1;  // column kept across Up, Down, PgUp and PgDn
    std::uint64_t revision_ = 0;
    std::function<void()> onChange_;

    bool multiLine_ = false;
    std::size_t maxLength_ = 0;
    bool acceptsTab_ = false;
    bool insertMode_ = true;
    LineBreaks lineBreaks_ = LineBreaks::CrLf;
    std::string newline_ = "\r\n";

    ScrollBars bars_ = ScrollBars::None;
    int viewRows_ = 1;
    int viewCols_ = 1;
    int topLine_ = 0;
    int leftCol_ = 0;
    Drag drag_;
    mutable int widest_ = -1;  // cached widestLine(), -1 when stale
};

}  // namespace engine
