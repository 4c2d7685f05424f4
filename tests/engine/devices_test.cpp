// The loop's waiting, the printer, running a command, hiding all windows and the clipboard.

#include <gtest/gtest.h>

#include "demo_forms.h"
#include "engine/text_edit.h"
#include "term/headless_frontend.h"

using engine::TestDriver;

namespace {

// A cast to a reference throws std::bad_cast if the driver runs on another front end, so a wrong
// setup fails at once instead of handing out a null pointer.
term::HeadlessFrontEnd& headless(TestDriver& t) {
    return dynamic_cast<term::HeadlessFrontEnd&>(t.engine().frontEnd());
}

// The idle hook takes the place of the blocking wait and records the timeout the loop asks for.
// With an interval of 250 ms and 100 ms already gone, the loop asks for 150 ms, the hook moves the
// clock to the due time, and the same step runs the tick and returns true.
TEST(EventLoop, WaitsWithoutTimeoutWhenNoTimerRunsAndUntilTheNextTickWhenOneDoes) {
    TestDriver t;
    auto design = demo::panelDesign();
    int ticks = 0;
    t.engine().registerForm(design, [&](engine::Form& f) {
        f.get<engine::Timer>("tmrTick").onTimer([&] { ++ticks; });
    });
    t.start("Panel");
    std::vector<std::optional<std::chrono::nanoseconds>> waits;
    headless(t).setIdleHook([&](std::optional<std::chrono::nanoseconds> timeout) {
        waits.push_back(timeout);
        // Only a wait with a timeout moves the clock. An endless wait returns here at once with no
        // input, which lets step() come back with false.
        if (timeout) t.clock().sleepUntil(t.clock().now() + *timeout);
    });
    EXPECT_FALSE(t.engine().step());  // no timer, no input: the wait had no timeout
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_FALSE(waits[0].has_value());

    t.get<engine::Timer>("Panel.tmrTick").setInterval(250);
    t.clock().sleepUntil(t.clock().now() + std::chrono::milliseconds(100));
    EXPECT_TRUE(t.engine().step());
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[1], std::chrono::nanoseconds(std::chrono::milliseconds(150)));
    EXPECT_EQ(ticks, 1);
}

// A box waits for the user, but time does not: the clock's tick goes on under it, and a
// notice a timer gives meanwhile (an alarm) waits until the handler that opened the box ends.
TEST(EventLoop, TimersRunUnderAModalBoxAndTheirNoticesWaitBehindIt) {
    using namespace std::chrono_literals;
    // The timer ticks every second while the question is open. Tick 2 asks for the alarm box,
    // which must not cover the question. The hook answers a question only once 5 s have passed,
    // hence "answered at tick 5". The second question opens with those 5 s already gone, so it is
    // answered at once, and the alarm follows when the click handler has ended.
    TestDriver t;
    int ticks = 0;
    std::vector<std::string> seen;  // boxes in the order they were answered, and the ticks
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.get<engine::Timer>("tmrTick").onTimer([&] {
            // Equality rather than a threshold gives one alarm, however many ticks follow.
            if (++ticks == 2) t.engine().msgBox("Alarm!", engine::box::Ok, "Alarm");
        });
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            t.engine().msgBox("Are you sure?", engine::box::YesNo, "Question");
            seen.push_back("answered at tick " + std::to_string(ticks));
            t.engine().msgBox("And now?", engine::box::OkCancel, "Question");
        });
    });
    t.start("Panel");
    t.get<engine::Timer>("Panel.tmrTick").setInterval(1000);
    const auto opened = t.clock().now();
    headless(t).setIdleHook([&](std::optional<std::chrono::nanoseconds> timeout) {
        auto box = t.engine().openBox();
        // An alarm is answered as soon as it is seen. If it opened over a question, its text would
        // come first in seen and the comparison at the end would fail.
        if (box && (box->title == "Alarm" || t.clock().now() - opened >= 5s)) {
            seen.push_back(box->text);
            headless(t).push(term::KeyEvent{term::Key::Enter, 0, 0});
        } else if (timeout) {
            t.clock().sleepUntil(t.clock().now() + *timeout);
        }
    });
    // The click returns after both questions and the delayed alarm are answered, so seen is
    // complete here.
    t.click("Panel.cmdGo");
    EXPECT_EQ(seen, (std::vector<std::string>{"Are you sure?", "answered at tick 5", "And now?",
                                              "Alarm!"}));
}

// Alt with the letter marked by & in a caption presses that button, so Alt+S runs cmdStop's
// handler. Its endProgram() must stop the loop before Alt+G is taken, which leaves one event
// queued, and run() unloads the form on the way out.
TEST(EventLoop, RunDispatchesQueuedInputUntilEndProgram) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.get<engine::CommandButton>("cmdStop").onClick([&] { t.engine().endProgram(); });
    });
    auto& fe = headless(t);
    fe.push(term::KeyEvent{term::Key::Char, 's', term::mod::Alt});
    fe.push(term::KeyEvent{term::Key::Char, 'g', term::mod::Alt});
    t.engine().run("Panel");
    EXPECT_TRUE(t.engine().ended());
    EXPECT_EQ(fe.pending(), 1u);  // nothing is taken after the end
    EXPECT_FALSE(t.engine().isLoaded("Panel"));
}

// A running timer always gives the loop a next tick to wait for, so the end of input has to end
// run() by itself. The Tab queued before endInput() is still consumed. No tick is counted, because
// the test never moves the clock.
TEST(EventLoop, RunEndsWhenTheInputHasEndedEvenWithATimerRunning) {
    TestDriver t;
    int ticks = 0;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        auto& timer = f.get<engine::Timer>("tmrTick");
        timer.onTimer([&] { ++ticks; });
        timer.setInterval(1000);
    });
    auto& fe = headless(t);
    fe.push(term::KeyEvent{term::Key::Tab, 0, 0});
    fe.endInput();
    t.engine().run("Panel");
    EXPECT_FALSE(t.engine().ended());  // not an end of the program: the input is gone
    EXPECT_EQ(fe.pending(), 0u);
    EXPECT_EQ(ticks, 0);
}

// Keeps the printed lines in memory. With jammed set, print() throws a DOS write fault before
// anything is stored.
struct PaperPrinter : engine::Printer {
    std::vector<std::string> lines;
    bool jammed = false;
    void print(std::string line) override {
        if (jammed) throw engine::EngineError(pc::DosError::WriteFault);
        lines.push_back(std::move(line));
    }
};

TEST(Devices, PrintGoesToThePrinterAndItsFailureIsTrappable) {
    // The driver gets only a pointer, so the printer is declared first and outlives it.
    PaperPrinter printer;
    TestDriver t(engine::Devices{.printer = &printer});
    t.engine().printLine("first line");
    // An empty line is output too and must arrive as an entry of its own.
    t.engine().printLine("");
    EXPECT_EQ(printer.lines, (std::vector<std::string>{"first line", ""}));
    printer.jammed = true;
    EXPECT_THROW(t.engine().printLine("lost"), engine::EngineError);
}

// Notes each command line and whether the front end had let go of the terminal while the command
// ran. It also switches insert mode off, so that the caller has something to restore.
struct RecordingInterpreter : engine::CommandRunner {
    TestDriver* t = nullptr;
    std::vector<std::string> lines;
    bool releasedDuringRun = false;
    void run(std::string_view line) override {
        lines.emplace_back(line);
        releasedDuringRun =
            dynamic_cast<term::HeadlessFrontEnd&>(t->engine().frontEnd()).released();
        t->engine().setInsertMode(false);  // whatever the command does to the keyboard
    }
};

TEST(Devices, RunCommandHandsTheTerminalOverKeepsInsertStateAndRedraws) {
    RecordingInterpreter shell;
    TestDriver t(engine::Devices{.commands = &shell});
    // The driver's constructor already needs the interpreter, so the back pointer can be set only
    // now. run() dereferences it, so this has to come before runCommand().
    shell.t = &t;
    t.engine().registerForm(demo::panelDesign());
    t.start("Panel");
    auto before = t.screen();
    int frames = headless(t).frameCount();
    ASSERT_TRUE(t.engine().insertMode());
    t.engine().runCommand("PKUNZIP A.ZIP C:\\OUT\\");
    EXPECT_EQ(shell.lines, (std::vector<std::string>{"PKUNZIP A.ZIP C:\\OUT\\"}));
    EXPECT_TRUE(shell.releasedDuringRun);
    EXPECT_FALSE(headless(t).released());
    EXPECT_TRUE(t.engine().insertMode());
    // Equal content alone would not prove a redraw, so the frame count must have grown as well.
    EXPECT_GT(headless(t).frameCount(), frames);
    EXPECT_EQ(headless(t).frame(), before);
}

TEST(Devices, HideAllGivesTheBareScreenAndShowAllBringsEverythingBack) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign());
    t.start("Panel");
    auto before = t.screen();
    t.engine().hideAllWindows();
    auto& bare = t.engine().bareScreen();
    // The caption of lblInfo starts in this cell, so a blank shows that the form is gone.
    EXPECT_EQ(headless(t).frame().at(3, 6).ch, ' ');
    bare.cells().at(13, 29) = {'Z', term::makeAttr(3, 0)};
    bare.present();
    EXPECT_EQ(headless(t).frame().at(13, 29).ch, 'Z');
    // Forms keep their state but stay off the screen meanwhile.
    t.get<engine::Label>("Panel.lblInfo").setCaption("changed");
    // The cell lies inside the panel's area, so a repaint caused by the new caption would wipe out
    // the Z.
    EXPECT_EQ(headless(t).frame().at(13, 29).ch, 'Z');
    // readKey() passes over the mouse event and returns F1. With the queue then empty it returns
    // no value.
    headless(t).push(term::MouseEvent{});
    headless(t).push(term::KeyEvent{term::Key::F1, 0, 0});
    auto key = bare.readKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->key, term::Key::F1);
    EXPECT_FALSE(bare.readKey().has_value());
    t.engine().showAllWindows();
    EXPECT_NE(t.rowText(3).find("changed"), std::string::npos);
    EXPECT_EQ(t.screen().at(0, 0), before.at(0, 0));
}

TEST(Devices, ClipboardIsSharedByTextBoxesAndOfferedToTheHost) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign());
    t.start("Panel");
    t.engine().setClipboardText("pasted");
    t.click("Panel.txtName");
    // End puts the caret after "abc" wherever the click left it, so the paste gives "abcpasted".
    // Shift+Home then selects back to the start, and the copy must reach both the engine's
    // clipboard and the host's.
    t.press(term::Key::End);
    t.ctrl('v');
    EXPECT_EQ(t.get<engine::TextBox>("Panel.txtName").text(), "abcpasted");
    t.press(term::Key::Home, term::mod::Shift);
    t.ctrl('c');
    EXPECT_EQ(t.engine().clipboardText(), "abcpasted");
    EXPECT_EQ(headless(t).clipboardExports().back(), "abcpasted");
}

// A move over the list runs the list's handler and not the form's as well. The desktop belongs to
// no form, so the third move adds nothing to the log.
TEST(MouseMove, RaisedForTheControlOrTheFormUnderThePointer) {
    TestDriver t;
    std::vector<std::string> log;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.onMouseMove([&] { log.push_back("Panel"); });
        f.get<engine::ListBox>("lstItems").onMouseMove([&] { log.push_back("lstItems"); });
    });
    t.start("Panel");
    t.moveOver("Panel.lstItems");
    t.moveTo(3 + 18, 5 + 30);  // bare client area
    t.moveTo(40, 70);          // the desktop
    EXPECT_EQ(log, (std::vector<std::string>{"lstItems", "Panel"}));
}

TEST(MouseMove, PointerTakesTheShapeOfTheFormOrControlUnderIt) {
    TestDriver t;
    std::vector<int> duringClick;
    t.engine().registerForm(demo::panelDesign(), [&](engine::Form& f) {
        f.get<engine::CommandButton>("cmdGo").onClick([&] {
            // A long task shows the busy pointer before it starts, not when it has ended.
            f.setMousePointer(11);
            duringClick.push_back(headless(t).pointerShape());
            f.setMousePointer(0);
        });
    });
    t.start("Panel");
    t.get<engine::TextBox>("Panel.txtName").setMousePointer(3);
    struct Case {
        std::string where;
        int formShape;
        int expected;
    };
    // A form's shape other than 0 wins over the control's own: the text box has 3, but shows 11
    // when the form is set to 11. With the form at 0 the control's shape counts. The desktop shows
    // 0 whatever the form says.
    const std::vector<Case> cases{
        {"text box", 0, 3},   {"button", 0, 0}, {"client", 0, 0},   {"desktop", 0, 0},
        {"text box", 11, 11}, {"button", 6, 6}, {"client", 11, 11}, {"desktop", 11, 0},
    };
    for (const auto& c : cases) {
        t.engine().form("Panel").setMousePointer(c.formShape);
        if (c.where == "text box") t.moveOver("Panel.txtName");
        if (c.where == "button") t.moveOver("Panel.cmdGo");
        if (c.where == "client") t.moveTo(3 + 18, 5 + 30);
        if (c.where == "desktop") t.moveTo(40, 70);
        EXPECT_EQ(headless(t).pointerShape(), c.expected) << c.where << " " << c.formShape;
    }
    // The loop leaves the form at 11. After this reset, the 11 recorded during the click can come
    // only from the handler.
    t.engine().form("Panel").setMousePointer(0);
    t.click("Panel.cmdGo");
    EXPECT_EQ(duringClick, std::vector<int>{11});
    EXPECT_EQ(headless(t).pointerShape(), 0);
    t.moveOver("Panel.txtName");
    EXPECT_EQ(headless(t).pointerShape(), 3);
    int inBox = -1;
    // The pointer still rests on txtName, whose shape is 3, yet it must be 0 while the box is
    // open. The observer reads it at that moment, and 3 returns once the box has closed.
    t.engine().setModalObserver(
        [&](const engine::ModalBox&) { inBox = headless(t).pointerShape(); });
    t.engine().msgBox("Over everything");  // answered at the end of the script
    EXPECT_EQ(inBox, 0);
    EXPECT_EQ(headless(t).pointerShape(), 3);
}

TEST(TextBoxes, MultiLineBoxScrollsWithItsScrollBarAndTheCaret) {
    TestDriver t;
    engine::FormDesign d{
        .name = "Ed",
        .caption = "Ed",
        .top = 0,
        .left = 0,
        .height = 8,
        .width = 30,
        .visible = true,
        .controls = {engine::row("txt", engine::ControlKind::TextBox, {}, 0, 0, 6, 20, {},
                                 {.borderStyle = 1, .multiLine = true, .scrollBars = 2})}};
    t.engine().registerForm(d);
    t.start("Ed");
    auto& txt = t.get<engine::TextBox>("Ed.txt");
    std::string text;
    // Each line ends in a line break, so an empty line with index 30 follows the last one, and
    // Ctrl+End puts the caret there.
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    txt.setText(text);
    EXPECT_EQ(txt.editor().topLine(), 0);
    // The bar's down arrow is the last cell of the column inside the right border.
    t.clickAt(1 + 1 + 3, 1 + 18);
    EXPECT_EQ(txt.editor().topLine(), 1);
    EXPECT_NE(t.rowText(2).find("line 1"), std::string::npos);
    t.click("Ed.txt");
    t.press(term::Key::End, term::mod::Ctrl);
    EXPECT_GT(txt.editor().topLine(), 20);
    t.type("end");
    EXPECT_EQ(txt.text(), text + "end");
}

}  // namespace
