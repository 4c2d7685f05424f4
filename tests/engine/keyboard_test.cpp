// The keyboard as users of any form toolkit expect it: letters in a list pick items instead
// of pressing buttons, F6 walks the windows, the arrows walk a group of option buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/test_driver.h"

namespace {

using engine::row;
using enum engine::ControlKind;

// Plays key presses and checks which item, button or window each one reaches. The fixture shows a
// main form with a list, a button whose access key is Q and three option buttons, and registers
// five small forms without showing them. After SetUp the list holds five items and has the focus,
// with nothing selected. Tests read the outcome from the list index, the quit flag, the z-order,
// the focus or the cell colours.
struct KeyboardDesk : ::testing::Test {
    engine::TestDriver t;
    bool quit = false;

    void SetUp() override {
        t.engine().registerForm(
            {.name = "frmList",
             .top = 0,
             .left = 0,
             .height = 12,
             .width = 30,
             .visible = true,
             .controls = {row("lstNames", ListBox, "", 0, 0, 6, 20),
                          row("cmdQuit", CommandButton, "&Quit", 7, 0, 3, 10),
                          row("optA", OptionButton, "A", 6, 12, 1, 5, {}, {.value = 1}),
                          row("optB", OptionButton, "B", 7, 12, 1, 5),
                          row("optC", OptionButton, "C", 8, 12, 1, 5)}},
            [this](engine::Form& f) {
                f.get<engine::CommandButton>("cmdQuit").onClick([this] { quit = true; });
            });
        // Frame, Quill and Queue stay hidden in these tests, so the window walk also shows that
        // forms not on the desktop are passed over.
        for (const char* name : {"Frame", "Quill", "alpha", "Queue", "beta"}) {
            t.engine().registerForm({.name = name, .top = 20, .left = 0, .height = 4, .width = 10});
        }
        t.start("frmList");
        auto& names = t.get<engine::ListBox>("frmList.lstNames");
        for (const char* item : {"Apple", "quince", "Banana", "Quark", "  query"})
            names.addItem(item);
    }
    int selected() { return t.get<engine::ListBox>("frmList.lstNames").listIndex(); }
    // Names run from the bottom of the z-order up, so the last one is the active window.
    std::vector<std::string> windows() {
        std::vector<std::string> names;
        for (const engine::Form* f : t.engine().zOrder()) names.push_back(f->name());
        return names;
    }
};

TEST_F(KeyboardDesk, LettersInAListPickTheNextItemStartingWithThemAndPressNoButton) {
    t.clickItem("frmList.lstNames", 0);  // the focus, on "Apple"
    ASSERT_EQ(selected(), 0);
    // The items are Apple 0, quince 1, Banana 2, Quark 3 and "  query" 4. The search starts after
    // the current item, ignores case and leading spaces and wraps at the end, so the q keys go 0,
    // 1, 3, 4 and back to 1. Nothing starts with z, so the selection stays on 2.
    struct Step {
        const char* typed;
        int selected;
    } steps[] = {{"q", 1}, {"Q", 3}, {"q", 4}, {"q", 1}, {"b", 2}, {"z", 2}, {"a", 0}};
    for (const Step& s : steps) {
        t.type(s.typed);
        EXPECT_EQ(selected(), s.selected) << "after typing " << s.typed;
    }
    EXPECT_FALSE(quit);
    // On a button a plain letter is still its access key.
    t.press(term::Key::Tab);
    t.type("q");
    EXPECT_TRUE(quit);
}

TEST_F(KeyboardDesk, F6AndCtrlTabWalkTheVisibleWindowsShiftF6WalksBack) {
    for (const char* name : {"alpha", "beta"}) t.engine().show(name);
    ASSERT_EQ(windows(), (std::vector<std::string>{"frmList", "alpha", "beta"}));
    // F6 lifts the bottom window to the top, which turns the list round by one place. Shift+F6
    // does the reverse and sends the top window to the bottom.
    t.press(term::Key::F6);
    EXPECT_EQ(windows(), (std::vector<std::string>{"alpha", "beta", "frmList"}));
    t.press(term::Key::Tab, term::mod::Ctrl);
    EXPECT_EQ(windows(), (std::vector<std::string>{"beta", "frmList", "alpha"}));
    t.press(term::Key::F6, term::mod::Shift);
    EXPECT_EQ(windows(), (std::vector<std::string>{"alpha", "beta", "frmList"}));
}

TEST_F(KeyboardDesk, ArrowsMoveTheChoiceRoundTheOptionButtons) {
    // Gives the group the focus, so that the arrows reach it.
    t.click("frmList.optA");
    auto value = [this](const char* name) {
        return t.get<engine::OptionButton>(std::string("frmList.") + name).value();
    };
    t.press(term::Key::Down);
    EXPECT_TRUE(value("optB"));
    EXPECT_FALSE(value("optA"));
    t.press(term::Key::Right);
    EXPECT_TRUE(value("optC"));
    // C is the last button, so Down wraps to A, and the Up that follows wraps back to C.
    t.press(term::Key::Down);
    EXPECT_TRUE(value("optA"));
    t.press(term::Key::Up);
    EXPECT_TRUE(value("optC"));
    // The focus moves along with the choice.
    EXPECT_TRUE(t.get<engine::OptionButton>("frmList.optC").hasFocus());
}

}  // namespace

namespace {

TEST_F(KeyboardDesk, AFocusedListWithNothingSelectedShowsItsCursorOnItsFirstRow) {
    ASSERT_EQ(selected(), -1);
    ASSERT_TRUE(t.get<engine::ListBox>("frmList.lstNames").hasFocus());
    // The list's rows start at screen row 1, column 1 (inside the border).
    const std::uint8_t cursor = t.screen().at(1, 1).attr, plain = t.screen().at(2, 1).attr;
    EXPECT_NE(cursor, plain) << "the focused list shows no cursor row";
    // The cursor row was only a mark with index -1, so the first Down selects item 0 and does not
    // skip to 1.
    t.press(term::Key::Down);
    EXPECT_EQ(selected(), 0);
    EXPECT_NE(t.screen().at(1, 1).attr, plain);
    // Without the focus nothing is marked.
    t.press(term::Key::Tab);
    // Back to no selection, so that the row could be marked only by the focus, which Tab has just
    // moved away.
    t.get<engine::ListBox>("frmList.lstNames").setListIndex(-1);
    EXPECT_EQ(t.screen().at(1, 1).attr, plain);
}

}  // namespace

namespace {

TEST_F(KeyboardDesk, AltAndALetterReachTheWindowThatHasItWhateverWindowIsOnTop) {
    t.engine().show("alpha");
    ASSERT_EQ(t.engine().activeForm()->name(), "alpha");
    // alpha has no controls, so the key goes on to the other visible window, presses its button
    // and brings that window to the top.
    t.alt('q');
    EXPECT_TRUE(quit);
    EXPECT_EQ(t.engine().activeForm()->name(), "frmList");
}

}  // namespace
