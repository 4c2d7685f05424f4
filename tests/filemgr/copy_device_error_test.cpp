// A device error part-way through a copy: drive B:'s diskette holds BIG.BIN across a track
// that cannot be read, so the copy has written some 160 KB before its reads fail. Whatever
// the destination, nothing of the copy may be left behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filemgr/dosfile.h"
#include "filemgr_desk.h"

namespace {

using fmtest::Desk;
using fmtest::q;
using fmtest::sh;
using fmtest::write;
namespace fs = std::filesystem;

std::string bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 >> 5);
    return s;
}

// B:'s diskette: BIG.BIN first, so it lies in sectors 33 to 619 (tracks 1 to 34 of 18
// sectors), then SMALL.TXT and LAST.TXT. Track 20 (cylinder 10, head 0) is unreadable.
struct BadSourceDiskette {
    BadSourceDiskette() {
        fs::path b = desk.user / "none.img";
        sh("mkfs.fat -C " + q(b) + " 1440 >/dev/null");
        write(desk.user / "BIG.BIN", bytes(300000));
        write(desk.user / "SMALL.TXT", "small\r\n");
        write(desk.user / "LAST.TXT", "last\r\n");
        for (const char* n : {"BIG.BIN", "SMALL.TXT", "LAST.TXT"})
            EXPECT_EQ(sh("mcopy -i " + q(b) + " " + q(desk.user / n) + " ::" + n).exitCode, 0);
        pc::DisketteFaults::BadTrack bad;
        bad.cylinder = 10;
        bad.head = 0;
        desk.machine->diskettes().faults(1).badTracks.push_back(bad);
    }
    Desk desk;
    std::string buffer = std::string(4096, ' ');
};

TEST(CopyFileDeviceError, PartWayLeavesNoDestinationOnAHostDriveOrADiskette) {
    BadSourceDiskette k;
    Desk& desk = k.desk;
    std::int32_t freeBefore = DiskFree(desk.machine->dos(), "A");
    for (const char* destination : {"A:\\BIG.BIN", "D:\\BIG.BIN"}) {
        CopyFile(desk.machine->dos(), "B:\\BIG.BIN", destination, k.buffer);
        EXPECT_EQ(LastCallFailed(), -1) << destination;
    }
    EXPECT_EQ(desk.mdir().output, "");
    EXPECT_EQ(DiskFree(desk.machine->dos(), "A"), freeBefore);
    EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
    EXPECT_FALSE(fs::exists(desk.d / "BIG.BIN"));

    // The same copy once the track reads again is whole: the fault was part-way, not at once.
    desk.machine->diskettes().faults(1).badTracks.clear();
    CopyFile(desk.machine->dos(), "B:\\BIG.BIN", "A:\\BIG.BIN", k.buffer);
    EXPECT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(desk.mtype("BIG.BIN").output, bytes(300000));
}

TEST(CopyFileDeviceError, PartWayOverAGoodFileLeavesItByteForByte) {
    BadSourceDiskette k;
    Desk& desk = k.desk;
    const std::string old = bytes(5000) + "old";
    write(desk.user / "OLD.BIN", old);
    ASSERT_EQ(
        sh("mcopy -i " + q(desk.image) + " " + q(desk.user / "OLD.BIN") + " ::BIG.BIN").exitCode,
        0);
    write(desk.d / "BIG.BIN", old);
    for (const char* destination : {"A:\\BIG.BIN", "D:\\BIG.BIN"}) {
        CopyFile(desk.machine->dos(), "B:\\BIG.BIN", destination, k.buffer);
        EXPECT_EQ(LastCallFailed(), -1) << destination;
    }
    EXPECT_EQ(desk.mtype("BIG.BIN").output, old);
    EXPECT_EQ(desk.mdir().output, "::/BIG.BIN\n");
    EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
    EXPECT_EQ(fmtest::sh("cat " + q(desk.d / "BIG.BIN")).output, old);
    EXPECT_EQ(std::distance(fs::directory_iterator(desk.d.path()), {}), 1);
}

TEST(CopyFileDeviceError, CopyButtonStopsThereKeepingTheFilesCopiedBefore) {
    BadSourceDiskette k;
    Desk& desk = k.desk;
    desk.start();
    desk.setDir("Dir1", "B:\\");
    for (const char* n : {"SMALL.TXT", "BIG.BIN", "LAST.TXT"}) desk.tag(n);
    desk.setDir("Dir2", "A:\\");
    desk.click("cpybut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text, "Error Check Disk");
    EXPECT_EQ(desk.label("tclab"), " 3/ 2");
    EXPECT_EQ(desk.mdir().output, "::/SMALL.TXT\n");
    EXPECT_EQ(desk.mtype("SMALL.TXT").output, "small\r\n");
    EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
}

}  // namespace
