// Replacing a file whole, on host directories and on diskette images: the target holds the
// old contents or the new, never a mixture, and a failed or discarded replacement leaves no
// trace beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"
#include "pc/dos/host_drive.h"
#include "pc/dos/host_replace.h"
#include "pc/dos_fixture.h"
#include "pc/fat12/fat12_drive.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

std::span<const std::byte> bytes(std::string_view s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

std::string hostText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void putHost(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> hostNames(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

using ReplaceOnHost = DosOverHostTest;

TEST_F(ReplaceOnHost, NewAndExistingFilesTakeTheWholeContentsAndNothingIsLeftBeside) {
    EXPECT_EQ(dos->replaceFile("C:\\NEW.TXT", bytes("fresh")), DosError::None);
    EXPECT_EQ(hostText(c.path() / "NEW.TXT"), "fresh");

    putHost(c.path() / "OLD.TXT", "old contents, longer than the new");
    ::chmod((c.path() / "OLD.TXT").c_str(), 0640);
    EXPECT_EQ(dos->replaceFile("C:\\OLD.TXT", bytes("new")), DosError::None);
    EXPECT_EQ(hostText(c.path() / "OLD.TXT"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((c.path() / "OLD.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(hostNames(c.path()), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
}

TEST_F(ReplaceOnHost, ADiscardedReplacementLeavesTheOldFileAndNoTemporary) {
    putHost(c.path() / "KEEP.TXT", "kept");
    auto h = dos->createReplacement("C:\\KEEP.TXT");
    ASSERT_TRUE(h);
    ASSERT_TRUE(dos->write(h.value, bytes("half of a")));
    EXPECT_EQ(hostText(c.path() / "KEEP.TXT"), "kept");  // nothing shows before the commit
    EXPECT_EQ(dos->close(h.value), DosError::None);
    EXPECT_EQ(hostText(c.path() / "KEEP.TXT"), "kept");
    EXPECT_EQ(hostNames(c.path()), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_EQ(dos->commitReplacement(h.value), DosError::InvalidHandle);
}

// A new file shows under no name while it is written (a kill then leaves nothing); one that
// another program makes under its name meanwhile is replaced, as a create replaces a file.
TEST_F(ReplaceOnHost, ANewFileHasNoNameUntilWholeAndReplacesOneMadeMeanwhile) {
    auto discarded = dos->createReplacement("C:\\GONE.TXT");
    ASSERT_TRUE(discarded);
    ASSERT_TRUE(dos->write(discarded.value, bytes("never committed")));
    dos->close(discarded.value);
    auto h = dos->createReplacement("C:\\NEW.TXT");
    ASSERT_TRUE(h);
    ASSERT_TRUE(dos->write(h.value, bytes("whole")));
    for (const auto& name : hostNames(c.path())) EXPECT_EQ(name.front(), '.') << name;
    putHost(c.path() / "NEW.TXT", "made meanwhile");
    EXPECT_EQ(dos->commitReplacement(h.value), DosError::None);
    EXPECT_EQ(hostText(c.path() / "NEW.TXT"), "whole");
    EXPECT_EQ(hostNames(c.path()), std::vector<std::string>{"NEW.TXT"});
    EXPECT_EQ(dos->replaceFile("C:\\FRESH.TXT", bytes("fresh")), DosError::None);
    struct stat st {};
    ASSERT_EQ(::stat((c.path() / "FRESH.TXT").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask) << "a new file takes the user's usual mode";
}

TEST_F(ReplaceOnHost, RefusalsLeaveEverythingAsItWas) {
    putHost(c.path() / "LOCKED.TXT", "locked");
    ::chmod((c.path() / "LOCKED.TXT").c_str(), 0444);
    fs::create_directory(c.path() / "SUB");
    struct Case {
        const char* path;
        DosError error;
    } cases[] = {
        {"C:\\LOCKED.TXT", DosError::AccessDenied},
        {"C:\\SUB", DosError::AccessDenied},
        {"C:\\NOWHERE\\X.TXT", DosError::PathNotFound},
        {"Q:\\X.TXT", DosError::InvalidDrive},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(dos->replaceFile(k.path, bytes("x")), k.error) << k.path;
    }
    EXPECT_EQ(hostText(c.path() / "LOCKED.TXT"), "locked");
    EXPECT_EQ(hostNames(c.path()), (std::vector<std::string>{"LOCKED.TXT", "SUB"}));
    // A plain handle cannot be committed.
    auto plain = dos->create("C:\\PLAIN.TXT", 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(dos->commitReplacement(plain.value), DosError::InvalidHandle);
    dos->close(plain.value);
}

// Only what a killed writer abandoned goes: a temporary that its writer still holds locked,
// one written since the cut-off, and files that only look alike all stay.
TEST_F(ReplaceOnHost, AbandonedTemporariesAreRemovedAndNothingElse) {
    const auto now = std::chrono::system_clock::now();
    auto aged = [&](const char* name) {
        putHost(c.path() / name, "left");
        struct timespec times[2] = {{0, UTIME_OMIT}, {805'000'000, 0}};  // May 1995
        ::utimensat(AT_FDCWD, (c.path() / name).c_str(), times, 0);
    };
    aged(".NOTE.TXT.zelnew");
    aged(".zelnew-41-7.tmp");
    aged(".HELD.TXT.zelnew");
    aged("KEEP.zelnew");
    aged(".zelnew-notes");
    putHost(c.path() / ".FRESH.TXT.zelnew", "being written");
    int held = ::open((c.path() / ".HELD.TXT.zelnew").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(removeAbandonedTemporaries(c.path(), now - std::chrono::seconds(1)), 2u);
    ::close(held);
    EXPECT_EQ(hostNames(c.path()),
              (std::vector<std::string>{".FRESH.TXT.zelnew", ".HELD.TXT.zelnew", ".zelnew-notes",
                                        "KEEP.zelnew"}));
}

TEST_F(ReplaceOnHost, ALinkInsideTheDriveKeepsPointingAtTheReplacedFile) {
    putHost(c.path() / "REAL.TXT", "old");
    fs::create_symlink("REAL.TXT", c.path() / "LINK.TXT");
    EXPECT_EQ(dos->replaceFile("C:\\LINK.TXT", bytes("through the link")), DosError::None);
    EXPECT_TRUE(fs::is_symlink(c.path() / "LINK.TXT"));
    EXPECT_EQ(hostText(c.path() / "REAL.TXT"), "through the link");
}

// A real, small file system that fills up.
TEST(ReplaceOnFullHostDisk, TheOldFileSurvivesAndNoTemporaryIsLeft) {
    TempDirectory mountPoint;
    if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        const fs::path& p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{mountPoint.path()};
    putHost(mountPoint.path() / "NOTE.TXT", "the old note");
    std::vector<std::unique_ptr<Drive>> drives(26);
    drives[2] = std::make_unique<HostDrive>(mountPoint.path());
    Dos dos(std::move(drives), DosVersionNumber{}, 2);
    std::string huge(256 * 1024, 'x');
    EXPECT_EQ(dos.replaceFile("C:\\NOTE.TXT", bytes(huge)), DosError::DiskFull);
    EXPECT_EQ(hostText(mountPoint.path() / "NOTE.TXT"), "the old note");
    EXPECT_EQ(hostNames(mountPoint.path()), std::vector<std::string>{"NOTE.TXT"});
}

// A 1.44 MB diskette in A:, judged afterwards by fsck.fat and mtools.
struct ReplaceOnDiskette : ::testing::Test {
    ReplaceOnDiskette() : bios({DisketteDriveConfig{DisketteDriveType::M1_44, image()}, {}}) {
        auto r = diskette_test::mtool("mformat", image(), "-C -f 1440 ::");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::unique_ptr<Drive>> drives;
        drives.push_back(makeFat12Drive(bios, 0));
        dos = std::make_unique<Dos>(std::move(drives), DosVersionNumber{}, 0);
    }
    fs::path image() const { return dir / "a.img"; }
    std::string type(const std::string& name) {
        return diskette_test::mtool("mtype", image(), "::" + name).output;
    }
    std::string listing() { return diskette_test::mtool("mdir", image(), "-b ::").output; }
    void expectClean() {
        auto v = diskette_test::fsck(image());
        EXPECT_TRUE(v.clean()) << v.output;
    }

    diskette_test::TempDir dir;
    ImageDisketteBios bios;
    std::unique_ptr<Dos> dos;
};

TEST_F(ReplaceOnDiskette, ReplacesAndCreatesWithTheVolumeClean) {
    std::string big(5000, 'b');
    ASSERT_EQ(dos->replaceFile("A:\\NOTE.TXT", bytes(big)), DosError::None);
    ASSERT_EQ(dos->replaceFile("A:\\NOTE.TXT", bytes("short")), DosError::None);
    EXPECT_EQ(type("NOTE.TXT"), "short");
    EXPECT_EQ(listing(), "::/NOTE.TXT\n");
    expectClean();
}

TEST_F(ReplaceOnDiskette, ADiscardOrAFullDisketteKeepsTheOldFile) {
    ASSERT_EQ(dos->replaceFile("A:\\NOTE.TXT", bytes("old")), DosError::None);
    auto h = dos->createReplacement("A:\\NOTE.TXT");
    ASSERT_TRUE(h);
    ASSERT_TRUE(dos->write(h.value, bytes("never committed")));
    dos->close(h.value);
    std::string tooBig(1500 * 1024, 'z');
    EXPECT_EQ(dos->replaceFile("A:\\NOTE.TXT", bytes(tooBig)), DosError::DiskFull);
    EXPECT_EQ(type("NOTE.TXT"), "old");
    EXPECT_EQ(listing(), "::/NOTE.TXT\n");
    expectClean();
}

// What a writer killed part-way leaves, its hidden temporary holding clusters, goes with the
// next replacement in that directory; a file that only looks alike stays.
TEST_F(ReplaceOnDiskette, ATemporaryLeftByAKilledWriterGoesWithTheNextReplacement) {
    auto host = dir / "left";
    std::ofstream(host, std::ios::binary) << std::string(100 * 1024, 'x');
    for (const char* name : {"ZELNEW.000", "ZELNEW.TXT"}) {
        auto r = diskette_test::mtool("mcopy", image(), host.string() + " ::" + name);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        r = diskette_test::mtool("mattrib", image(), std::string("+h ::") + name);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    auto before = dos->diskFree(1);
    ASSERT_EQ(dos->replaceFile("A:\\NOTE.TXT", bytes("note")), DosError::None);
    EXPECT_EQ(diskette_test::mtool("mdir", image(), "-a -b ::").output,
              "::/NOTE.TXT\n::/ZELNEW.TXT\n");
    EXPECT_EQ(dos->diskFree(1).value.availableClusters,
              before.value.availableClusters + 200 - 1);  // 100 KB freed, one sector taken
    expectClean();
}

}  // namespace
}  // namespace pc
