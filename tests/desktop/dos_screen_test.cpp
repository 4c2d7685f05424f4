// A DOS program's screen and keys through one of our front ends.

#include "desktop/dos_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "term/headless_frontend.h"

namespace {

using term::Key;
namespace mod = term::mod;

TEST(DosScreen, KeysBecomeTheWordsAPcKeyboardPutsInTheBuffer) {
    struct Case {
        term::KeyEvent key;
        std::uint16_t word;
    } cases[] = {
        {{Key::Char, 'a', 0}, 0x1E61},          {{Key::Char, 'A', mod::Shift}, 0x1E41},
        {{Key::Char, '1', 0}, 0x0231},          {{Key::Char, ' ', 0}, 0x3920},
        {{Key::Char, 3, mod::Ctrl}, 0x2E03},    {{Key::Char, 'x', mod::Alt}, 0x2D00},
        {{Key::Enter, 0, 0}, 0x1C0D},           {{Key::Escape, 0, 0}, 0x011B},
        {{Key::Backspace, 0, 0}, 0x0E08},       {{Key::Tab, 0, 0}, 0x0F09},
        {{Key::Tab, 0, mod::Shift}, 0x0F00},    {{Key::F1, 0, 0}, 0x3B00},
        {{Key::F10, 0, mod::Shift}, 0x5D00},    {{Key::Up, 0, 0}, 0x4800},
        {{Key::Left, 0, mod::Ctrl}, 0x7300},    {{Key::Delete, 0, 0}, 0x5300},
        {{Key::PageDown, 0, mod::Alt}, 0xA100},
    };
    for (const Case& c : cases) {
        auto got = desktop::biosKeyOf(c.key);
        ASSERT_TRUE(got.has_value()) << "key " << int(c.key.key) << " char " << int(c.key.ch);
        EXPECT_EQ(*got, c.word) << "key " << int(c.key.key) << " char " << int(c.key.ch);
    }
}

TEST(DosScreen, A25RowScreenSitsInTheMiddleWithItsCursorReversed) {
    term::HeadlessFrontEnd fe;
    desktop::FrontEndDosScreen screen(fe);
    std::vector<std::uint16_t> cells(80 * 25, 0x0720);
    const char text[] = "HI";
    for (int i = 0; i < 2; ++i) cells[static_cast<std::size_t>(i)] = 0x1E00 | text[i];
    screen.show({.columns = 80, .rows = 25, .cells = cells, .cursorRow = 0, .cursorColumn = 2});
    const int top = desktop::FrontEndDosScreen::topRowFor(25);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(fe.rowText(top, 0, 3), "HI ");
    EXPECT_EQ(fe.frame().at(top, 0).attr, 0x1E);
    EXPECT_EQ(fe.frame().at(top, 2).attr, 0x70) << "the cursor cell is drawn reversed";
    EXPECT_EQ(fe.rowText(top - 1), std::string(80, ' '));

    // The mouse comes back in the program's own rows.
    fe.push(term::MouseEvent{term::MouseAction::Press, term::MouseButton::Left, top + 3, 7});
    auto event = screen.poll(std::chrono::milliseconds(0));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, pc::DosTerminalEvent::Kind::Mouse);
    EXPECT_EQ(event->row, 3);
    EXPECT_EQ(event->column, 7);
    EXPECT_EQ(event->buttons, 1);

    fe.endInput();
    event = screen.poll(std::chrono::milliseconds(0));
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, pc::DosTerminalEvent::Kind::Closed);
}

}  // namespace
