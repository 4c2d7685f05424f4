#pragma once
// Copies killed at random instants. Each round a child process builds its machine afresh and
// copies a file over a good one; the parent sends it SIGKILL at a random instant within the
// time a whole copy takes, then looks at the destination. It must hold the old file or the
// new one, whole: anything else is a broken round.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace killed_copy {

struct Plan {
    std::function<void()> copy;                               // runs in the child
    std::function<void()> restore;                            // the old destination back
    std::function<std::optional<std::string>()> destination;  // what it holds now
    std::string oldBytes, newBytes;
};

struct Tally {
    int old = 0, fresh = 0, broken = 0;
    int finishedBeforeTheKill = 0;
};

namespace detail {

// Runs one copy in a child; kills it after `after` unless it is left to finish. True when the
// child ended by itself.
inline bool copyInChild(const Plan& plan, std::optional<std::chrono::microseconds> after) {
    pid_t child = ::fork();
    if (child == 0) {
        plan.copy();
        ::_exit(0);
    }
    if (after) {
        std::this_thread::sleep_for(*after);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status);
}

}  // namespace detail

inline Tally run(const Plan& plan, int rounds, unsigned seed) {
    plan.restore();
    auto started = std::chrono::steady_clock::now();
    detail::copyInChild(plan, std::nullopt);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> instant(0, whole.count() + whole.count() / 5);
    Tally tally;
    for (int i = 0; i < rounds; ++i) {
        plan.restore();
        if (detail::copyInChild(plan, std::chrono::microseconds(instant(random))))
            ++tally.finishedBeforeTheKill;
        auto now = plan.destination();
        if (now == plan.oldBytes) {
            ++tally.old;
        } else if (now == plan.newBytes) {
            ++tally.fresh;
        } else {
            ++tally.broken;
        }
    }
    return tally;
}

}  // namespace killed_copy
