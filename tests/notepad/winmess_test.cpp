// The message pad as the user meets it: its picture, the canned messages, CLEAR, and the
// blanking sequence around the blanker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notepad_desk.h"

namespace {

using namespace std::chrono_literals;
using notepadtest::inkCells;
using notepadtest::Pad;
using notepadtest::windowText;

const engine::Rect PadArea{6, 40, 14, 38};

TEST(Winmess, ShowsItsWindowWithTheTitleInTheComboAndAnIBeam) {
    Pad p;
    p.start();
    EXPECT_EQ(p.t->screenText(PadArea),
              "+=========== Just a Note ============+\n"
              "| Screen Blanker Messages          v |\n"
              "|                                    |\n"
              "| +--------------------------------+ |\n"
              "| |                                | |\n"
              "| +--------------------------------+ |\n"
              "|                                    |\n"
              "| +--------------+  +--------------+ |\n"
              "| |              |  |              | |\n"
              "| |    CLEAR     |  | Screen Blank | |\n"
              "| |              |  |              | |\n"
              "| +--------------+  +--------------+ |\n"
              "|                                    |\n"
              "+====================================+\n");
    // Bright white on blue, the note's field on bright blue.
    EXPECT_EQ(p.t->colours({13, 41, 1, 4}), "1F1F1F1F\n");
    EXPECT_EQ(p.t->colours({10, 50, 1, 4}), "9F9F9F9F\n");
    for (auto [row, col] : {std::pair{12, 58}, std::pair{7, 50}, std::pair{16, 45}}) {
        p.t->moveTo(row, col);
        EXPECT_EQ(p.fe().pointerShape(), 3) << row << "," << col;
    }
    p.t->moveTo(30, 10);
    EXPECT_EQ(p.fe().pointerShape(), 0);
}

TEST(Winmess, OffersTheTwelveMessagesSortedEachWithItsTrailingSpace) {
    Pad p;
    p.start();
    const auto& combo = p.t->get<engine::ComboBox>("Winmess.Messcombo");
    const std::vector<std::string> shown = {
        "Back after lunch ",      "Back in 10 Minutes ", "Back in 30 Minutes ",
        "Back in One Hour ",      "Call me at Home ",    "Call me at Work ",
        "I'll Be Back Tomorrow ", "In a Meeting ",       "On Break ",
        "On Vacation ",           "Out to Lunch ",       "Please Do Not Touch "};
    ASSERT_EQ(combo.listCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(combo.list(i), shown[static_cast<std::size_t>(i)]);
    EXPECT_EQ(combo.text(), "Screen Blanker Messages");
}

TEST(Winmess, PickingAMessageReplacesTheNoteButTypingInTheComboDoesNot) {
    Pad p;
    p.start();
    auto& note = p.t->get<engine::TextBox>("Winmess.Text1");
    p.t->click("Winmess.Text1");
    p.t->type("Gone fishing");
    ASSERT_EQ(note.text(), "Gone fishing");
    p.pickMessage(0);
    EXPECT_EQ(note.text(), "Back after lunch ");
    EXPECT_EQ(p.t->get<engine::ComboBox>("Winmess.Messcombo").text(), "Back after lunch ");
    p.t->click("Winmess.Messcombo");
    p.t->press(term::Key::End);
    p.t->type("soon");
    EXPECT_EQ(p.t->get<engine::ComboBox>("Winmess.Messcombo").text(), "Back after lunch soon");
    EXPECT_EQ(note.text(), "Back after lunch ");
    p.t->click("Winmess.Command1");
    EXPECT_EQ(note.text(), "");
}

// What scrolls for a note: the frame at `step` of the first and of the second pass, and how
// many steps a pass takes (the blanker's text plus 23).
struct NoteCase {
    std::string note;
    int step;
    std::string window;
    int pass;
};

TEST(Winmess, ScreenBlankScrollsTheNotePlusOneSpaceOrTheBannerForAnEmptyNote) {
    const std::vector<NoteCase> cases = {
        {"", 31, "ZEL Desktop, Tinderbo", 51 + 23},  // after the nine blanks
        {"On Break ", 22, "On Break             ", 10 + 23},
        {"On Break ", 29, "k                    ", 10 + 23},
        {" ", 10, std::string(21, ' '), 2 + 23},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("note \"" + k.note + "\"");
        Pad p({0.5});  // the second pass on grid row 12
        p.start();
        p.t->get<engine::TextBox>("Winmess.Text1").setText(k.note);
        p.endAfter(k.pass + k.step);
        p.t->click("Winmess.Command2");
        ASSERT_EQ(p.taken.size(), static_cast<std::size_t>(k.pass + k.step));
        for (int s = 1; s <= k.pass; ++s) {
            for (auto [row, col] : inkCells(p.taken[static_cast<std::size_t>(s - 1)].frame)) {
                ASSERT_EQ(row, notepad::ScreenRowOf(14)) << "step " << s;
                ASSERT_TRUE(col >= 29 && col < 50) << "step " << s;
            }
        }
        const auto& first = p.taken[static_cast<std::size_t>(k.step - 1)].frame;
        EXPECT_EQ(windowText(first, 14), k.window);
        const auto& second = p.taken[static_cast<std::size_t>(k.pass + k.step - 1)].frame;
        EXPECT_EQ(windowText(second, 12), k.window);
        EXPECT_EQ(windowText(second, 14), std::string(21, ' '));
        EXPECT_EQ(p.drawn, 1u);
        for (int r = 0; r < term::ScreenRows; ++r)
            for (int c = 0; c < term::ScreenCols; ++c)
                ASSERT_EQ(first.at(r, c).attr, term::makeAttr(3, 0)) << r << "," << c;
        EXPECT_EQ(p.t->get<engine::TextBox>("Winmess.Text1").text(), k.note);
    }
}

TEST(Winmess, EachPassMovesToTheNextRowOfTheProgramsGenerator) {
    Pad p;  // the pad's own generator
    p.start();
    p.t->get<engine::TextBox>("Winmess.Text1").setText("x");  // "x " scrolls: 25 steps a pass
    p.endAfter(3 * 25 + 2);
    p.t->click("Winmess.Command2");
    notepad::ProgramRandom same;
    std::vector<int> rows = {14};
    for (int pass = 1; pass <= 3; ++pass) rows.push_back(static_cast<int>(same.next() * 23) + 1);
    for (int pass = 0; pass <= 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1) + " on row " +
                     std::to_string(rows[static_cast<std::size_t>(pass)]));
        // The second frame of a pass has the x entering at column 50.
        const auto& frame = p.taken[static_cast<std::size_t>(pass * 25 + 1)].frame;
        EXPECT_EQ(inkCells(frame),
                  (std::vector<std::pair<int, int>>{
                      {notepad::ScreenRowOf(rows[static_cast<std::size_t>(pass)]), 49}}));
    }
}

TEST(Winmess, StepsAreThreeTimerTicksApartAndSleptThrough) {
    Pad p;
    p.start();
    p.endAfter(20);
    p.t->click("Winmess.Command2");
    const auto tick = std::chrono::nanoseconds(std::chrono::seconds(65536)) / 1193182;
    for (std::size_t s = 2; s < p.taken.size(); ++s) {
        const auto gap = p.taken[s].at - p.taken[s - 1].at;
        EXPECT_LE(std::chrono::abs(gap - 3 * tick), 1us) << "step " << s;
    }
}

TEST(Winmess, AKeyAlreadyWaitingEndsTheBlankerAfterTheFirstFrameAndIsConsumed) {
    Pad p;
    p.start();
    p.t->get<engine::TextBox>("Winmess.Text1").setText("Back soon");
    p.endAfter(1000);
    p.fe().push(term::KeyEvent{term::Key::Char, 'z', 0});
    const auto before = p.t->clock().now();
    const int frames = p.fe().frameCount();
    p.t->click("Winmess.Command2");
    EXPECT_TRUE(p.taken.empty());  // the keyboard was never found empty
    EXPECT_EQ(p.fe().pending(), 0u);
    EXPECT_LE(p.t->clock().now() - before, 170ms);  // one step of three ticks at most
    // The cleared screen, the first frame, the desktop again (the click's own frames aside).
    EXPECT_GE(p.fe().frameCount() - frames, 3);
    EXPECT_EQ(p.t->get<engine::TextBox>("Winmess.Text1").text(), "Back soon");
}

TEST(Winmess, AnyKeyEndsTheBlankerExtendedKeysToo) {
    const std::vector<term::KeyEvent> keys = {{term::Key::F1, 0, 0},
                                              {term::Key::F12, 0, term::mod::Shift},
                                              {term::Key::Up, 0, 0},
                                              {term::Key::Escape, 0, 0},
                                              {term::Key::Enter, 0, 0},
                                              {term::Key::Char, 'a', term::mod::Alt},
                                              {term::Key::Char, 3, term::mod::Ctrl}};
    for (const auto& key : keys) {
        SCOPED_TRACE(static_cast<int>(key.key));
        Pad p;
        p.start();
        p.endAfter(5, key);
        p.t->click("Winmess.Command2");
        EXPECT_EQ(p.taken.size(), 5u);
        EXPECT_EQ(p.fe().pending(), 0u);
    }
}

TEST(Winmess, ATerminalThatHasGoneEndsTheBlankerInsteadOfLeavingItScrollingForEver) {
    Pad p;
    p.start();
    p.endAfter(1000, term::KeyEvent{term::Key::Char, 'q', 0}, [&](int step) {
        if (step == 7) p.fe().endInput();
    });
    p.t->click("Winmess.Command2");
    EXPECT_EQ(p.taken.size(), 7u);
    EXPECT_TRUE(p.t->engine().isVisible("Winmess"));
}

TEST(Winmess, TheMouseAndTheTimersWaitWhileTheScreenIsBlank) {
    Pad p;
    int ticks = 0;
    p.t->engine().registerForm(
        {.name = "Ticker",
         .top = 40,
         .left = 0,
         .controls = {engine::row("tmrTick", engine::ControlKind::Timer, "", 0, 0, 0, 0, {},
                                  {.interval = 100})}},
        [&](engine::Form& f) { f.get<engine::Timer>("tmrTick").onTimer([&] { ++ticks; }); });
    p.start();
    p.t->engine().show("Ticker");
    p.t->engine().show("Winmess");
    p.t->get<engine::TextBox>("Winmess.Text1").setText("Back soon");
    int ticksWhileBlank = -1;
    p.endAfter(40, term::KeyEvent{term::Key::Char, 'q', 0}, [&](int step) {
        if (step == 3) {
            // Where "CLEAR" was: a click that must not reach it.
            for (auto a : {term::MouseAction::Press, term::MouseAction::Release})
                p.fe().push(term::MouseEvent{a, term::MouseButton::Left, 16, 48, 0, 1});
            p.fe().push(term::MouseEvent{term::MouseAction::WheelDown, term::MouseButton::None, 20,
                                         20, 0, 1});
        }
        if (step == 40) ticksWhileBlank = ticks;
    });
    p.t->click("Winmess.Command2");
    EXPECT_EQ(p.taken.size(), 40u);
    EXPECT_EQ(ticksWhileBlank, 0);
    EXPECT_EQ(p.t->get<engine::TextBox>("Winmess.Text1").text(), "Back soon");
}

TEST(Winmess, AfterTheBlankerTheDesktopIsBackWithTheSameWindowsAndNote) {
    Pad p;
    p.add({shell::windows::Calculator});
    p.start();
    p.t->engine().show("frmCalc");
    p.t->engine().hide("frmCalc");
    p.t->engine().show("Winmess");
    p.t->click("Winmess.Text1");
    p.t->type("At the dentist");
    p.t->press(term::Key::Tab);
    p.t->press(term::Key::Tab);  // on "Screen Blank"
    const std::string text = p.t->screenText(), colours = p.t->colours({0, 0, 50, 80});
    p.endAfter(60);
    p.t->type(" ");
    ASSERT_EQ(p.taken.size(), 60u);
    EXPECT_EQ(windowText(p.taken[21].frame, 14), "At the dentist       ");
    EXPECT_EQ(p.t->screenText(), text);
    EXPECT_EQ(p.t->colours({0, 0, 50, 80}), colours);
    EXPECT_EQ(p.fe().frame(), p.t->screen());
    EXPECT_FALSE(p.t->engine().isVisible("frmCalc"));
    EXPECT_TRUE(p.t->engine().isVisible("Winmess"));
    EXPECT_EQ(p.t->get<engine::TextBox>("Winmess.Text1").text(), "At the dentist");
}

}  // namespace
