#include <gtest/gtest.h>

#include "marked_text.h"

namespace {

using engine::CellPos;
using engine::ScrollBars;
using engine::TextEdit;

// Renders a region of the screen: bar glyphs as ASCII, and attributes as letters.
std::vector<std::string> picture(const term::ScreenBuffer& screen, int top, int left, int rows,
                                 int cols) {
    std::vector<std::string> out;
    for (int r = top; r < top + rows; ++r) {
        std::string row;
        for (int c = left; c < left + cols; ++c) {
            const std::uint8_t ch = screen.at(r, c).ch;
            switch (ch) {
                case engine::bar_glyph::Up:
                    row += '^';
                    break;
                case engine::bar_glyph::Down:
                    row += 'v';
                    break;
                case engine::bar_glyph::Left:
                    row += '<';
                    break;
                case engine::bar_glyph::Right:
                    row += '>';
                    break;
                case engine::bar_glyph::Track:
                    row += ':';
                    break;
                case engine::bar_glyph::Thumb:
                    row += '#';
                    break;
                default:
                    row += static_cast<char>(ch);
            }
        }
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> attributes(const term::ScreenBuffer& screen, int top, int left, int rows,
                                    int cols) {
    std::vector<std::string> out;
    for (int r = top; r < top + rows; ++r) {
        std::string row;
        for (int c = left; c < left + cols; ++c) {
            const std::uint8_t attr = screen.at(r, c).attr;
            row += attr == 0x70 ? 's' : attr == 0x1F ? 'b' : attr == 0x07 ? 'n' : '?';
        }
        out.push_back(row);
    }
    return out;
}

TEST(TextEditDraw, DrawsTheVisibleTextSelectionAndBars) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Both);
    edit.setViewSize(5, 10);
    edit.setText("alpha beta gamma\r\nline two\r\nthree\r\n4\r\n5\r\n6\r\n7\r\n8");
    edit.setSelection(6, 16);  // "beta gamma", the line break and "line"
    term::ScreenBuffer screen;
    screen.fill({'.', 0x07});
    const engine::TextEditColors colors{0x07, engine::reverseAttr(0x07), 0x1F};
    edit.draw(screen, 2, 3, colors);
    EXPECT_EQ(picture(screen, 1, 2, 7, 12), (std::vector<std::string>{
                                                "............",
                                                ".alpha bet^.",
                                                ".line two #.",
                                                ".three    :.",
                                                ".4        v.",
                                                ".<###::::> .",
                                                "............",
                                            }));
    EXPECT_EQ(attributes(screen, 2, 3, 5, 10), (std::vector<std::string>{
                                                   "nnnnnnsssb",
                                                   "ssssnnnnnb",
                                                   "nnnnnnnnnb",
                                                   "nnnnnnnnnb",
                                                   "bbbbbbbbbb",
                                               }));
    edit.scrollTo(0, 6);
    edit.draw(screen, 2, 3, colors, {.showSelection = true, .drawBars = false});
    EXPECT_EQ(picture(screen, 2, 3, 5, 10), (std::vector<std::string>{
                                                "beta gamm^",
                                                "wo       #",
                                                "         :",
                                                "         v",
                                                "<###::::> ",
                                            }))
        << "without bars the text area keeps its size and the bar cells stay as they were";
    EXPECT_EQ(attributes(screen, 2, 3, 2, 9), (std::vector<std::string>{"sssssssss", "nnnnnnnnn"}));
    edit.scrollTo(0, 0);
    edit.draw(screen, 2, 3, colors, {.showSelection = false});
    EXPECT_EQ(attributes(screen, 2, 3, 1, 9), (std::vector<std::string>{"nnnnnnnnn"}));
}

TEST(TextEditDraw, SelectedLineBreakShowsAsOneSelectedCell) {
    TextEdit edit(true);
    edit.setViewSize(2, 6);
    edit.setText("ab\r\ncd");
    edit.setSelection(1, 4);
    term::ScreenBuffer screen;
    edit.draw(screen, 0, 0, {0x07, 0x70, 0x07});
    EXPECT_EQ(picture(screen, 0, 0, 2, 6), (std::vector<std::string>{"ab    ", "cd    "}));
    EXPECT_EQ(attributes(screen, 0, 0, 2, 6), (std::vector<std::string>{"nssnnn", "snnnnn"}));
}

TEST(TextEditDraw, BytesShowAsTheirOwnGlyphs) {
    TextEdit edit(false);
    edit.setViewSize(1, 8);
    edit.setText(std::string("a\tb\rc\nd\x01\xB0", 9));
    term::ScreenBuffer screen;
    edit.draw(screen, 0, 0, {});
    std::string row;
    for (int c = 0; c < 8; ++c) row += static_cast<char>(screen.at(0, c).ch);
    EXPECT_EQ(row, std::string("a\tb\rc\nd\x01", 8));
    EXPECT_EQ(edit.caretCell(), (CellPos{0, 0}));
}

// In a multi-line box a tab reaches to the next multiple of eight cells; the caret, a click
// and Up or Down count cells, so a click on a tab's blanks lands on the tab itself.
TEST(TextEditDraw, TabsInAMultiLineBoxReachToTheNextTabStop) {
    TextEdit edit(true);
    edit.setViewSize(3, 20);
    edit.setText("\tx\r\nabc\tyz\tw\r\nabcdefgh\tend");
    edit.setSelection(1, 6);  // x, the line break, abc
    term::ScreenBuffer screen;
    edit.draw(screen, 0, 0, {0x07, 0x70, 0x07});
    EXPECT_EQ(picture(screen, 0, 0, 3, 20),
              (std::vector<std::string>{"        x           ", "abc     yz      w   ",
                                        "abcdefgh        end "}));
    EXPECT_EQ(attributes(screen, 0, 0, 3, 20),
              (std::vector<std::string>{"nnnnnnnnssnnnnnnnnnn", "sssnnnnnnnnnnnnnnnnn",
                                        "nnnnnnnnnnnnnnnnnnnn"}));
    EXPECT_EQ(edit.widestLine(), 19);
    edit.setSelection(11, 0);  // after the second tab of line 1
    EXPECT_EQ(edit.caretCell(), (CellPos{1, 16}));
    edit.handleMouse({term::MouseAction::Press, term::MouseButton::Left, 0, 5}, 0, 0);
    EXPECT_EQ(edit.caret(), 0u) << "a click on the blanks of a leading tab";
    edit.handleMouse({term::MouseAction::Release, term::MouseButton::Left, 0, 5}, 0, 0);
    edit.handleMouse({term::MouseAction::Press, term::MouseButton::Left, 0, 8}, 0, 0);
    EXPECT_EQ(edit.caret(), 1u) << "the first cell after the tab";
    edit.handleMouse({term::MouseAction::Release, term::MouseButton::Left, 0, 8}, 0, 0);
    textedit_test::TestClipboard clipboard;
    edit.handleKey({term::Key::Down}, clipboard);
    EXPECT_EQ(edit.caret(), 8u) << "cell 8 of the next line is the first after its tab";
    edit.handleKey({term::Key::Down}, clipboard);
    EXPECT_EQ(edit.caretCell(), (CellPos{2, 8}));
}

TEST(TextEditDraw, DrawingNearTheScreenEdgeStaysInsideTheBuffer) {
    TextEdit edit(true);
    edit.setScrollBars(ScrollBars::Both);
    edit.setViewSize(5, 10);
    edit.setText("edge");
    term::ScreenBuffer screen;
    edit.draw(screen, term::ScreenRows - 2, term::ScreenCols - 3, {});
    EXPECT_EQ(screen.at(term::ScreenRows - 2, term::ScreenCols - 3).ch, 'e');
    EXPECT_EQ(screen.at(term::ScreenRows - 2, term::ScreenCols - 1).ch, 'g');

    edit.setText("line0\r\nline1");
    edit.setSelection(9, 2);  // "ne" of the second line, which the top left cell shows
    edit.draw(screen, -1, -2, {0x07, 0x70, 0x07});
    EXPECT_EQ(screen.at(0, 0), (term::Cell{'n', 0x70}));
    EXPECT_EQ(screen.at(0, 1), (term::Cell{'e', 0x70}));
    EXPECT_EQ(screen.at(0, 2), (term::Cell{'1', 0x07}));
    EXPECT_EQ(screen.at(0, 3), (term::Cell{' ', 0x07}));
    EXPECT_EQ(screen.at(0, 7).ch, engine::bar_glyph::Thumb);
}

}  // namespace
