#include "term/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace term {
namespace {

// Alternate screen, cursor hidden, mouse buttons, drags, all motion, SGR reports, and keys
// with their modifiers (modifyOtherKeys level 2: Ctrl+Tab, Ctrl+Enter, Alt+letter as
// sequences of their own). A terminal that does not know a request ignores it.
constexpr std::string_view Enter =
    "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[>4;2m";
// The keys as the terminal had them, mouse off, the terminal's own pointer shape, attributes
// reset, cursor shown, normal screen.
constexpr std::string_view Restore =
    "\x1b[>4m\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b]22;\x1b\\\x1b[0m\x1b[?25h"
    "\x1b[?1049l";

// Every catchable signal whose default action ends the process or dumps core; the real-time
// signals follow at run time. SIGPIPE is not among them: it is ignored, and a failed write
// to the terminal is reported where it happens.
constexpr std::array<int, 20> FatalSignals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS,  SIGSTKFLT};
constexpr std::array<int, 3> ControlSignals = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int SignalSlots = 65;  // signal numbers 1..64

template <class F>
void forEachFatal(F f) {
    for (const int sig : FatalSignals) f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < SignalSlots; ++sig) f(sig);
}

// Everything the signal handlers touch, set up before they are installed.
struct SharedState {
    int fd = -1;
    termios saved{};
    termios raw{};
    int wakeRead = -1;
    int wakeWrite = -1;
    volatile std::sig_atomic_t installed = 0;
    volatile std::sig_atomic_t holding = 0;
    std::array<struct sigaction, SignalSlots> previous{};  // by signal number
};
SharedState state;

// Only async-signal-safe calls from here on: these run inside signal handlers too.
void writeRaw(std::string_view bytes) {
    writeAll(state.fd, bytes);
}

// Reads away what the terminal still sends (mouse reports already on their way), so none of it
// reaches the shell. The terminal answers a cursor-position request after everything it sent
// before it, so its answer marks the end of what was in flight: a local terminal answers at
// once, a remote one within its round trip; one that never answers costs half a second.
void drainInput() {
    constexpr std::string_view AskPosition = "\x1b[6n";
    writeRaw(AskPosition);
    std::array<char, 256> sink{};
    // The answer is ESC [ digits ; digits R; `seen` is how much of it the last bytes match.
    int seen = 0;
    for (int rounds = 0; rounds < 64; ++rounds) {
        pollfd p{state.fd, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0 || !(p.revents & POLLIN)) return;
        const ssize_t n = ::read(state.fd, sink.data(), sink.size());
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = sink[static_cast<std::size_t>(i)];
            if (c == '\x1b')
                seen = 1;
            else if (seen == 1)
                seen = c == '[' ? 2 : 0;
            else if (seen >= 2 && ((c >= '0' && c <= '9') || c == ';'))
                seen = 3;
            else if (seen == 3 && c == 'R')
                return;
            else
                seen = 0;
        }
    }
}

void leaveTerminal() {
    if (!state.holding) return;
    state.holding = 0;
    const int saved = errno;
    writeRaw(Restore);
    drainInput();
    ::tcsetattr(state.fd, TCSAFLUSH, &state.saved);
    errno = saved;
}

void enterTerminal() {
    if (state.holding) return;
    const int saved = errno;
    ::tcsetattr(state.fd, TCSAFLUSH, &state.raw);
    writeRaw(Enter);
    state.holding = 1;
    errno = saved;
}

void wake(char what) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(state.wakeWrite, &what, 1);
    errno = saved;
}

void restoreDefaultAction(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
}

void onFatalSignal(int sig) {
    leaveTerminal();
    restoreDefaultAction(sig);
    // Blocked until this handler returns; then the default action ends the process (a fault
    // simply happens again and is not caught this time).
    ::raise(sig);
}

void onSignal(int sig);

void install(int sig, void (*handler)(int), struct sigaction* previous) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    ::sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, previous);
}

void onStop() {
    const bool wasHolding = state.holding != 0;
    leaveTerminal();
    restoreDefaultAction(SIGTSTP);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(SIGTSTP);
    // Here again after SIGCONT.
    install(SIGTSTP, onSignal, nullptr);
    if (wasHolding) enterTerminal();
    wake(TerminalGuard::WokeContinued);
}

void onSignal(int sig) {
    if (sig == SIGWINCH) {
        wake(TerminalGuard::WokeResized);
    } else if (sig == SIGTSTP) {
        onStop();
    } else if (sig == SIGCONT) {
        // After a stop that could not be caught the shell may have reset the modes.
        if (state.holding) {
            const int saved = errno;
            ::tcsetattr(state.fd, TCSAFLUSH, &state.raw);
            writeRaw(Enter);
            errno = saved;
        }
        wake(TerminalGuard::WokeContinued);
    }
}

// A program that calls exit() skips the guard's destructor but not this.
void leaveAtExit() {
    if (state.installed) leaveTerminal();
}

termios makeRaw(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    // Reads never block: input is waited for with poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return t;
}

}  // namespace

TerminalGuard::TerminalGuard(int fd) {
    if (state.installed) throw std::logic_error("a terminal guard is already active");
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        throw std::system_error(errno, std::generic_category(), "not a terminal");
    }
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    state.fd = fd;
    state.saved = saved;
    state.raw = makeRaw(saved);
    state.wakeRead = pipeFds[0];
    state.wakeWrite = pipeFds[1];
    forEachFatal([](int sig) {
        struct sigaction& previous = state.previous[static_cast<std::size_t>(sig)];
        install(sig, onFatalSignal, &previous);
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (previous.sa_handler == SIG_IGN) ::sigaction(sig, &previous, nullptr);
    });
    for (const int sig : ControlSignals)
        install(sig, onSignal, &state.previous[static_cast<std::size_t>(sig)]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &state.previous[SIGPIPE]);
    state.installed = 1;
    static const bool atExit = std::atexit(leaveAtExit) == 0;
    (void)atExit;
    enterTerminal();
}

TerminalGuard::~TerminalGuard() {
    leaveTerminal();
    forEachFatal(
        [](int sig) { ::sigaction(sig, &state.previous[static_cast<std::size_t>(sig)], nullptr); });
    for (const int sig : ControlSignals)
        ::sigaction(sig, &state.previous[static_cast<std::size_t>(sig)], nullptr);
    ::sigaction(SIGPIPE, &state.previous[SIGPIPE], nullptr);
    state.installed = 0;
    ::close(state.wakeRead);
    ::close(state.wakeWrite);
    state.wakeRead = state.wakeWrite = state.fd = -1;
}

void TerminalGuard::release() {
    leaveTerminal();
}
void TerminalGuard::reclaim() {
    enterTerminal();
}
bool TerminalGuard::holding() const {
    return state.holding != 0;
}
int TerminalGuard::wakeFd() const {
    return state.wakeRead;
}

std::string_view TerminalGuard::enterSequence() {
    return Enter;
}
std::string_view TerminalGuard::restoreSequence() {
    return Restore;
}

// Signal handlers use this too: write and poll only.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace term
