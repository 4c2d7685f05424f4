// The machine's processor beside DOSBox's two cores in the same run: instructions a second on
// the bcc compute loop (tests/cpu/programs/rounds.c), and the time from starting a small .COM
// to its first output.
//
// Each rate is taken from two numbers of rounds: the extra rounds' instructions (counted once
// on our machine, where the loop executes the same instructions) over the extra wall time, so
// start-up and exit drop out. Ours runs as a person runs a program (nothing counted while it
// runs); DOSBox with cycles=max and core=normal or core=dynamic, headless.
#include "pc/cpu/dos_program.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pc/config.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool haveDosBox() {
    return std::system("command -v dosbox >/dev/null 2>&1") == 0;
}

struct Rig {
    pc::TempDirectory c, home, user;
    std::unique_ptr<pc::Machine> machine;
    bool built = false;
    Rig() {
        auto config = pc::loadMachineConfig(home.path(), user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config));
        auto src = fs::path(__FILE__).parent_path().parent_path() / "tests/cpu/programs";
        built = std::system(("nasm -f bin -o '" + (c / "HELLO.COM").string() + "' '" +
                             (src / "hello.asm").string() + "' && cd '" + c.path().string() +
                             "' && bcc -Md -o ROUNDS.COM '" + (src / "rounds.c").string() +
                             "' 2>/dev/null")
                                .c_str()) == 0;
        c.write("NORMAL.CNF", "[cpu]\ncore=normal\ncycles=max\n");
        c.write("DYNAMIC.CNF", "[cpu]\ncore=dynamic\ncycles=max\n");
    }

    // Counted: a limit makes the machine count (by blocks, as they start).
    std::uint64_t ourInstructions(int rounds) {
        pc::HeadlessDosTerminal t;
        pc::DosProgramOptions counted;
        counted.instructionLimit = std::uint64_t{1} << 50;
        return pc::RunDosProgram(*machine, "C:\\ROUNDS.COM", " " + std::to_string(rounds), t,
                                 counted)
            .instructions;
    }

    // As a person runs it: nothing counted.
    double ourSeconds(int rounds) {
        pc::HeadlessDosTerminal t;
        auto start = Clock::now();
        pc::RunDosProgram(*machine, "C:\\ROUNDS.COM", " " + std::to_string(rounds), t);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // DOSBox run headless on C:, the command's output redirected to OUT.TXT; the pid, so the
    // caller can watch the file while it runs.
    pid_t startDosBox(const std::string& command, const std::string& conf) {
        fs::remove(c / "OUT.TXT");
        std::string line = "cd '" + c.path().string() + "' && HOME='" + user.path().string() +
                           "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec dosbox " +
                           (conf.empty() ? "" : "-conf " + conf + " ") +
                           "-noconsole -noautoexec -c 'mount c \"" + c.path().string() +
                           "\"' -c c: -c '" + command + " > OUT.TXT' -c exit >/dev/null 2>&1";
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    static bool finish(pid_t pid) {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    std::optional<double> dosBoxSeconds(const std::string& command, const std::string& conf) {
        auto start = Clock::now();
        if (!finish(startDosBox(command, conf))) return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

constexpr int FewRounds = 100;
constexpr int ManyRounds = 20000;

void BM_ComputeLoop(benchmark::State& state) {
    auto& r = rig();
    if (!r.built) return state.SkipWithError("nasm or bcc is not installed");
    double extra =
        static_cast<double>(r.ourInstructions(ManyRounds) - r.ourInstructions(FewRounds));
    double seconds = 0;
    for (auto _ : state) seconds += r.ourSeconds(ManyRounds) - r.ourSeconds(FewRounds);
    state.counters["instr/s"] = extra * static_cast<double>(state.iterations()) / seconds;
    state.SetLabel("ours (Unicorn), " + std::to_string(FewRounds) + " and " +
                   std::to_string(ManyRounds) + " rounds");
}
BENCHMARK(BM_ComputeLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// range(0): 0 for core=normal, 1 for core=dynamic, both at cycles=max.
void BM_DosBoxComputeLoop(benchmark::State& state) {
    auto& r = rig();
    if (!r.built) return state.SkipWithError("nasm or bcc is not installed");
    if (!haveDosBox()) return state.SkipWithError("DOSBox is not installed");
    bool dynamic = state.range(0) == 1;
    std::string conf = (r.c / (dynamic ? "DYNAMIC.CNF" : "NORMAL.CNF")).string();
    double extra =
        static_cast<double>(r.ourInstructions(ManyRounds) - r.ourInstructions(FewRounds));
    double seconds = 0;
    for (auto _ : state) {
        auto a = r.dosBoxSeconds("ROUNDS " + std::to_string(FewRounds), conf);
        auto b = r.dosBoxSeconds("ROUNDS " + std::to_string(ManyRounds), conf);
        if (!a || !b) return state.SkipWithError("DOSBox did not run the program");
        seconds += *b - *a;
    }
    state.counters["instr/s"] = extra * static_cast<double>(state.iterations()) / seconds;
    state.SetLabel(dynamic ? "DOSBox 0.74, core=dynamic cycles=max"
                           : "DOSBox 0.74, core=normal cycles=max");
}
BENCHMARK(BM_DosBoxComputeLoop)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The time from the call to the program's first byte on the console.
class FirstOutput final : public pc::DosProgramTerminal {
  public:
    Clock::time_point at{};
    void show(const pc::DosTextScreen&) override {}
    std::optional<pc::DosTerminalEvent> poll(std::chrono::milliseconds) override {
        return pc::DosTerminalEvent{.kind = pc::DosTerminalEvent::Kind::Closed};
    }
    void consoleOutput(std::string_view) override {
        if (at == Clock::time_point{}) at = Clock::now();
    }
};

void BM_ComStartToFirstOutput(benchmark::State& state) {
    auto& r = rig();
    if (!r.built) return state.SkipWithError("nasm or bcc is not installed");
    for (auto _ : state) {
        FirstOutput t;
        auto start = Clock::now();
        benchmark::DoNotOptimize(pc::RunDosProgram(*r.machine, "C:\\HELLO.COM", "", t));
        state.SetIterationTime(std::chrono::duration<double>(t.at - start).count());
    }
    state.SetLabel("ours");
}
BENCHMARK(BM_ComStartToFirstOutput)->Unit(benchmark::kMillisecond)->UseManualTime();

// DOSBox from its start to the first bytes of HELLO.COM's output in the redirected file.
void BM_DosBoxComStartToFirstOutput(benchmark::State& state) {
    auto& r = rig();
    if (!r.built) return state.SkipWithError("nasm or bcc is not installed");
    if (!haveDosBox()) return state.SkipWithError("DOSBox is not installed");
    for (auto _ : state) {
        auto start = Clock::now();
        pid_t pid = r.startDosBox("HELLO", "");
        std::optional<Clock::time_point> first;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            std::error_code ec;
            if (!first && fs::file_size(r.c / "OUT.TXT", ec) > 0 && !ec) first = Clock::now();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!first && fs::exists(r.c / "OUT.TXT")) first = Clock::now();
        if (!first) return state.SkipWithError("DOSBox did not run the program");
        state.SetIterationTime(std::chrono::duration<double>(*first - start).count());
    }
    state.SetLabel("DOSBox 0.74, default settings");
}
BENCHMARK(BM_DosBoxComStartToFirstOutput)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
