// Frames on their way to the terminal: what a handler leaves on it, and when.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/scripted_clock.h"
#include "term/headless_frontend.h"
#include "term/tty_frontend.h"

namespace {

using namespace std::chrono_literals;
using engine::ControlKind;

// A frame time the presenter never reaches within a test: frames come only from the engine
// thread, so counts are exact.
constexpr auto Never = std::chrono::nanoseconds(1h);
// How long a test waits for something that must happen; never the measure of a pass.
constexpr auto Generous = std::chrono::nanoseconds(10s);

// Checks when the engine's drawing reaches a front end and how many frames it takes. Most tests
// use a Desk, an engine over a headless front end, and run a handler through raise while they
// sample the frames. The frame time decides what is tested: with Never the engine thread alone
// delivers frames and they can be counted, while a short time lets them arrive during a handler.
// The last test reads real bytes from a pseudo-terminal. Text is searched for row by row, so a
// string that wraps onto the next row is not found.
bool shows(const term::ScreenBuffer& s, std::string_view text) {
    for (int r = 0; r < term::ScreenRows; ++r) {
        std::string row;
        for (int c = 0; c < term::ScreenCols; ++c) row.push_back(static_cast<char>(s.at(r, c).ch));
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

engine::FormDesign paneDesign() {
    return {.name = "Pane",
            .caption = "Pane",
            .top = 2,
            .left = 4,
            .height = 12,
            .width = 40,
            .visible = true,
            .controls = {engine::row("lbl", ControlKind::Label, "start", 0, 1, 1, 30),
                         engine::row("lst", ControlKind::ListBox, {}, 2, 1, 6, 30)}};
}

// Unlike the pane it is not marked visible, so a test shows it itself. It starts at row 20, below
// the pane's last row, 13, and the two never overlap.
engine::FormDesign noticeDesign() {
    return {.name = "Notice",
            .caption = "Notice",
            .top = 20,
            .left = 20,
            .height = 5,
            .width = 30,
            .controls = {engine::row("msg", ControlKind::Label, "Please wait", 1, 1, 1, 20)}};
}

// Stands in for running another program: it ignores the command and calls the hook, which can look
// at the terminal at that moment. The hook must be set before a command is run, as calling an
// empty std::function throws.
struct Runner : engine::CommandRunner {
    std::function<void()> during;
    void run(std::string_view) override { during(); }
};

// The pane and a notice over a headless front end that coalesces as a terminal would.
struct Desk {
    // The frame time is set before the engine exists, so it already holds for the first frame that
    // start produces.
    explicit Desk(std::chrono::nanoseconds frameTime) {
        fe.setFrameTime(frameTime);
        engine = std::make_unique<engine::Engine>(fe, clock, engine::Devices{.commands = &shell});
        engine->registerForm(paneDesign());
        engine->registerForm(noticeDesign());
        engine->start("Pane");
    }
    engine::Label& label() { return engine->form("Pane").get<engine::Label>("lbl"); }
    // Blocks until a matching frame arrives and returns false if none does in time, so a passing
    // test waits no longer than it needs to.
    bool eventually(std::string_view text) const {
        return fe.waitForFrame([&](const term::ScreenBuffer& s) { return shows(s, text); },
                               Generous);
    }

    term::HeadlessFrontEnd fe;
    pc::ScriptedClock clock;
    Runner shell;
    // Declared last so that it is destroyed first: the engine was given the front end, the clock
    // and the runner, and they must outlive it.
    std::unique_ptr<engine::Engine> engine;
};

TEST(Frames, AQuickHandlerLeavesOneFrameWithItsLastState) {
    struct Case {
        const char* what;
        std::function<void(Desk&)> handler;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"a label written 50 times",
         [](Desk& d) {
             for (int i = 0; i < 50; ++i) d.label().setCaption("step " + std::to_string(i));
         },
         "step 49"},
        {"1,000 items added to a shown list",
         [](Desk& d) {
             auto& list = d.engine->form("Pane").get<engine::ListBox>("lst");
             for (int i = 0; i < 1000; ++i) list.addItem("item " + std::to_string(i));
             // The list is 6 rows high, so the last item only comes into view by being selected;
             // 999 is the zero-based index of the 1,000th.
             list.setListIndex(999);
         },
         "item 999"},
    };
    for (const auto& c : cases) {
        Desk d(Never);
        // Counted after the constructor, whose start has already produced frames.
        const int before = d.fe.frameCount();
        d.engine->raise([&] { c.handler(d); });
        // Fifty captions or a thousand items must end in one frame, sent when the handler is done,
        // and that frame must match the engine's own screen.
        EXPECT_EQ(d.fe.frameCount(), before + 1) << c.what;
        EXPECT_TRUE(shows(d.fe.frame(), c.shown)) << c.what;
        EXPECT_EQ(d.fe.frame(), d.engine->screen()) << c.what;
    }
}

TEST(Frames, AChangeReachesTheTerminalWhileTheHandlerStillWorks) {
    Desk d(term::TtyFrontEnd::FrameTime);
    bool label = false, notice = false, progress = false;
    d.engine->raise([&] {
        // Each wait stands for a long task that never returns to the engine meanwhile.
        d.label().setCaption("Formatting");
        label = d.eventually("Formatting");
        d.engine->show("Notice");
        // There is no wait here on purpose: the notice has to be on the terminal already. A
        // caption change carries no such promise, so the checks around this one wait.
        notice = shows(d.fe.frame(), "Please wait");  // drawn before Show returns
        d.engine->form("Notice").get<engine::Label>("msg").setCaption("Track 40");
        progress = d.eventually("Track 40");
        d.engine->hide("Notice");
    });
    EXPECT_TRUE(label);
    EXPECT_TRUE(notice);
    EXPECT_TRUE(progress);
    // Hide was the handler's last act, so the frame left after raise must no longer hold the
    // notice.
    EXPECT_FALSE(shows(d.fe.frame(), "Track 40"));
    EXPECT_EQ(d.fe.frame(), d.engine->screen());
}

TEST(Frames, AModalBoxShowsAtOnceOverTheHandlersChangesSoFar) {
    Desk d(Never);
    bool boxShown = false;
    // Runs while the box is open. With a frame time of Never, the box and the caption written
    // before it can only be there if msgBox sent them itself.
    d.engine->setModalObserver([&](const engine::ModalBox&) {
        boxShown = shows(d.fe.frame(), "Sure?") && shows(d.fe.frame(), "before");
    });
    // Queued in advance, because msgBox does not return until something closes the box.
    d.fe.push(term::KeyEvent{term::Key::Enter, 0, 0});
    int before = 0;
    d.engine->raise([&] {
        d.label().setCaption("before");
        d.engine->msgBox("Sure?");
        // Taken between the box closing and the next caption change. A separate frame for either
        // would make the final count more than one higher.
        before = d.fe.frameCount();
        d.label().setCaption("after");
    });
    EXPECT_TRUE(boxShown);
    // The box going and the next change are one frame.
    EXPECT_EQ(d.fe.frameCount(), before + 1);
    EXPECT_TRUE(shows(d.fe.frame(), "after"));
    EXPECT_FALSE(shows(d.fe.frame(), "Sure?"));
}

TEST(Frames, AnotherProgramAndTheBareScreenGetTheLatestFrameAndKeepTheirOwn) {
    // With so short a frame time, a frame left on offer would go out almost at once, well within
    // the 50 ms wait below.
    Desk d(std::chrono::nanoseconds(1ms));
    bool runningShown = false, bareKept = false;
    d.shell.during = [&] { runningShown = shows(d.fe.frame(), "Running"); };
    d.engine->raise([&] {
        d.label().setCaption("Running");
        // The hook runs inside this call, so the caption set just before must have been delivered
        // before the other program takes the terminal.
        d.engine->runCommand("GAME.EXE");
        // A frame still on offer is older than the bare screen and must not cover it.
        d.label().setCaption("Blanking");
        d.engine->hideAllWindows();
        d.engine->bareScreen().cells().fill({'*', 0x07});
        d.engine->bareScreen().present();
        // Here the timeout is the pass: the wait must run out without the older frame turning up
        // over the bare screen.
        bareKept = !d.fe.waitForFrame(
            [](const term::ScreenBuffer& s) { return shows(s, "Blanking"); }, 50ms);
        d.engine->showAllWindows();
    });
    EXPECT_TRUE(runningShown);
    EXPECT_TRUE(bareKept);
    EXPECT_TRUE(shows(d.fe.frame(), "Blanking"));
}

TEST(Frames, NothingIsPresentedAfterTheEndOfTheProgram) {
    // The wait of 300 ms below is three frame times, so a frame still pending at the end of the
    // program would have had time to appear.
    Desk d(std::chrono::nanoseconds(100ms));
    const auto last = d.fe.frame();
    const int frames = d.fe.frameCount();
    d.engine->raise([&] {
        d.label().setCaption("Goodbye");
        d.engine->endProgram();
    });
    EXPECT_FALSE(
        d.fe.waitForFrame([](const term::ScreenBuffer& s) { return shows(s, "Goodbye"); }, 300ms));
    EXPECT_EQ(d.fe.frameCount(), frames);
    EXPECT_EQ(d.fe.frame(), last);
}

// The real front end on a pseudo-terminal: the presenter's bytes arrive while the handler
// is still running.
TEST(Frames, TheTerminalGetsAChangeWhileTheHandlerStillWorks) {
    int master = -1, slave = -1;
    winsize ws{.ws_row = 50, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    std::string sent;
    // Collects output until the text turns up or the deadline passes. What was read stays in sent
    // across calls, so each search needs text that has not been sent before, as with \"start\" and
    // \"Formatting\".
    auto readUntil = [&](std::string_view text) {
        const auto until = std::chrono::steady_clock::now() + Generous;
        char buf[4096];
        while (sent.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{master, POLLIN, 0};
            // Polls in slices of 100 ms, so the deadline is checked even when nothing arrives.
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) sent.append(buf, static_cast<std::size_t>(n));
        }
        return sent.find(text) != std::string::npos;
    };
    {
        // Lives in an inner block so that the engine and the front end are gone before the
        // descriptors are closed. It writes to the slave end while the test reads the master.
        term::TtyFrontEnd fe(slave);
        pc::ScriptedClock clock;
        engine::Engine e(fe, clock);
        e.registerForm(paneDesign());
        e.start("Pane");
        ASSERT_TRUE(readUntil("start"));
        bool seen = false;
        e.raise([&] {
            e.form("Pane").get<engine::Label>("lbl").setCaption("Formatting");
            // Read inside the handler: bytes that came only after raise returned would be too late
            // to count.
            seen = readUntil("Formatting");
        });
        EXPECT_TRUE(seen);
    }
    ::close(master);
    ::close(slave);
}

}  // namespace
