// The keyboard as users of any form toolkit expect it: letters in a list pick items instead
// of pressing buttons, F6 walks the windows, the arrows walk a group of option buttons.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/key_map.h"
#include "support/test_driver.h"

namespace {

using engine::row;
using enum engine::ControlKind;

struct KeyboardDesk : ::testing::Test {
    engine::TestDriver t;
    bool quit = false;
    std::vector<int> chosen;  // the list's double clicks, by the selection they acted on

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
                auto& names = f.get<engine::ListBox>("lstNames");
                names.onDblClick([this, &names] { chosen.push_back(names.listIndex()); });
            });
        for (const char* name : {"Frame", "Quill", "alpha", "Queue", "beta"}) {
            t.engine().registerForm({.name = name, .top = 20, .left = 0, .height = 4, .width = 10});
        }
        t.start("frmList");
        auto& names = t.get<engine::ListBox>("frmList.lstNames");
        for (const char* item : {"Apple", "quince", "Banana", "Quark", "  query"})
            names.addItem(item);
    }
    int selected() { return t.get<engine::ListBox>("frmList.lstNames").listIndex(); }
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
    t.press(term::Key::Down);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(t.screen().at(1, 1).attr, cursor) << "the cursor is not in the focus colour";
    // Without the focus nothing is marked.
    t.press(term::Key::Tab);
    t.get<engine::ListBox>("frmList.lstNames").setListIndex(-1);
    EXPECT_EQ(t.screen().at(1, 1).attr, plain);
}

TEST_F(KeyboardDesk, EnterOnTheCursorRowActsOnItAsADoubleClick) {
    auto& names = t.get<engine::ListBox>("frmList.lstNames");
    for (const char* item : {"Cherry", "Date", "Elder"}) names.addItem(item);
    names.showItem(7);  // scrolled: the cursor is on the first row shown
    ASSERT_EQ(names.topIndex(), 2);
    t.press(term::Key::Enter);
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(selected(), 2);
    t.press(term::Key::Down);
    t.press(term::Key::Enter);
    EXPECT_EQ(chosen, (std::vector<int>{2, 3}));
    // An empty list has no row to act on.
    while (names.listCount() > 0) names.removeItem(0);
    t.press(term::Key::Enter);
    EXPECT_EQ(chosen.size(), 2u);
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

namespace {

// The window the keyboard works in is the one with a double frame; the colours stay.
TEST_F(KeyboardDesk, TheWindowOnTopHasADoubleFrameTheOthersASingleOne) {
    constexpr std::uint8_t Single = 0xDA, Double = 0xC9;  // top-left corners
    t.engine().show("alpha");
    const auto corner = [this](int row) { return t.screen().at(row, 0); };
    EXPECT_EQ(corner(20).ch, Double);
    EXPECT_EQ(corner(0).ch, Single);
    const std::uint8_t inactive = corner(0).attr;
    t.press(term::Key::F6);
    EXPECT_EQ(corner(0).ch, Double);
    EXPECT_EQ(corner(20).ch, Single);
    EXPECT_EQ(corner(0).attr, inactive);
}

// A solid frame stays solid on top and is shaded below another window.
TEST_F(KeyboardDesk, ASolidFrameIsShadedWhileItsWindowIsNotOnTop) {
    constexpr std::uint8_t Solid = 0xDB, Shaded = 0xB1;
    t.engine().registerForm(
        {.name = "frmSolid", .top = 30, .left = 0, .height = 4, .width = 10, .borderStyle = 5});
    t.engine().show("frmSolid");
    const auto frame = [this] {
        return std::pair{t.screen().at(30, 0).ch, t.screen().at(33, 5).ch};
    };
    EXPECT_EQ(frame(), (std::pair{Solid, std::uint8_t{0xDC}}));
    t.press(term::Key::F6);
    EXPECT_EQ(frame(), (std::pair{Shaded, Shaded}));
    t.press(term::Key::F6, term::mod::Shift);
    EXPECT_EQ(frame(), (std::pair{Solid, std::uint8_t{0xDC}}));
}

// A window's own keys, while it is on top, come before its controls' and before the access
// keys of the windows under it.
TEST_F(KeyboardDesk, AWindowsOwnKeysPressItsButtonsAndMoveItsFocus) {
    int saved = 0, quitHere = 0;
    t.engine().registerForm(
        {.name = "frmEdit",
         .top = 25,
         .left = 0,
         .height = 12,
         .width = 40,
         .controls = {row("txtDoc", TextBox, "", 0, 0, 5, 30, {}, {.multiLine = true}),
                      row("txtName", TextBox, "A.TXT", 6, 0, 1, 12, {}, {.tabStop = false}),
                      row("cmdSave", CommandButton, "SAVE", 7, 0, 3, 8, {}, {.tabStop = false}),
                      row("cmdQuit", CommandButton, "QUIT", 7, 10, 3, 8, {}, {.tabStop = false})}},
        [&](engine::Form& f) {
            auto& save = f.get<engine::CommandButton>("cmdSave");
            auto& quitButton = f.get<engine::CommandButton>("cmdQuit");
            save.onClick([&] { ++saved; });
            quitButton.onClick([&] { ++quitHere; });
            f.onKeyPreview(engine::KeyMap()
                               .press(engine::altKey('s'), save)
                               .press(term::Key::F2, save)
                               .press(engine::altKey('Q'), quitButton)
                               .focus(engine::altKey('F'), f.get<engine::TextBox>("txtName")));
        });
    t.engine().show("frmEdit");
    auto& doc = t.get<engine::TextBox>("frmEdit.txtDoc");
    ASSERT_TRUE(doc.hasFocus());
    t.press(term::Key::F2);
    t.alt('S');
    t.alt('s');
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(doc.text(), "") << "a key of the window reached its text";
    t.alt('q');
    EXPECT_EQ(quitHere, 1);
    EXPECT_FALSE(quit) << "Alt+Q went to the window underneath";
    t.alt('f');
    EXPECT_TRUE(t.get<engine::TextBox>("frmEdit.txtName").hasFocus());
    // A disabled button's key does nothing, and reaches nothing else either.
    t.get<engine::CommandButton>("frmEdit.cmdSave").setEnabled(false);
    t.press(term::Key::F2);
    EXPECT_EQ(saved, 3);
    // Under another window its keys are not its own: Alt+Q is the control panel's again.
    t.engine().show("alpha");
    t.press(term::Key::F2);
    EXPECT_EQ(saved, 3);
    t.alt('q');
    EXPECT_TRUE(quit);
    EXPECT_EQ(quitHere, 1);
}

// A window of text boxes shown from the start.
engine::FormDesign textForm(std::vector<engine::ControlDesign> controls) {
    return {.name = "frmText",
            .height = 12,
            .width = 40,
            .visible = true,
            .controls = std::move(controls)};
}

// Tab in a multi-line text box that is its window's only tab stop is stored as text; with
// another stop in the window it moves the focus.
TEST(Keyboard, TabInTheOnlyTabStopIsStoredElseItMovesTheFocus) {
    struct Case {
        const char* name;
        bool multiLine;
        bool otherStop;
        const char* text;
        bool keepsFocus;
    } cases[] = {
        {"multi-line, the only stop", true, false, "\tx", true},
        {"multi-line, another stop", true, true, "", false},
        {"one line, the only stop", false, false, "x", true},
    };
    for (const Case& c : cases) {
        engine::TestDriver t;
        t.engine().registerForm(textForm(
            {row("txtDoc", TextBox, "", 0, 0, 5, 30, {}, {.multiLine = c.multiLine}),
             row("cmdOk", CommandButton, "OK", 6, 0, 3, 8, {}, {.tabStop = c.otherStop})}));
        t.start("frmText");
        t.press(term::Key::Tab);
        t.type("x");
        auto& doc = t.get<engine::TextBox>("frmText.txtDoc");
        EXPECT_EQ(doc.text(), c.text) << c.name;
        EXPECT_EQ(doc.hasFocus(), c.keepsFocus) << c.name;
    }
}

// A one-line text box or a combo box reached from the keyboard holds its text selected, so
// that typing replaces it, as in other form toolkits; a click places the caret where it
// falls, the program's SetFocus leaves the text as it was, and a multi-line box keeps its
// caret.
TEST(Keyboard, TypingInAOneLineBoxReachedByKeyReplacesItsText) {
    using Reach = std::function<void(engine::TestDriver&)>;
    const auto tabs = [](int n, std::uint8_t mods = 0) {
        return [n, mods](engine::TestDriver& t) {
            for (int i = 0; i < n; ++i) t.press(term::Key::Tab, mods);
        };
    };
    const auto focusName = [](engine::TestDriver& t) {
        t.get<engine::TextBox>("frmText.txtName").setFocus();
    };
    struct Case {
        const char* how;
        Reach reach;
        const char* name;     // the one-line box afterwards
        const char* pattern;  // the combo box
        const char* doc;      // the multi-line box
    } cases[] = {
        {"Tab", tabs(1), "NEW", "*.EXE", "old text"},
        {"Shift+Tab three times", tabs(3, term::mod::Shift), "NEW", "*.EXE", "old text"},
        {"Tab to the combo box", tabs(2), "OLD.TXT", "NEW", "old text"},
        {"the window's own key", [](engine::TestDriver& t) { t.alt('f'); }, "NEW", "*.EXE",
         "old text"},
        {"a click on its sixth column", [](engine::TestDriver& t) { t.click("frmText.txtName"); },
         "OLD.TNEWXT", "*.EXE", "old text"},
        {"the program's SetFocus", focusName, "NEWOLD.TXT", "*.EXE", "old text"},
        {"Tab round to the multi-line box",
         [&](engine::TestDriver& t) {
             focusName(t);
             tabs(3)(t);
         },
         "OLD.TXT", "*.EXE", "NEWold text"},
    };
    for (const Case& c : cases) {
        engine::TestDriver t;
        t.engine().registerForm(
            textForm({row("txtDoc", TextBox, "old text", 0, 0, 5, 30, {}, {.multiLine = true}),
                      row("txtName", TextBox, "OLD.TXT", 6, 0, 1, 12),
                      row("cboPat", ComboBox, "*.EXE", 6, 14, 1, 12),
                      row("cmdOk", CommandButton, "OK", 7, 0, 3, 8)}),
            [](engine::Form& f) {
                f.onKeyPreview(
                    engine::KeyMap().focus(engine::altKey('F'), f.get<engine::TextBox>("txtName")));
            });
        t.start("frmText");
        c.reach(t);
        t.type("NEW");
        EXPECT_EQ(t.get<engine::TextBox>("frmText.txtName").text(), c.name) << c.how;
        EXPECT_EQ(t.get<engine::ComboBox>("frmText.cboPat").text(), c.pattern) << c.how;
        EXPECT_EQ(t.get<engine::TextBox>("frmText.txtDoc").text(), c.doc) << c.how;
    }
}

}  // namespace
