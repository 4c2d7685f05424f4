#pragma once
// Copies killed at random instants. Each round a child process builds its machine afresh and
// copies a file over a good one; the parent sends it SIGKILL at a random instant within the
// time a whole copy takes, then looks at the destination. It must hold the old file or the
// new one, whole: anything else is a broken round.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "filemgr/dosfile.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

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

// The machine a child copies on: C: and D: host directories, A: the diskette image.
struct Drives {
    pc::TempDirectory c, d, user;
    std::filesystem::path image = user / "a.img";

    pc::MachineConfig config() const {
        pc::MachineConfig config = pc::loadMachineConfig(c.path(), user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        return config;
    }
    void copy(const char* source, const char* destination) const {
        pc::Machine machine(config());
        std::string buffer(4096, ' ');
        CopyFile(machine.dos(), source, destination, buffer);
    }
};

// Bytes that differ from position to position and between salts.
inline std::string pattern(std::size_t n, unsigned salt) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + salt) >> 5);
    return s;
}

inline std::optional<std::string> hostBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void putBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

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
