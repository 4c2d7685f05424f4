// Message boxes and input boxes, answered from the keyboard and with the mouse.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::TestDriver;
using term::Key;

namespace {

// Builds a key press that carries no character code; the modifiers default to none.
term::InputEvent key(Key k, std::uint8_t mods = 0) {
    return term::KeyEvent{k, 0, mods};
}
// Builds a typed character. The cast is needed because braces refuse the narrowing from char to an
// unsigned byte.
term::InputEvent ch(char c) {
    return term::KeyEvent{Key::Char, static_cast<std::uint8_t>(c), 0};
}

// Where a text stands on the screen (first occurrence), or {-1, -1}.
std::pair<int, int> find(const TestDriver& t, const term::ScreenBuffer& s, std::string_view text) {
    (void)t;
    // Each cell adds exactly one char to the row string, so a string offset is also a screen
    // column. Text that wraps onto a second row is not found.
    for (int r = 0; r < term::ScreenRows; ++r) {
        std::string row;
        for (int c = 0; c < term::ScreenCols; ++c) row += static_cast<char>(s.at(r, c).ch);
        if (auto at = row.find(text); at != std::string::npos) return {r, static_cast<int>(at)};
    }
    return {-1, -1};
}

// Feeds raw input to a box and checks the number msgBox returns. Type 0 has OK (1), type 1 has OK
// and Cancel (1, 2), type 4 has Yes and No (6, 7).
TEST(MessageBoxes, KeyboardAnswers) {
    struct Case {
        std::string name;
        int type;
        std::vector<term::InputEvent> input;
        int expected;
    };
    // Esc gives the declining answer, or OK when that is the sole button. Tab wraps round, so two
    // Tabs on OK/Cancel are back at OK. An empty input list must still end the box, as 2 or 7,
    // rather than leave it waiting.
    const std::vector<Case> cases{
        {"OK: Enter", 0, {key(Key::Enter)}, 1},
        {"OK: Esc", 0, {key(Key::Escape)}, 1},
        {"OK: Space", 0, {ch(' ')}, 1},
        {"OK/Cancel: Enter", 1, {key(Key::Enter)}, 1},
        {"OK/Cancel: Esc", 1, {key(Key::Escape)}, 2},
        {"OK/Cancel: Tab Enter", 1, {key(Key::Tab), key(Key::Enter)}, 2},
        {"OK/Cancel: Tab Tab Enter", 1, {key(Key::Tab), key(Key::Tab), key(Key::Enter)}, 1},
        {"OK/Cancel: Right Enter", 1, {key(Key::Right), key(Key::Enter)}, 2},
        {"Yes/No: Enter", 4, {key(Key::Enter)}, 6},
        {"Yes/No: y", 4, {ch('y')}, 6},
        {"Yes/No: N", 4, {ch('N')}, 7},
        {"Yes/No: Esc", 4, {key(Key::Escape)}, 7},
        {"Yes/No: Shift+Tab Enter", 4, {key(Key::Tab, term::mod::Shift), key(Key::Enter)}, 7},
        {"Yes/No: ignores other letters", 4, {ch('q'), ch('o'), key(Key::Enter)}, 6},
        {"Yes/No: end of input declines", 4, {}, 7},
        {"OK/Cancel: end of input declines", 1, {}, 2},
    };
    for (const auto& c : cases) {
        TestDriver t;
        // Input is queued first because msgBox does not return until the box has been answered.
        t.inputForNextBox(c.input);
        EXPECT_EQ(t.engine().msgBox("Are you sure?", c.type, "System Message"), c.expected)
            << c.name;
        ASSERT_EQ(t.boxes().size(), 1u) << c.name;
        EXPECT_EQ(t.boxes()[0].type, c.type) << c.name;
    }
}

TEST(MessageBoxes, MouseAnswersOnReleaseOverAButton) {
    for (auto [type, button, expected] :
         {std::tuple{1, "Cancel", 2}, {1, "OK", 1}, {4, "No", 7}, {4, "Yes", 6}, {0, "OK", 1}}) {
        TestDriver t;
        // The result is ignored; this call is made to leave its screen in screenAtLastBox. The
        // second call must use the same text, type and title, or the button could stand elsewhere.
        t.engine().msgBox("Make Sure Printer is Ready", type, "Message");  // learn the layout
        // The search takes the first match from the top, so the message and title must not contain
        // a button caption.
        auto [r, c] = find(t, t.screenAtLastBox(), button);
        ASSERT_GE(r, 0) << button;
        t.inputForNextBox(
            {term::MouseEvent{term::MouseAction::Press, term::MouseButton::Left, r, c, 0, 1},
             term::MouseEvent{term::MouseAction::Release, term::MouseButton::Left, r, c, 0, 1}});
        EXPECT_EQ(t.engine().msgBox("Make Sure Printer is Ready", type, "Message"), expected)
            << button;
    }
}

TEST(MessageBoxes, BoxIsDrawnOverEverythingAndTheScreenComesBackAfter) {
    TestDriver t;
    t.engine().registerForm(demo::plainForm("Alpha", 20, 20, 10, 40));
    t.engine().show("Alpha");
    // A copy, since auto drops a reference; the last check compares it with the screen after the
    // box has closed.
    auto before = t.screen();
    t.answerNextBox(engine::box::AnswerYes);
    EXPECT_EQ(t.engine().msgBox("Are you sure you want to REBOOT?", 4, "System Message"), 6);
    const auto& atBox = t.screenAtLastBox();
    EXPECT_NE(find(t, atBox, "Are you sure you want to REBOOT?").first, -1);
    EXPECT_NE(find(t, atBox, " System Message ").first, -1);
    EXPECT_NE(find(t, atBox, "Yes").first, -1);
    EXPECT_EQ(t.screen(), before);
}

TEST(MessageBoxes, TimersWaitWhileABoxIsOpen) {
    TestDriver t;
    auto d = demo::panelDesign();
    // The timer is the last control in panelDesign, and its interval of 0 would never fire.
    d.controls.back().interval = 100;
    int ticks = 0;
    t.engine().registerForm(d, [&](engine::Form& f) {
        f.get<engine::Timer>("tmrTick").onTimer([&] { ++ticks; });
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            // One second passes inside the handler, ten intervals of 100 ms, so the timer is long
            // overdue when the box opens and still must not tick.
            t.clock().sleepUntil(t.clock().now() + std::chrono::seconds(1));
            t.engine().msgBox("wait", 0, "Message");
            EXPECT_EQ(ticks, 0);
        });
    });
    t.start("Panel");
    // Queued before the click, because the click runs the handler that opens the box.
    t.answerNextBox(1);
    t.click("Panel.cmdGo");
    t.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(ticks, 1);  // one late tick, not a burst
}

// Cancelling and confirming an empty field both return an empty string, so a caller cannot tell
// them apart. The default is not returned in either case.
TEST(InputBoxes, AnswersAndCancels) {
    struct Case {
        std::string name;
        // No value means the box is cancelled, while an empty string is an entry with nothing in
        // it.
        std::optional<std::string> typed;
        std::string def;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"typed", "NEWDIR", "", "NEWDIR"},
        {"replaces the default", "B.TXT", "A.TXT", "B.TXT"},
        {"cancelled", std::nullopt, "A.TXT", ""},
        {"empty entry", "", "A.TXT", ""},
    };
    for (const auto& c : cases) {
        TestDriver t;
        t.answerNextInput(c.typed);
        EXPECT_EQ(t.engine().inputBox("Enter new name", "System Message", c.def), c.expected)
            << c.name;
        ASSERT_EQ(t.boxes().size(), 1u);
        EXPECT_EQ(t.boxes()[0].kind, engine::ModalBox::Kind::Input);
        EXPECT_EQ(t.boxes()[0].defaultText, c.def);
    }
}

TEST(InputBoxes, EnterKeepsTheDefaultAndTheButtonsWorkByKeyAndMouse) {
    TestDriver t;
    t.inputForNextBox({key(Key::Enter)});
    EXPECT_EQ(t.engine().inputBox("Name", "Title", "KEEP.ME"), "KEEP.ME");
    // The focus starts in the text field, then goes to OK and to Cancel. Two Tabs and Enter
    // therefore cancel, and the single Tab further down confirms.
    t.inputForNextBox({key(Key::Tab), key(Key::Tab), key(Key::Enter)});
    EXPECT_EQ(t.engine().inputBox("Name", "Title", "KEEP.ME"), "");
    // End puts the cursor behind the default text, so the 2 is appended and gives KEEP.ME2.
    t.inputForNextBox({key(Key::End), ch('2'), key(Key::Tab), key(Key::Enter)});
    EXPECT_EQ(t.engine().inputBox("Name", "Title", "KEEP.ME"), "KEEP.ME2");
    // Uses the layout of the box just closed, which has the same prompt, title and default as the
    // one clicked next.
    auto [r, c] = find(t, t.screenAtLastBox(), "Cancel");
    ASSERT_GE(r, 0);
    t.inputForNextBox(
        {term::MouseEvent{term::MouseAction::Press, term::MouseButton::Left, r, c, 0, 1},
         term::MouseEvent{term::MouseAction::Release, term::MouseButton::Left, r, c, 0, 1}});
    EXPECT_EQ(t.engine().inputBox("Name", "Title", "KEEP.ME"), "");
}

TEST(InputBoxes, GivenPositionPlacesTheBoxTopLeft) {
    TestDriver t;
    // The position is given as column 10, then row 5, the reverse of at(row, column) below.
    t.engine().inputBox("Dial which number?", "Auto Dialer", "", 10, 5);
    auto [r, c] = find(t, t.screenAtLastBox(), " Auto Dialer ");
    // The title stands in the box's top border, so its row is the row of the box.
    EXPECT_EQ(r, 5);
    EXPECT_EQ(t.screenAtLastBox().at(5, 10).ch, 0xC9);
    (void)c;
}

}  // namespace
