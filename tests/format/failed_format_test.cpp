// A format that fails leaves the diskette as it was: the work is done on a stand-in beside
// the image, which takes the image's place only once the format has succeeded.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "diskette/image_tools.h"
#include "format/floppy_format.h"
#include "pc/bios_diskette.h"

namespace {

using namespace diskette_test;
using Type = pc::DisketteDriveType;

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A 720 KB diskette holding one file, in a drive of the given directory.
struct Diskette {
    explicit Diskette(const fs::path& where) : dir(where) {
        EXPECT_EQ(mtool("mformat", image(), "-C -f 720 ::").exitCode, 0);
        writeFile(dir / "x.bin", pattern(30000, 7));
        EXPECT_EQ(mtool("mcopy", image(), quoted(dir / "x.bin") + " ::X.BIN").exitCode, 0);
        fs::remove(dir / "x.bin");
        before = readFile(image());
    }
    fs::path image() const { return dir / "a.img"; }
    std::uint16_t format(pc::ImageDisketteBios& bios, std::int16_t capacity) {
        std::array<std::uint16_t, format::FormatBufferWords> buffer{};
        return format::FormatFloppy(bios, 0, capacity, buffer);
    }
    fs::path dir;
    std::vector<std::uint8_t> before;
};

TEST(FailedFormat, LeavesTheImageAsItWasAndNoStandInBeside) {
    const struct {
        const char* name;
        std::function<void(pc::DisketteFaults&)> fault;
    } cases[] = {
        {"first cylinder will not format",
         [](pc::DisketteFaults& f) {
             f.badTracks.push_back({0, 0, true, 0x20, -1});
         }},
        {"the tables cannot be written", [](pc::DisketteFaults& f) { f.writeStatus = 0x20; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Diskette disk(dir.path());
        pc::ImageDisketteBios bios({pc::DisketteDriveConfig{Type::M1_44, disk.image()}, {}});
        c.fault(bios.faults(0));
        EXPECT_NE(disk.format(bios, 1440), format::format_result::Done);
        EXPECT_EQ(readFile(disk.image()), disk.before);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.img"});
    }
}

TEST(FailedFormat, AHostFileSystemThatFillsUpKeepsTheOldDiskette) {
    TempDir dir;
    // Room for the old image and a little more, not for a second whole image.
    if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=900k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        const fs::path& p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{dir.path()};
    Diskette disk(dir.path());
    pc::ImageDisketteBios bios({pc::DisketteDriveConfig{Type::M1_44, disk.image()}, {}});
    EXPECT_NE(disk.format(bios, 1440), format::format_result::Done);
    EXPECT_EQ(readFile(disk.image()), disk.before);
    EXPECT_TRUE(fsck(disk.image()).clean());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.img"});
}

TEST(FailedFormat, ASuccessfulFormatReplacesTheImageKeepingItsPermissions) {
    TempDir dir;
    Diskette disk(dir.path());
    fs::permissions(disk.image(), fs::perms::owner_read | fs::perms::owner_write);
    pc::ImageDisketteBios bios({pc::DisketteDriveConfig{Type::M1_44, disk.image()}, {}});
    ASSERT_EQ(disk.format(bios, 1440), format::format_result::Done);
    EXPECT_EQ(readFile(disk.image()).size(), 1474560u);
    auto check = fsck(disk.image());
    EXPECT_TRUE(check.clean()) << check.output;
    EXPECT_EQ(fs::status(disk.image()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.img"});
}

}  // namespace
