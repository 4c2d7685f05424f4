// DIR of a host directory of 10,000 files through the command interpreter, its output
// redirected to NUL, against `ls -l` on the same directory. An in-process micro benchmark: it
// prints the ratio and no verdict.

#include <cstdio>
#include <fstream>
#include <memory>

#include "bench/dos_peer.h"
#include "command/command_interpreter.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace {

constexpr int FileCount = 10'000;

struct Bench {
    pc::TempDirectory c, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;

    Bench() {
        std::filesystem::create_directories(c / "ZEL");
        std::filesystem::create_directories(c / "MANY");
        for (int i = 0; i < FileCount; ++i)
            std::ofstream(c / "MANY" / ("F" + std::to_string(i) + ".TXT")) << "x";
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_Dir(benchmark::State& state) {
    pc::command::InterpreterSettings s{bench().machine->desktopDirectory(), "",
                                       [](std::string_view) {}};
    pc::command::CommandInterpreter ci(bench().machine->dos(), s);
    for (auto _ : state) benchmark::DoNotOptimize(ci.runCommand("dir C:\\MANY > NUL"));
}
BENCHMARK(BM_Dir)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsL(benchmark::State& state) {
    std::string path = (bench().c / "MANY").string();
    for (auto _ : state) zel_bench::runQuietly({"ls", "-l", path});
}
BENCHMARK(BM_LsL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench();
    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    double ours = keeper.times["BM_Dir"];
    double peer = keeper.times["BM_LsL"];
    if (ours <= 0 || peer <= 0) return 0;
    double ratio = ours / peer;
    std::printf("DIR of %d files / ls -l: %.2fx (in-process, no verdict)\n", FileCount, ratio);
    return 0;
}
