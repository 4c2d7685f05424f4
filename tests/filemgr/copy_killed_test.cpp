// COPY over a good file, killed at random instants: on a host drive and on a diskette image
// the destination is the old file or the new one, whole. bench_copy_killed runs more rounds.

#include <gtest/gtest.h>

#include "filemgr/dosfile.h"
#include "filemgr_desk.h"
#include "killed_copy.h"

namespace {

using fmtest::q;
using fmtest::sh;
using fmtest::write;
namespace fs = std::filesystem;

std::string pattern(std::size_t n, unsigned salt) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + salt) >> 5);
    return s;
}

std::optional<std::string> hostBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The machine a child copies on: C: and D: host directories, A: the diskette image.
struct Drives {
    pc::TempDirectory c, d, user;
    fs::path image = user / "a.img";

    void copy(const char* source, const char* destination) const {
        pc::MachineConfig config = pc::loadMachineConfig(c.path(), user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        pc::Machine machine(std::move(config));
        std::string buffer(4096, ' ');
        CopyFile(machine.dos(), source, destination, buffer);
    }
};

TEST(CopyKilled, LeavesTheOldFileOrTheNewOneOnAHostDriveAndOnADiskette) {
    Drives drives;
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
    // What a kill leaves on the diskette is a sound volume.
    auto fsck = sh("fsck.fat -n " + q(drives.image));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.output;
}

}  // namespace
