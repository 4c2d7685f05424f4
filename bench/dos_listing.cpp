// Listing a directory of 10,000 host files through find-first and find-next, with every
// name that is no 8.3 name aliased, against `ls -f` on the same directory: one pass of the
// DOS layer (what the panel waits for is bench/panel_listing.py). Medians of interleaved runs;
// an in-process micro benchmark, so it prints the ratio and no verdict.

#include <cstdio>
#include <memory>

#include "bench/dos_peer.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "support/temp_directory.h"

namespace {

constexpr int FileCount = 10'000;

const pc::TempDirectory& directory() {
    static pc::TempDirectory dir;
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < FileCount; ++i) {
            // Half plain 8.3 names, half long names sharing one prefix (the hard case).
            std::string name = i % 2 ? "file" + std::to_string(i) + ".txt"
                                     : "Long report number " + std::to_string(i) + ".text";
            dir.write(name, "x");
        }
        filled = true;
    }
    return dir;
}

std::unique_ptr<pc::Dos> makeDos() {
    std::vector<std::unique_ptr<pc::Drive>> drives(3);
    drives[2] = std::make_unique<pc::HostDrive>(directory().path());
    return std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
}

int listOnce(pc::Dos& dos) {
    pc::DiskTransferArea dta;
    int count = 0;
    if (dos.findFirst("C:\\*.*", 0x37, dta) == pc::DosError::None) {
        do ++count;
        while (dos.findNext(dta) == pc::DosError::None);
    }
    return count;
}

void BM_DosFindFirstNext(benchmark::State& state) {
    auto dos = makeDos();
    for (auto _ : state) {
        int count = listOnce(*dos);
        if (count != FileCount) state.SkipWithError("wrong number of entries");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_DosFindFirstNext)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsF(benchmark::State& state) {
    std::string path = directory().path().string();
    for (auto _ : state) zel_bench::runQuietly({"ls", "-f", path});
}
BENCHMARK(BM_LsF)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    directory();
    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    auto dos = makeDos();
    std::string path = directory().path().string();
    constexpr int Rounds = 15;
    auto m =
        zel_bench::interleavedMedians({{nullptr, [&] { benchmark::DoNotOptimize(listOnce(*dos)); }},
                                       {nullptr,
                                        [&] {
                                            zel_bench::runQuietly({"ls", "-f", path});
                                        }}},
                                      Rounds);
    double ratio = m[0] / m[1];
    std::printf("medians of %d interleaved runs: DOS listing %.2f ms, ls -f %.2f ms\n", Rounds,
                m[0], m[1]);
    std::printf("DOS listing of %d files / ls -f: %.2fx (in-process, no verdict)\n", FileCount,
                ratio);
    return 0;
}
