// What one tick of the clock costs the desktop itself: the whole desktop over the terminal
// front end on a pseudo-terminal, the clock's timer fired once a real second (so the time it
// shows moves on), the CPU time of the firing thread and the bytes the terminal gets. The
// wake-up around it is measured by desktop_idle.py; this is the tick's own work.
// Goal: under 50 us of CPU and about 10 bytes a tick, as the median of the ticks.

#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "term/tty_frontend.h"

namespace {

const int Ticks = std::getenv("ZEL_TICKS") ? std::max(3, std::atoi(std::getenv("ZEL_TICKS"))) : 12;
const int Repeats =
    std::getenv("ZEL_TICK_REPEATS") ? std::atoi(std::getenv("ZEL_TICK_REPEATS")) : 1;
constexpr double GoalMicros = 50;

// The terminal's side: everything the desktop writes is read at once and counted.
struct Pty {
    Pty() {
        winsize ws{.ws_row = 50, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
        if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::perror("openpty");
        reader = std::thread([this] {
            ::pthread_setname_np(::pthread_self(), "pty reader");  // told apart in a profile
            std::array<char, 65536> buf{};
            for (;;) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) < 0 || quit) return;
                if (!(p.revents & POLLIN)) continue;
                const ssize_t n = ::read(master, buf.data(), buf.size());
                if (n <= 0) return;
                bytes += static_cast<std::size_t>(n);
            }
        });
    }
    ~Pty() {
        quit = true;
        reader.join();
        ::close(master);
        ::close(slave);
    }
    int master = -1, slave = -1;
    std::atomic<std::size_t> bytes = 0;
    std::atomic<bool> quit = false;
    std::thread reader;
};

double threadMicros() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    pc::TempDirectory home;
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZEL_HOME", (home.path() / "zel").c_str(), 1);
    ::setenv("ZEL_SPEAKER", "none", 1);
    pc::MachineConfig config = pc::loadMachineConfigOrExit();
    try {
        Pty pty;
        term::TtyFrontEnd terminal(pty.slave);
        pc::Machine machine{config};
        desktop::Peripherals devices = desktop::Peripherals::open(machine);
        pc::ScriptedClock clock;
        engine::Engine e{terminal, clock, {.dos = &machine.dos()}};
        desktop::registerDesktop(e, machine, devices);
        e.start("Winmenu");
        std::vector<double> micros, bytes, unchanged;
        for (int i = 0; i < Ticks; ++i) {
            // Just past the next whole second, so the time shown has moved on.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::this_thread::sleep_for(std::chrono::seconds(1) - now % std::chrono::seconds(1) +
                                        std::chrono::milliseconds(20));
            const std::size_t before = pty.bytes;
            clock.advance(std::chrono::seconds(1));
            const double start = threadMicros();
            e.fireDueTimers();
            micros.push_back(threadMicros() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            bytes.push_back(static_cast<double>(pty.bytes - before));
            // The same second again: the handler runs, but nothing changes on the screen.
            for (int j = 0; j < Repeats; ++j) {
                clock.advance(std::chrono::seconds(1));
                const double again = threadMicros();
                e.fireDueTimers();
                unchanged.push_back(threadMicros() - again);
            }
        }
        const double us = median(micros), b = median(bytes);
        std::printf("clock tick on the whole desktop, median of %d: %.1f us CPU, %.0f bytes\n",
                    Ticks, us, b);
        std::printf("a tick that changes nothing on the screen: %.1f us CPU\n", median(unchanged));
        std::printf("%s (goal under %.0f us)\n", us < GoalMicros ? "PASS" : "FAIL", GoalMicros);
        e.endProgram();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_clock_tick: %s\n", ex.what());
        return 1;
    }
    return 0;
}
