// The machine's processor: instructions a second on a compute loop, and the time from
// starting a small .COM to its end, beside DOSBox (default core, cycles=auto) starting the
// same program in the same run when it is installed.
#include "pc/cpu/dos_program.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "pc/config.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"
#include "pc/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct Rig {
    pc::TempDirectory c, user;
    std::unique_ptr<pc::Machine> machine;
    Rig() {
        fs::create_directory(c / "ZEL");
        auto config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config));
        auto src = fs::path(__FILE__).parent_path().parent_path() / "tests/cpu/programs";
        std::system(("nasm -f bin -o '" + (c / "HELLO.COM").string() + "' '" +
                     (src / "hello.asm").string() + "'")
                        .c_str());
        std::system(("cd '" + c.path().string() + "' && bcc -Md -o COUNT.COM '" +
                     (src / "count.c").string() + "' 2>/dev/null")
                        .c_str());
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_ComputeLoop(benchmark::State& state) {
    auto& r = rig();
    if (!fs::exists(r.c / "COUNT.COM")) return state.SkipWithError("bcc is not installed");
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        pc::HeadlessDosTerminal t;
        auto result = pc::RunDosProgram(*r.machine, "C:\\COUNT.COM", "", t);
        instructions += result.instructions;
    }
    state.counters["instr/s"] =
        benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComStartToEnd(benchmark::State& state) {
    auto& r = rig();
    for (auto _ : state) {
        pc::HeadlessDosTerminal t;
        benchmark::DoNotOptimize(pc::RunDosProgram(*r.machine, "C:\\HELLO.COM", "", t));
    }
}
BENCHMARK(BM_ComStartToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DosBoxComStartToEnd(benchmark::State& state) {
    auto& r = rig();
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0)
        return state.SkipWithError("no DOSBox");
    std::string cmd =
        "HOME='" + r.user.path().string() +
        "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -noconsole -c 'mount c \"" +
        r.c.path().string() + "\"' -c 'c:' -c 'HELLO.COM > OUT.TXT' -c exit >/dev/null 2>&1";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
}
BENCHMARK(BM_DosBoxComStartToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
