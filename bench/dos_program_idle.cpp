// What a DOS program costs the host while it waits without work (an in-process figure: the
// machine's CPU time over the wall time, in cores): polling INT 16h AH=01h for a key, polling
// INT 1Ah for the tick, and the wait for vertical retrace at 3DAh. The key comes after two
// seconds; the others wait as long. The goal is at most a tenth of a core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pc/config.h"
#include "pc/cpu/dos_program.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* Programs[] = {
    // INT 16h AH=01h until a key, then take it.
    "org 100h\n"
    "a: mov ah, 1\n int 16h\n jz a\n xor ah, ah\n int 16h\n mov ax, 4C00h\n int 21h\n",
    // INT 1Ah until 36 ticks have gone by.
    "org 100h\n"
    " xor ah, ah\n int 1Ah\n mov si, dx\n"
    "a: xor ah, ah\n int 1Ah\n mov ax, dx\n sub ax, si\n cmp ax, 36\n jb a\n"
    " mov ax, 4C00h\n int 21h\n",
    // 140 vertical retraces.
    "org 100h\n"
    " mov cx, 140\n mov dx, 3DAh\n"
    "f: in al, dx\n test al, 8\n jnz f\n"
    "r: in al, dx\n test al, 8\n jz r\n loop f\n mov ax, 4C00h\n int 21h\n",
};
const char* Names[] = {"INT 16h AH=01h poll for a key", "INT 1Ah poll for 36 ticks",
                       "3DAh wait for 140 retraces"};

// A terminal whose one key (Esc) comes two seconds after the program starts.
class LateKey final : public pc::DosProgramTerminal {
  public:
    Clock::time_point due = Clock::now() + std::chrono::seconds(2);
    bool sent = false;
    void show(const pc::DosTextScreen&) override {}
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds wait) override {
        auto now = Clock::now();
        if (!sent && now >= due) {
            sent = true;
            return pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Key, .key = 0x011B};
        }
        if (!sent) std::this_thread::sleep_until(std::min(now + wait, due));
        return std::nullopt;
    }
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_WaitingProgram(benchmark::State& state) {
    auto which = static_cast<std::size_t>(state.range(0));
    pc::TempDirectory c, home, user;
    std::ofstream(c / "WAIT.ASM") << Programs[which];
    std::string build =
        "nasm -f bin -o '" + (c / "WAIT.COM").string() + "' '" + (c / "WAIT.ASM").string() + "'";
    if (std::system(build.c_str()) != 0) return state.SkipWithError("nasm is not installed");
    auto config = pc::loadMachineConfig(home.path(), user.path());
    config.drives = {};
    config.drives[2] = pc::DirDriveConfig{c.path()};
    auto machine = std::make_unique<pc::Machine>(std::move(config));
    double cores = 0;
    for (auto _ : state) {
        LateKey t;
        double cpu = cpuSeconds();
        auto start = Clock::now();
        auto r = pc::RunDosProgram(*machine, "C:\\WAIT.COM", "", t);
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (!r.ok()) return state.SkipWithError(r.failure.c_str());
        cores += (cpuSeconds() - cpu) / wall;
    }
    state.counters["cores"] = cores / static_cast<double>(state.iterations());
    state.SetLabel(std::string(Names[which]) + " (in-process)");
}
BENCHMARK(BM_WaitingProgram)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
