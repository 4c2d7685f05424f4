// CopyFile of a 256 MiB file that sits in the page cache, with the 4096-byte buffer the file
// manager lends, against cp and a plain loop of 4096-byte read and write calls on the same
// file, medians of interleaved runs of the three. An in-process micro benchmark: it prints the
// figures and their ratios, and no verdict.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bench/dos_peer.h"
#include "filemgr/dosfile.h"
#include "pc/dos/host_drive.h"
#include "support/temp_directory.h"

namespace {

constexpr std::size_t CopyBytes = 256u << 20;

const pc::TempDirectory& directory() {
    static pc::TempDirectory dir;
    static bool filled = false;
    if (!filled) {
        std::string chunk(1 << 20, 'c');
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31);
        int fd = ::open((dir / "SOURCE.BIN").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::size_t done = 0; done < CopyBytes; done += chunk.size()) {
            if (::write(fd, chunk.data(), chunk.size()) < 0) break;
        }
        ::close(fd);
        filled = true;
    }
    return dir;
}

void removeCopy() {
    std::filesystem::remove(directory() / "COPY.BIN");
}

void plainLoop() {
    int in = ::open((directory() / "SOURCE.BIN").c_str(), O_RDONLY);
    int out = ::open((directory() / "COPY.BIN").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0 || ::write(out, buffer, static_cast<std::size_t>(n)) != n) break;
    }
    ::close(in);
    ::close(out);
}

struct DosCopier {
    DosCopier() {
        std::vector<std::unique_ptr<pc::Drive>> drives(3);
        drives[2] = std::make_unique<pc::HostDrive>(directory().path());
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
    }
    void copy() { CopyFile(*dos, "C:\\SOURCE.BIN", "C:\\COPY.BIN", buffer); }
    std::unique_ptr<pc::Dos> dos;
    std::string buffer = std::string(4096, ' ');
};

template <class F>
void timeCopies(benchmark::State& state, F copy) {
    for (auto _ : state) {
        state.PauseTiming();
        removeCopy();
        state.ResumeTiming();
        copy();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CopyBytes));
}

void BM_CopyFile(benchmark::State& state) {
    DosCopier copier;
    timeCopies(state, [&] { copier.copy(); });
    if (LastCallFailed()) state.SkipWithError("CopyFile failed");
}
void BM_PlainLoop(benchmark::State& state) {
    timeCopies(state, plainLoop);
}
void BM_Cp(benchmark::State& state) {
    std::string from = (directory() / "SOURCE.BIN").string();
    std::string to = (directory() / "COPY.BIN").string();
    timeCopies(state, [&] { zel_bench::runQuietly({"cp", from, to}); });
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

double secondsOf(const std::function<void()>& run) {
    removeCopy();
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    directory();
    zel_bench::TimeKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);

    DosCopier copier;
    std::string from = (directory() / "SOURCE.BIN").string();
    std::string to = (directory() / "COPY.BIN").string();
    std::vector<double> ours, plain, cp;
    constexpr int Rounds = 7;
    for (int round = 0; round < Rounds; ++round) {  // interleaved: all meet the same machine
        ours.push_back(secondsOf([&] { copier.copy(); }));
        plain.push_back(secondsOf(plainLoop));
        cp.push_back(secondsOf([&] { zel_bench::runQuietly({"cp", from, to}); }));
    }
    removeCopy();
    double mib = static_cast<double>(CopyBytes) / (1 << 20);
    double o = median(ours), p = median(plain), c = median(cp);
    std::printf(
        "medians of %d interleaved runs: CopyFile %.0f MiB/s, plain loop %.0f MiB/s,"
        " cp %.0f MiB/s\n",
        Rounds, mib / o, mib / p, mib / c);
    std::printf("CopyFile time / plain loop: %.3fx\n", o / p);
    std::printf("CopyFile time / cp: %.3fx (in-process, no verdict)\n", o / c);
    return 0;
}
