/*
 * Tests the terminal front end on a real pseudo-terminal. A test builds a Pty and puts a front end
 * on its slave side, in its own process or, where the program has to die, stop or lose its
 * terminal, in a forked Child. It types bytes at the master side and checks the events, the bytes
 * written and the line modes. Frames are checked by stripping the mode switches with frameBytes
 * and running the rest through a screen model. Reading output consumes it, so tests drain what
 * came earlier before the step they want to look at.
 */
#include "term/tty_frontend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "sample_desktop.h"
#include "vt_model.h"

namespace {

using namespace std::chrono_literals;
using term::TerminalGuard;

// A pseudo-terminal pair: the program under test gets the slave, the test plays the
// terminal on the master.
class Pty {
  public:
    // The default size is the 80 x 50 that the front end asks for, so a frame fills it with no
    // margin. A failure is only recorded here, because gtest's ASSERT macros cannot be used in a
    // constructor.
    explicit Pty(int rows = 50, int cols = 80) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            ADD_FAILURE() << "openpty failed";
        }
    }
    ~Pty() {
        ::close(master_);
        ::close(slave_);
    }
    int slave() const { return slave_; }
    int master() const { return master_; }
    // The terminal goes away, as when its window is closed.
    void hangUp() {
        ::close(master_);
        // Keeps the destructor from closing a descriptor that may since have been given the same
        // number.
        master_ = -1;
    }
    void resize(int rows, int cols) const {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    void type(std::string_view bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // What the program wrote, until the terminal has been quiet for a moment.
    std::string output() const {
        std::string out;
        char buf[4096];
        pollfd p{master_, POLLIN, 0};
        // Quiet means 100 ms without a byte, so each call takes at least that long unless the
        // other side hangs up, and a check for empty output waits that long too.
        while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Reads until the text has appeared (or a generous limit passes).
    std::string outputUntil(std::string_view text) const {
        std::string out;
        // Searches all that was read so far, so a text split between two reads is still found.
        // With a silent program 50 rounds of 100 ms make about 5 seconds; the caller then gets
        // what there is, without a failure.
        for (int i = 0; i < 50 && out.find(text) == std::string::npos; ++i) out += output();
        return out;
    }
    // Line modes belong to the terminal and not to a descriptor, so this also shows what a child
    // process has set.
    termios modes() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

  private:
    int master_ = -1;
    // Kept open for the life of the object, so the modes can still be read after a child on this
    // terminal has ended.
    int slave_ = -1;
};

// Raw here means no line editing, echo, signal keys or translation of input and output; a VMIN of
// 0 lets a read return without waiting for a byte.
bool isRaw(const termios& t) {
    return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
           !(t.c_iflag & (ICRNL | IXON)) && t.c_cc[VMIN] == 0;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN];
}

// The sequences that switch modes, which the screen model does not interpret.
std::string frameBytes(std::string bytes) {
    for (std::string_view seq : {TerminalGuard::enterSequence(), TerminalGuard::restoreSequence(),
                                 std::string_view("\x1b[8;50;80t")}) {
        // Removes each occurrence, because the output of one step may hold several of these
        // sequences around the frame.
        for (auto at = bytes.find(seq); at != std::string::npos; at = bytes.find(seq)) {
            bytes.erase(at, seq.size());
        }
    }
    return bytes;
}

TEST(TtyFrontEnd, TakesOverTheTerminalAndGivesItBackUnchanged) {
    Pty pty;
    const termios before = pty.modes();
    // If the terminal were raw from the start, the comparison at the end would prove nothing.
    ASSERT_FALSE(isRaw(before));
    {
        term::TtyFrontEnd front(pty.slave());
        EXPECT_TRUE(isRaw(pty.modes()));
        const std::string started = pty.output();
        EXPECT_NE(started.find(TerminalGuard::enterSequence()), std::string::npos);
        EXPECT_NE(started.find("\x1b[8;50;80t"), std::string::npos) << "asks for 80 x 50";
        // The search above only shows that the guard's own sequence was sent. These look for the
        // single modes in it: alternate screen, cursor, mouse reports and key reporting.
        for (std::string_view mode :
             {"?1049h", "?25l", "?1000h", "?1002h", "?1003h", "?1006h", "[>4;2m"}) {
            EXPECT_NE(started.find(mode), std::string::npos) << mode;
        }
    }
    EXPECT_TRUE(sameModes(pty.modes(), before));
    const std::string ended = pty.output();
    EXPECT_NE(ended.find(TerminalGuard::restoreSequence()), std::string::npos);
    for (std::string_view mode :
         {"?1049l", "?25h", "?1000l", "?1002l", "?1003l", "?1006l", "[0m", "[>4m"}) {
        EXPECT_NE(ended.find(mode), std::string::npos) << mode;
    }
}

TEST(TtyFrontEnd, CentresTheScreenAndMouseCellsOnALargerTerminal) {
    Pty pty(60, 100);
    term::TtyFrontEnd front(pty.slave());
    pty.output();
    const auto frame = sample::desktop();
    front.present(frame);
    vt::Model model(60, 100);
    model.apply(frameBytes(pty.output()));
    // The margins are half of what is left over: (60 - 50) / 2 = 5 rows and (100 - 80) / 2 = 10
    // columns.
    EXPECT_TRUE(model.shows(frame, 5, 10));

    // Terminal cell (10, 15) is screen cell (5, 5); clicks in the margin are not the screen's.
    pty.type("\x1b[<0;3;11M\x1b[<0;16;11M");
    // Reports count from 1, column first. The click at column 3 is terminal column 2, left of the
    // margin of 10, so the first event to come out must be the second click.
    const auto event = front.waitEvent(5s);
    ASSERT_TRUE(event.has_value());
    const auto& m = std::get<term::MouseEvent>(*event);
    EXPECT_EQ(m.action, term::MouseAction::Press);
    EXPECT_EQ(m.row, 5);
    EXPECT_EQ(m.col, 5);
    // A release outside still ends the drag, at the nearest cell.
    pty.type("\x1b[<0;1;1m");
    const auto release = std::get<term::MouseEvent>(front.waitEvent(5s).value());
    EXPECT_EQ(release.action, term::MouseAction::Release);
    EXPECT_EQ(release.row, 0);
    EXPECT_EQ(release.col, 0);
}

TEST(TtyFrontEnd, DecodesKeysAndTellsEscapeFromSequencesByTime) {
    Pty pty;
    term::TtyFrontEnd front(pty.slave());
    struct Case {
        std::string bytes;
        term::KeyEvent expected;
    };
    const Case cases[] = {
        {"\x1b", {term::Key::Escape, 0, 0}},
        {"\x1b[A", {term::Key::Up, 0, 0}},
        {"\x1bx", {term::Key::Char, 'x', term::mod::Alt}},
        {"\xc3\xa9", {term::Key::Char, 0x82, 0}},
    };
    // Each event is awaited before the next bytes are typed; otherwise the lone escape would run
    // together with the sequence after it.
    for (const auto& c : cases) {
        pty.type(c.bytes);
        const auto event = front.waitEvent(5s);
        ASSERT_TRUE(event.has_value()) << c.bytes;
        EXPECT_EQ(std::get<term::KeyEvent>(*event), c.expected) << c.bytes;
    }
    EXPECT_EQ(front.waitEvent(20ms), std::nullopt);

    // A zero timeout still takes what has already arrived.
    pty.type("k");
    // Waits until the byte can be read on the slave side, so that the zero timeout below does not
    // race with its delivery.
    pollfd arrived{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&arrived, 1, 5000), 1);
    EXPECT_EQ(front.waitEvent(0ns), term::InputEvent(term::KeyEvent{term::Key::Char, 'k', 0}));
    EXPECT_EQ(front.waitEvent(0ns), std::nullopt);
}

TEST(TtyFrontEnd, ResizeRecentresRepaintsAndWaitsWhileTooSmall) {
    Pty pty;
    term::TtyFrontEnd front(pty.slave());
    const auto frame = sample::desktop();
    front.present(frame);
    pty.output();

    // The slave is not this process's controlling terminal, so the signal is sent here.
    pty.resize(60, 100);
    std::raise(SIGWINCH);
    EXPECT_EQ(front.waitEvent(5s), term::InputEvent(term::ResizeEvent{60, 100}));
    vt::Model model(60, 100);
    // No present comes before this, so the repaint at the new offset has to come from waitEvent
    // handling the resize.
    model.apply(frameBytes(pty.output()));
    EXPECT_TRUE(model.shows(frame, 5, 10));

    pty.resize(24, 80);
    std::raise(SIGWINCH);
    EXPECT_EQ(front.waitEvent(5s), term::InputEvent(term::ResizeEvent{24, 80}));
    EXPECT_TRUE(front.tooSmall());
    const std::string notice = pty.output();
    EXPECT_NE(notice.find("80 columns and 50 rows"), std::string::npos) << notice;
    // This frame is kept back while the terminal is too small and must be the one that appears
    // once there is room again.
    front.present(sample::desktop(3));
    EXPECT_EQ(pty.output(), "");
    EXPECT_NE(notice.find("press q or Ctrl+C to quit"), std::string::npos) << notice;
    pty.type("z");
    EXPECT_EQ(front.waitEvent(50ms), std::nullopt) << "input waits while the screen is hidden";
    EXPECT_FALSE(front.inputEnded());

    pty.resize(50, 80);
    std::raise(SIGWINCH);
    // The next event must be the resize and not the z typed while the notice was up.
    EXPECT_EQ(front.waitEvent(5s), term::InputEvent(term::ResizeEvent{50, 80}));
    vt::Model back(50, 80);
    back.apply(frameBytes(pty.output()));
    EXPECT_TRUE(back.shows(sample::desktop(3)));
}

TEST(TtyFrontEnd, QOrCtrlCOnTheTooSmallNoticeEndsTheInput) {
    // Raw mode turns signal keys off, so Ctrl+C arrives as the plain byte 3 and not as SIGINT.
    for (const char* typed : {"q", "\x03"}) {
        Pty pty;
        term::TtyFrontEnd front(pty.slave());
        pty.resize(24, 80);
        std::raise(SIGWINCH);
        EXPECT_EQ(front.waitEvent(5s), term::InputEvent(term::ResizeEvent{24, 80}));
        pty.type(typed);
        EXPECT_EQ(front.waitEvent(5s), std::nullopt);
        // A wait that merely timed out would also give no event; inputEnded tells the two apart.
        EXPECT_TRUE(front.inputEnded()) << "after typing " << int(typed[0]);
    }
}

TEST(TtyFrontEnd, TheReleaseOfAHeldPressIsReadBeforeTheTerminalIsGivenBack) {
    Pty pty;
    {
        term::TtyFrontEnd front(pty.slave());
        pty.type("\x1b[<0;10;5M");
        // The press has to be read first, so that the front end knows a button is down when it
        // lets go of the terminal.
        ASSERT_TRUE(front.waitEvent(5s).has_value());
        // The user lets go a little after the program has been started by the press.
        std::thread later([&pty] {
            std::this_thread::sleep_for(100ms);
            pty.type("\x1b[<0;10;5m");
        });
        front.releaseTerminal();
        // Joined before the check, so the release has surely been typed by then and an empty queue
        // means that it was read.
        later.join();
        pollfd left{pty.slave(), POLLIN, 0};
        EXPECT_EQ(::poll(&left, 1, 0), 0) << "the release would reach the next program as text";
    }
}

TEST(TtyFrontEnd, WhatTheTerminalSentBeforeAnsweringTheLastQuestionIsReadAway) {
    Pty pty;
    term::TtyFrontEnd front(pty.slave());
    pty.output();
    // Answers the cursor-position request as a terminal would, after a mouse report that was
    // already on its way.
    std::thread terminal([&pty] {
        // The answer may only follow the question. Input keeps its order, so once the answer is
        // read, the mouse report typed before it has been read as well.
        pty.outputUntil("\x1b[6n");
        pty.type("\x1b[<35;10;5M\x1b[24;1R");
    });
    front.releaseTerminal();
    terminal.join();
    pollfd left{pty.slave(), POLLIN, 0};
    EXPECT_EQ(::poll(&left, 1, 0), 0) << "bytes in flight would reach the next program";
    front.reclaimTerminal();
}

TEST(TtyFrontEnd, ReleaseHandsTheTerminalOverAndReclaimRepaints) {
    Pty pty;
    const termios before = pty.modes();
    term::TtyFrontEnd front(pty.slave());
    const auto frame = sample::desktop();
    front.present(frame);
    pty.output();

    // Nobody answers for the terminal in this test, so the call has to return without a reply.
    front.releaseTerminal();
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_NE(pty.output().find(TerminalGuard::restoreSequence()), std::string::npos);
    front.present(sample::desktop(2));
    front.bell();
    EXPECT_EQ(pty.output(), "") << "nothing is drawn over the other program";

    front.reclaimTerminal();
    EXPECT_TRUE(isRaw(pty.modes()));
    const std::string bytes = pty.output();
    EXPECT_NE(bytes.find(TerminalGuard::enterSequence()), std::string::npos);
    vt::Model model(50, 80);
    model.apply(frameBytes(bytes));
    // The frame presented during the release was not drawn, but it was remembered: the repaint
    // shows it and not the first one.
    EXPECT_TRUE(model.shows(sample::desktop(2)));
}

TEST(TtyFrontEnd, BellAndClipboardSequences) {
    Pty pty;
    term::TtyFrontEnd front(pty.slave());
    pty.output();
    front.bell();
    EXPECT_EQ(pty.output(), "\a");
    // The clipboard text goes out in base64 inside an OSC 52 sequence that ends with a bell
    // character.
    front.exportClipboard("hi\r\n\x82");
    EXPECT_EQ(pty.output(), "\x1b]52;c;aGkKw6k=\a");
}

TEST(TtyFrontEnd, PointerShapeGoesOutWithTheNextFrameOnlyWhenItChanges) {
    Pty pty;
    term::TtyFrontEnd front(pty.slave());
    term::ScreenBuffer frame;
    // The first frame is drawn and drained here. The steps present the same frame again, so the
    // pointer sequence is all that may be sent.
    front.present(frame);
    pty.output();
    struct Step {
        int shape;
        std::string sent;
    };
    // A repeated shape sends nothing. 99 falls back to the empty name, the terminal's default, and
    // 0 means the same, so the last step is silent too.
    const std::vector<Step> steps{
        {11, "\x1b]22;wait\x1b\\"}, {11, ""},
        {3, "\x1b]22;text\x1b\\"},  {6, "\x1b]22;nesw-resize\x1b\\"},
        {99, "\x1b]22;\x1b\\"},     {0, ""},
    };
    for (const auto& s : steps) {
        front.setPointerShape(s.shape);
        front.present(frame);
        EXPECT_EQ(pty.output(), s.sent) << s.shape;
    }
    front.setPointerShape(11);
    front.present(frame);
    pty.output();
    // Handing the terminal over gives it its own pointer; taking it back asks again.
    front.releaseTerminal();
    EXPECT_NE(pty.output().find("\x1b]22;\x1b\\"), std::string::npos);
    // The shape must come back without another setPointerShape or present, so the front end has to
    // remember it across the release.
    front.reclaimTerminal();
    EXPECT_NE(pty.output().find("\x1b]22;wait\x1b\\"), std::string::npos);
}

// A child process that takes over the pseudo-terminal and then runs the body; killed if the
// test ends before it does.
class Child {
  public:
    using Body = void (*)(term::TtyFrontEnd&);
    static void waitForever(term::TtyFrontEnd& front) {
        for (;;) front.waitEvent(std::nullopt);
    }

    explicit Child(const Pty& pty, Body body = waitForever) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A group of its own whose parent is in this session: the kernel ignores stop
            // signals in an orphaned group, as the test's may be when run without a terminal.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Several of the signals sent by the tests would otherwise leave a core file behind.
            rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            ::close(fds[0]);
            ::close(pty.master());  // the terminal's side is the test's alone
            term::TtyFrontEnd front(pty.slave());
            // Written only after the front end is built, so the parent knows from this byte that
            // the terminal has been taken over.
            [[maybe_unused]] const ssize_t n = ::write(fds[1], "r", 1);
            // The child ends in the body or right after it and must not return, or it would run on
            // through the parent's tests.
            body(front);
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent's write end is closed by now. If the child dies before it writes, read
        // therefore returns 0 and ready_ stays false, where it would otherwise block.
        char c = 0;
        ready_ = ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and collect the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool ready() const { return ready_; }
    // Call this only before wait has seen the child end: pid_ is -1 after that, and kill takes -1
    // to mean every process it may signal.
    void signal(int sig) const { ::kill(pid_, sig); }
    // The status of the child's end, or of its stop with WUNTRACED.
    int wait(int options = 0) {
        int status = 0;
        if (::waitpid(pid_, &status, options) != pid_) return -1;
        // A stopped child still exists and stays the destructor's to kill. One that has ended is
        // forgotten, since its number may be used again.
        if (!WIFSTOPPED(status)) pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

TEST(TtyFrontEnd, EveryFatalSignalRestoresTheTerminalAndStillEndsTheProgram) {
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
    for (const int sig : signals) {
        Pty pty;
        const termios before = pty.modes();
        Child child(pty);
        ASSERT_TRUE(child.ready()) << strsignal(sig);
        EXPECT_TRUE(isRaw(pty.modes()));
        pty.output();
        child.signal(sig);
        const int status = child.wait();
        // The handler may not swallow the signal or turn it into a normal exit: the parent must
        // see a death by that very signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig);
        EXPECT_TRUE(sameModes(pty.modes(), before)) << strsignal(sig);
        EXPECT_NE(pty.output().find(TerminalGuard::restoreSequence()), std::string::npos)
            << strsignal(sig);
    }
}

TEST(TtyFrontEnd, ExitWithoutUnwindingStillRestoresTheTerminal) {
    Pty pty;
    const termios before = pty.modes();
    // std::exit does not destroy local objects, so the front end's destructor never runs and the
    // restoring has to happen by another way at exit.
    Child child(pty, [](term::TtyFrontEnd&) { std::exit(3); });
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_NE(pty.output().find(TerminalGuard::restoreSequence()), std::string::npos);
}

// The pseudo-terminal is not the child's controlling one, so no SIGHUP comes: as under nohup.
TEST(TtyFrontEnd, TerminalThatGoesAwayEndsTheInputInsteadOfWaitingForEver) {
    Pty pty;
    Child child(pty, [](term::TtyFrontEnd& front) {
        ::alarm(30);  // a wait that never returns ends here, by SIGALRM
        // Waits twice, because the end of input must last and not be reported just once. Status 7
        // means that all three checks held.
        const bool none = !front.waitEvent(std::nullopt).has_value();
        const bool again = !front.waitEvent(std::nullopt).has_value();
        ::_exit(none && again && front.inputEnded() ? 7 : 1);
    });
    ASSERT_TRUE(child.ready());
    pty.output();
    // The child has closed its copy of the master side, so this closes the last one and the slave
    // side sees the hang-up.
    pty.hangUp();
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

TEST(TtyFrontEnd, StopRestoresTheTerminalAndContinueTakesItBack) {
    Pty pty;
    const termios before = pty.modes();
    Child child(pty);
    ASSERT_TRUE(child.ready());
    pty.output();
    child.signal(SIGTSTP);
    // WUNTRACED makes wait return for a stop; without it the call would block until the child
    // ended.
    EXPECT_TRUE(WIFSTOPPED(child.wait(WUNTRACED)));
    EXPECT_TRUE(sameModes(pty.modes(), before));
    EXPECT_NE(pty.output().find(TerminalGuard::restoreSequence()), std::string::npos);

    child.signal(SIGCONT);
    // The child resumes in its own time, so the modes are looked at only after its enter sequence
    // has been read.
    pty.outputUntil(TerminalGuard::enterSequence());
    EXPECT_TRUE(isRaw(pty.modes()));
    // Ends the child by a signal after the stop and continue, to show that the terminal is still
    // restored the second time.
    child.signal(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(child.wait()));
    EXPECT_TRUE(sameModes(pty.modes(), before));
}

}  // namespace
