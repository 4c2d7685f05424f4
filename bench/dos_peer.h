#pragma once
// What the platform benchmarks share: timing the peer program in the same run, a reporter
// that keeps each benchmark's time, and the medians of interleaved runs the verdicts use.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace zel_bench {

// Runs a program with its output thrown away and waits for it.
inline void runQuietly(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

class TimeKeeper : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            std::string name = r.benchmark_name();
            times[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// One contestant of a verdict: an untimed preparation, then the timed work.
struct Contestant {
    std::function<void()> prepare;
    std::function<void()> run;
};

// The median milliseconds of each contestant over `rounds`, taking them in turn round after
// round so that all meet the same machine load, caches and disk.
inline std::vector<double> interleavedMedians(const std::vector<Contestant>& contestants,
                                              int rounds) {
    std::vector<std::vector<double>> times(contestants.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < contestants.size(); ++i) {
            if (contestants[i].prepare) contestants[i].prepare();
            auto start = std::chrono::steady_clock::now();
            contestants[i].run();
            times[i].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t.size() % 2 ? t[t.size() / 2]
                                       : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2);
    }
    return medians;
}

}  // namespace zel_bench
