// COPY over a good file, killed at random instants: on a host drive and on a diskette image
// the destination is the old file or the new one, whole. bench_copy_killed runs more rounds.

#include <gtest/gtest.h>

#include <sstream>

#include "filemgr/dosfile.h"
#include "filemgr_desk.h"
#include "killed_copy.h"

namespace {

using fmtest::q;
using fmtest::sh;
using fmtest::write;
namespace fs = std::filesystem;

using killed_copy::hostBytes;
using killed_copy::pattern;

TEST(CopyKilled, LeavesTheOldFileOrTheNewOneOnAHostDriveAndOnADiskette) {
    killed_copy::Drives drives;
    killed_copy::Plan host{
        .copy = [&] { drives.copy("C:\\NEW.BIN", "D:\\GOOD.BIN"); },
        .restore = [&] { write(drives.d / "GOOD.BIN", pattern(1 << 20, 1)); },
        .destination = [&] { return hostBytes(drives.d / "GOOD.BIN"); },
        .oldBytes = pattern(1 << 20, 1),
        .newBytes = pattern(8 << 20, 2),
    };
    write(drives.c / "NEW.BIN", host.newBytes);

    // The diskette holds the old file; each round starts from the same image.
    sh("mkfs.fat -C " + q(drives.image) + " 1440 >/dev/null");
    write(drives.user / "GOOD.BIN", pattern(300 * 1024, 3));
    sh("mcopy -i " + q(drives.image) + " " + q(drives.user / "GOOD.BIN") + " ::GOOD.BIN");
    const std::string pristine = *hostBytes(drives.image);
    killed_copy::Plan diskette{
        .copy = [&] { drives.copy("C:\\SMALL.BIN", "A:\\GOOD.BIN"); },
        .restore = [&] { write(drives.image, pristine); },
        .destination = [&]() -> std::optional<std::string> {
            auto r = sh("mtype -i " + q(drives.image) + " ::GOOD.BIN");
            if (r.exitCode != 0) return std::nullopt;
            return r.output;
        },
        .oldBytes = pattern(300 * 1024, 3),
        .newBytes = pattern(700 * 1024, 4),
    };
    write(drives.c / "SMALL.BIN", diskette.newBytes);

    struct Case {
        const char* name;
        const killed_copy::Plan& plan;
        int rounds;
    } cases[] = {{"host drive", host, 20}, {"diskette", diskette, 10}};
    for (const auto& k : cases) {
        auto tally = killed_copy::run(k.plan, k.rounds, 31);
        EXPECT_EQ(tally.broken, 0)
            << k.name << ": " << tally.old << " old, " << tally.fresh << " new";
        EXPECT_LT(tally.finishedBeforeTheKill, k.rounds) << k.name << ": no copy was cut";
    }
    // What a kill leaves on the diskette, once the next copy has cleared away a temporary
    // it may have cut short, is a sound volume, at worst with lost clusters (the old file's,
    // when the kill came between the switch and their release), as a cut leaves under DOS.
    drives.copy("C:\\SMALL.BIN", "A:\\GOOD.BIN");
    auto fsck = sh("fsck.fat -n " + q(drives.image));
    std::istringstream lines(fsck.output);
    for (std::string line; std::getline(lines, line);) {
        const bool fine = line.starts_with("fsck.fat ") || line.starts_with("Reclaimed ") ||
                          line == "Leaving filesystem unchanged." || line.empty() ||
                          line.find(" files, ") != std::string::npos;
        EXPECT_TRUE(fine) << fsck.output;
    }
}

}  // namespace
