/*
 * Checks how a TextEdit keeps its view, caret and scroll bars in step as keys, scroll calls and
 * mouse events arrive. A typical test sets a small view size, loads text, acts on it and reads
 * back topLine, leftColumn, caretCell or barGeometry. Rows, columns and bar offsets count from
 * zero, and the expected numbers follow from view size and text together, so changing either one
 * shifts them. The mouse tests also depend on event order, because a press starts a drag or a
 * repeat that lasts until the button is up.
 */
#include <gtest/gtest.h>

#include "marked_text.h"

namespace {

using engine::Axis;
using engine::BarGeometry;
using engine::BarPart;
using engine::CellPos;
using engine::ScrollBars;
using engine::TextEdit;
using term::Key;
using namespace textedit_test;

// CRLF goes between lines and not after the last, so the line count is exactly count and line n
// reads n. That lets a test work out the furthest top line as count minus the text rows.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "\r\n" : "") + std::to_string(i);
    return text;
}

TEST(TextEditView, CaretStaysVisibleAsItMoves) {
    struct Case {
        const char* start;
        Steps steps;
        int topLine;
        int leftColumn;
        CellPos caret;
    };
    const auto Down = key(Key::Down);
    const auto Up = key(Key::Up);
    const Case cases[] = {
        {"|a\nb\nc\nd\ne", {Down, Down}, 0, 0, {2, 0}},
        {"|a\nb\nc\nd\ne", {Down, Down, Down}, 1, 0, {2, 0}},
        {"|a\nb\nc\nd\ne", {key(Key::End, term::mod::Ctrl)}, 2, 0, {2, 1}},
        {"a\nb\nc\nd\ne|", {Up, Up, Up}, 1, 0, {0, 1}},
        {"|", {"abcd"}, 0, 0, {0, 4}},
        {"|", {"abcde"}, 0, 1, {0, 4}},
        {"|", {"abcdefgh", key(Key::Home)}, 0, 0, {0, 0}},
        {"|", {"abcdefgh", key(Key::Left)}, 0, 4, {0, 3}},
        {"abcdefgh|\nx", {Down}, 0, 1, {1, 0}},
        {"|a\nb\nc\nd\ne", {key(Key::PageDown)}, 2, 0, {1, 0}},
        {"|a\nb\nc\nd\ne", {key(Key::PageDown), key(Key::PageUp)}, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        TextEdit edit(true);
        TestClipboard clipboard;
        edit.setViewSize(3, 5);
        load(edit, c.start);
        press(edit, c.steps, clipboard);
        EXPECT_EQ(edit.topLine(), c.topLine) << c.start;
        EXPECT_EQ(edit.leftColumn(), c.leftColumn) << c.start;
        EXPECT_EQ(edit.caretCell(), c.caret) << c.start;
    }
}

TEST(TextEditView, ScrollingAwayHidesTheCaretUntilTheNextKey) {
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setViewSize(3, 5);
    edit.setText(numberedLines(10));
    edit.scrollBy(5, 0);
    EXPECT_EQ(edit.topLine(), 5);
    EXPECT_EQ(edit.caretCell(), std::nullopt);
    press(edit, {key(Key::Right)}, clipboard);
    EXPECT_EQ(edit.topLine(), 0);
    edit.scrollTo(100, 100);
    EXPECT_EQ(edit.topLine(), 7) << "the last line at the bottom is as far as it goes";
    EXPECT_EQ(edit.leftColumn(), 0) << "nothing is wider than the view";
}

TEST(TextEditView, DeletingTheEndPullsTheViewBackToFillTheRows) {
    TextEdit edit(true);
    TestClipboard clipboard;
    edit.setViewSize(3, 5);
    edit.setText(numberedLines(10));
    press(edit, {key(Key::End, term::mod::Ctrl)}, clipboard);
    EXPECT_EQ(edit.topLine(), 7);
    edit.setSelection(edit.lineStart(4), edit.text().size());
    press(edit, {key(Key::Backspace)}, clipboard);
    EXPECT_EQ(edit.text(), "0\r\n1\r\n2\r\n3\r\n");
    EXPECT_EQ(edit.topLine(), 2);
    EXPECT_EQ(edit.caretCell(), (CellPos{2, 0}));
}

TEST(TextEditView, ScrollBarsTakeTheirRowAndColumnFromTheText) {
    TextEdit edit(true);
    edit.setViewSize(10, 20);
    EXPECT_EQ(edit.textRows(), 10);
    edit.setScrollBars(ScrollBars::Vertical);
    EXPECT_EQ(edit.textRows(), 10);
    // The vertical bar costs one column and no rows; the horizontal bar added below costs one row.
    EXPECT_EQ(edit.textCols(), 19);
    edit.setScrollBars(ScrollBars::Both);
    EXPECT_EQ(edit.textRows(), 9);
    EXPECT_EQ(edit.textCols(), 19);
    TextEdit single(false);
    single.setScrollBars(ScrollBars::Both);
    EXPECT_FALSE(single.hasBar(Axis::Vertical)) << "a single-line box has no bars";
}

TEST(TextEditView, VerticalThumbShowsThePageAndThePosition) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Vertical);
    edit.setViewSize(10, 20);
    edit.setText(numberedLines(20));
    struct Case {
        int topLine;
        BarGeometry bar;
    };
    // Two of the bar's 10 cells are arrows, which leaves a track of 8. Half of the 20 lines show,
    // so the thumb takes 4 cells and has 4 to travel over 10 top lines: top 5 puts it at 1 + 5 * 4
    // / 10 = 3.
    const Case cases[] = {{0, {10, 1, 4}}, {5, {10, 3, 4}}, {10, {10, 5, 4}}};
    for (const Case& c : cases) {
        edit.scrollTo(c.topLine, 0);
        EXPECT_EQ(edit.barGeometry(Axis::Vertical), c.bar) << "top line " << c.topLine;
    }
    edit.setText("short");
    EXPECT_EQ(edit.barGeometry(Axis::Vertical), (BarGeometry{10, 1, 8})) << "all of it shows";
}

TEST(TextEditView, ScrollBarPartsScrollByLinePageAndThumb) {
    struct Case {
        const char* name;
        int startTop;
        int offset;
        int topAfterPress;
    };
    // Offset 0 is the up arrow and 9 the down arrow; the cells between are track or thumb. With 25
    // lines the thumb has 3 cells, so at top 0 it covers 1 to 3 and offset 7 lies below it. A page
    // is the full 10 rows, which takes top 1 to 11. A press on the thumb itself scrolls nothing.
    const Case cases[] = {
        {"up arrow at the top", 0, 0, 0},
        {"down arrow", 0, 9, 1},
        {"up arrow", 4, 0, 3},
        {"track below the thumb", 0, 7, 10},
        {"track above the thumb", 10, 2, 0},
        {"track below, one page", 1, 8, 11},
        {"thumb", 5, 4, 5},
    };
    for (const Case& c : cases) {
        TextEdit edit(true);
        edit.setScrollBars(ScrollBars::Vertical);
        edit.setViewSize(10, 20);
        edit.setText(numberedLines(25));
        edit.scrollTo(c.startTop, 0);
        edit.pressBar(Axis::Vertical, c.offset);
        EXPECT_EQ(edit.topLine(), c.topAfterPress) << c.name;
    }
}

TEST(TextEditView, DraggingTheThumbScrollsProportionally) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Both);
    edit.setViewSize(11, 11);
    // The row of 20 w's makes the text wider than the view. It counts as 21 columns because the
    // caret can stand after the last character.
    edit.setText(numberedLines(20) + "\r\n" + std::string(20, 'w'));
    // 21 lines in 10 rows, 21 columns in 10: thumbs of 3 cells with 5 cells to travel.
    EXPECT_EQ(edit.barGeometry(Axis::Vertical), (BarGeometry{10, 1, 3}));
    EXPECT_EQ(edit.barGeometry(Axis::Horizontal), (BarGeometry{10, 1, 3}));
    // The offset is the cell where the thumb should start, clamped to 1 through 6. The 5 cells of
    // travel spread over 11 top lines and round to the nearest: offset 4 gives 3 * 11 / 5 = 6.6,
    // so top 7.
    const std::pair<int, int> drags[] = {{1, 0}, {2, 2}, {4, 7}, {6, 11}, {9, 11}, {-3, 0}};
    for (const auto& [offset, top] : drags) {
        edit.dragThumb(Axis::Vertical, offset);
        EXPECT_EQ(edit.topLine(), top) << "thumb dragged to " << offset;
    }
    edit.dragThumb(Axis::Horizontal, 6);
    EXPECT_EQ(edit.leftColumn(), 11);
    EXPECT_EQ(edit.barGeometry(Axis::Horizontal).thumbStart, 6);
}

TEST(TextEditView, MouseOnTheBarsScrolls) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Both);
    edit.setViewSize(11, 11);
    edit.setText(numberedLines(20) + "\r\n" + std::string(20, 'w'));
    const int top = 5;
    const int left = 7;
    // Events carry screen positions, and the box's own corner is passed beside them. A corner away
    // from 0, 0 shows that it is subtracted.
    const auto mouse = [&](term::MouseAction action, int row, int col) {
        return edit.handleMouse({action, term::MouseButton::Left, top + row, left + col}, top,
                                left);
    };
    using term::MouseAction;
    EXPECT_TRUE(mouse(MouseAction::Press, 9, 10));
    EXPECT_EQ(edit.topLine(), 1) << "down arrow";
    mouse(MouseAction::Release, 9, 10);
    EXPECT_TRUE(mouse(MouseAction::Press, 10, 9));
    EXPECT_EQ(edit.leftColumn(), 1) << "right arrow";
    mouse(MouseAction::Release, 10, 9);
    // Grab the vertical thumb by its middle cell and drag it to the bottom of the track.
    const int thumb = edit.barGeometry(Axis::Vertical).thumbStart;
    EXPECT_TRUE(mouse(MouseAction::Press, thumb + 1, 10));
    // The grabbed cell stays under the pointer: held one cell below its start, the thumb would
    // start at 7, which clamps to 6 and so scrolls to the last top line, 11.
    EXPECT_TRUE(mouse(MouseAction::Move, 8, 10));
    EXPECT_EQ(edit.topLine(), 11);
    EXPECT_TRUE(mouse(MouseAction::Release, 8, 10));
    EXPECT_FALSE(mouse(MouseAction::Move, 2, 10)) << "no drag after release";
    EXPECT_EQ(edit.topLine(), 11);
    EXPECT_FALSE(mouse(MouseAction::Press, 10, 10)) << "the corner cell does nothing";
    EXPECT_EQ(edit.caret(), 0u) << "the bars never move the caret";
}

TEST(TextEditView, AHeldPressRepeatsThePressedArrowOrTrackOnly) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Both);
    edit.setViewSize(11, 11);
    edit.setText(numberedLines(40) + "\r\n" + std::string(20, 'w'));
    const int top = 5;
    const int left = 7;
    using term::MouseAction;
    const auto mouse = [&](MouseAction action, int row, int col) {
        edit.handleMouse({action, term::MouseButton::Left, top + row, left + col}, top, left);
    };
    // Stands for one repeat tick while the button stays down. It takes the pointer's current
    // position, and the result tells whether the press is still repeating.
    const auto held = [&](int row, int col) {
        return edit.handleHeld(top + row, left + col, top, left);
    };
    mouse(MouseAction::Press, 9, 10);
    EXPECT_TRUE(held(9, 10));
    EXPECT_TRUE(held(9, 10));
    // The press itself scrolls one line and each hold one more, so 1 + 2 = 3.
    EXPECT_EQ(edit.topLine(), 3) << "down arrow, pressed and held twice";
    mouse(MouseAction::Release, 9, 10);
    EXPECT_FALSE(held(9, 10)) << "released";

    mouse(MouseAction::Press, 10, 9);
    EXPECT_TRUE(held(10, 9));
    EXPECT_EQ(edit.leftColumn(), 2) << "right arrow";
    // This cell is the vertical bar's down arrow, yet it does not scroll, because a hold belongs
    // to the bar where the press began.
    EXPECT_FALSE(held(9, 10)) << "the pointer left the horizontal bar";
    EXPECT_EQ(edit.topLine(), 3);
    mouse(MouseAction::Release, 9, 10);

    // The track pages towards the pointer until the thumb reaches it, and never back.
    mouse(MouseAction::Press, 5, 10);
    // The press pages from top 3 to 13 and the first hold to 23, which carries the thumb past cell
    // 5. The later holds still return true but scroll nothing; paging back towards the pointer
    // would make the view swing to and fro.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(held(5, 10));
    const auto bar = edit.barGeometry(Axis::Vertical);
    EXPECT_GE(bar.thumbStart + bar.thumbLength, 6) << "the thumb reached the pointer";
    const int stopped = edit.topLine();
    EXPECT_LT(stopped, 31) << "not paged to the end";
    EXPECT_TRUE(held(5, 10));
    EXPECT_EQ(edit.topLine(), stopped);
    mouse(MouseAction::Release, 5, 10);

    // The view has not scrolled since bar was read, so its thumbStart still points at the thumb.
    for (const auto& [row, col, what] : {std::tuple{3, 3, "text"}, {bar.thumbStart, 10, "thumb"}}) {
        mouse(MouseAction::Press, row, col);
        const int before = edit.topLine();
        EXPECT_FALSE(held(row, col)) << what;
        EXPECT_EQ(edit.topLine(), before) << what;
        mouse(MouseAction::Release, row, col);
    }
}

TEST(TextEditView, MouseSelectsText) {
    TextEdit edit(true);
    edit.setViewSize(3, 10);
    edit.setText("one two\r\nthree\r\nfour\r\nfive");
    using term::MouseAction;
    const auto mouse = [&](MouseAction action, int row, int col, std::uint8_t mods = 0,
                           int clicks = 1) {
        edit.handleMouse({action, term::MouseButton::Left, 10 + row, 20 + col, mods, clicks}, 10,
                         20);
        // Returns the text with | at the caret and ^ at the other end of the selection, so each
        // check covers both ends at once.
        return marked(edit);
    };
    EXPECT_EQ(mouse(MouseAction::Press, 0, 5), "one t|wo\nthree\nfour\nfive");
    EXPECT_EQ(mouse(MouseAction::Press, 1, 8), "one two\nthree|\nfour\nfive") << "beyond the end";
    EXPECT_EQ(mouse(MouseAction::Move, 0, 2), "on|e two\nthree^\nfour\nfive");
    EXPECT_EQ(mouse(MouseAction::Release, 0, 2), "on|e two\nthree^\nfour\nfive");
    // The button was released, so this move must leave the selection as it was.
    EXPECT_EQ(mouse(MouseAction::Move, 2, 2), "on|e two\nthree^\nfour\nfive");
    // Shift keeps the old anchor after "three" and moves just the caret, which turns the selection
    // round.
    EXPECT_EQ(mouse(MouseAction::Press, 2, 2, term::mod::Shift), "one two\nthree^\nfo|ur\nfive");
    EXPECT_EQ(mouse(MouseAction::Press, 0, 5, 0, 2), "one ^two|\nthree\nfour\nfive");
    // A double click on the space selects the space alone, not a neighbouring word.
    EXPECT_EQ(mouse(MouseAction::Press, 0, 3, 0, 2), "one^ |two\nthree\nfour\nfive");
    mouse(MouseAction::Release, 0, 3);

    mouse(MouseAction::Press, 1, 0);
    EXPECT_EQ(mouse(MouseAction::Move, 3, 1), "one two\n^three\nfour\nf|ive")
        << "dragging below the view selects on and scrolls";
    EXPECT_EQ(edit.topLine(), 1);
    // A move that reports no button ends the drag even though no release arrived, as when the
    // button goes up elsewhere.
    edit.handleMouse({MouseAction::Move, term::MouseButton::None, 10, 20}, 10, 20);
    // With the top at 1, cell 0, 0 is the start of "three", the anchor itself, so a drag still
    // running would collapse the selection.
    EXPECT_EQ(mouse(MouseAction::Move, 0, 0), "one two\n^three\nfour\nf|ive")
        << "a move with the button up ended the drag";
}

TEST(TextEditView, WheelScrollsAMultiLineBoxOnly) {
    TextEdit edit(true);
    edit.setViewSize(3, 10);
    edit.setText(numberedLines(10));
    EXPECT_TRUE(edit.handleMouse({term::MouseAction::WheelDown}, 0, 0));
    // One wheel step scrolls three lines.
    EXPECT_EQ(edit.topLine(), 3);
    TextEdit single(false);
    // False leaves the event unhandled, so the caller can use it for something else.
    EXPECT_FALSE(single.handleMouse({term::MouseAction::WheelDown}, 0, 0));
}

}  // namespace
