// A batch of 10,000 SET, IF and GOTO lines run by the command interpreter (target: under
// 100 ms), and a GOTO loop of 100,000 jumps that must not grow the process (target: less than
// 1 MB more at its end than after the first 1,000 jumps).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/dos_peer.h"
#include "command/command_interpreter.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace {

constexpr int Lines = 10'000;
constexpr int Jumps = 100'000;

struct Bench {
    pc::TempDirectory c, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;

    Bench() {
        std::filesystem::create_directories(c / "ZEL");
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        // Blocks of four lines: a variable set, tested and jumped over one line that never runs.
        std::ofstream batch(c / "ZEL" / "LINES.BAT", std::ios::binary);
        batch << "@echo off\r\n";
        for (int i = 1; batch.tellp() >= 0 && i * 4 < Lines; ++i)
            batch << "set V=" << i << "\r\nif \"%V%\"==\"" << i << "\" goto L" << i
                  << "\r\necho never\r\n:L" << i << "\r\n";
        std::ofstream(c / "ZEL" / "LOOP.BAT", std::ios::binary)
            << "@echo off\r\n:top\r\ngoto top\r\n";
    }

    pc::command::CommandInterpreter interpreter(std::function<bool()> interrupted = {}) {
        pc::command::InterpreterSettings s{machine->desktopDirectory(), "",
                                           [](std::string_view) {}};
        s.interrupted = std::move(interrupted);
        s.readKey = []() -> std::optional<char> { return 'Y'; };
        return pc::command::CommandInterpreter(machine->dos(), s);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_BatchOfTenThousandLines(benchmark::State& state) {
    auto ci = bench().interpreter();
    for (auto _ : state) benchmark::DoNotOptimize(ci.runCommand("LINES"));
}
BENCHMARK(BM_BatchOfTenThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();

long maxResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The loop runs until a Ctrl+C, pressed after the given number of jumps.
long loopGrowth() {
    long afterWarmUp = 0;
    int checks = 0;
    auto ci = bench().interpreter([&] {
        if (++checks == 1'000) afterWarmUp = maxResidentKilobytes();
        return checks > Jumps;
    });
    ci.runCommand("LOOP");
    return maxResidentKilobytes() - afterWarmUp;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench();
    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    double ms = keeper.times["BM_BatchOfTenThousandLines"];
    long growth = loopGrowth();
    bool fast = ms > 0 && ms < 100.0;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed memory back on purpose, so only a plain build can tell.
    bool flat = true;
    std::printf("(memory growth is judged only in a build without the address sanitizer)\n");
#else
    bool flat = growth < 1024;
#endif
    std::printf("batch of %d lines: %.1f ms (target: under 100 ms) %s\n", Lines, ms,
                fast ? "PASS" : "FAIL");
    std::printf("GOTO loop of %d jumps: grew %ld KB (target: under 1024 KB) %s\n", Jumps, growth,
                flat ? "PASS" : "FAIL");
    return fast && flat ? 0 : 1;
}
