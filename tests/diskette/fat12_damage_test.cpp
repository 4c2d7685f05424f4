/*
 * Damages a 720 KB FAT12 image in 100 repeatable ways and lets the drive read and change what it
 * can still reach. What the requests answer does not count: a seed passes when the calls come back
 * and the image file has kept its size. One drive object serves all the seeds while the image
 * under it is rewritten, so it must also cope with a new volume at the same path.
 */
#include <gtest/gtest.h>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"
#include "pc/fat12/fat12_drive.h"

namespace {

using namespace diskette_test;
using pc::DosPath;

// Lists every directory it can reach (a damaged volume may link a directory to itself, so the
// walk stops at a depth) and reads every file, ignoring what each request answers.
void walk(pc::Drive& drive, const DosPath& dir, int depth) {
    auto entries = drive.readDirectory(dir);
    if (!entries || depth > 4) return;
    for (const auto& e : entries.value) {
        if (e.name == "." || e.name == "..") continue;
        DosPath path = dir;
        path.push_back(e.name);
        if (e.attributes & pc::attr::Directory) {
            walk(drive, path, depth + 1);
            continue;
        }
        drive.stat(path);
        if (auto f = drive.open(path, pc::OpenMode::Read)) {
            std::vector<std::byte> buf(4096);
            // 400 reads of 4096 bytes are 1638400, more than the 737280 bytes of the whole image,
            // so a looping chain under a huge file size ends here too.
            for (int i = 0; i < 400; ++i) {
                auto n = f.value->read(buf);
                if (!n || n.value == 0) break;
            }
            f.value->close();
        }
    }
}

void changeThings(pc::Drive& drive) {
    auto data = pattern(6000, 5);
    if (auto f = drive.create({"NEW.BIN"}, 0)) {
        f.value->write(std::as_bytes(std::span(data)));
        f.value->seek(100, pc::SeekOrigin::Start);
        // A write of nothing cuts the file at the current position, here to 100 bytes, so that
        // clusters are given back on a damaged table.
        f.value->write({});
        f.value->close();
    }
    if (auto f = drive.open({"FILE1.BIN"}, pc::OpenMode::ReadWrite)) {
        f.value->seek(0, pc::SeekOrigin::End);
        f.value->write(std::as_bytes(std::span(data)));
        f.value->close();
    }
    drive.makeDirectory({"DIR1", "NEWDIR"});
    drive.rename({"FILE2.BIN"}, {"DIR1", "MOVED.BIN"});
    drive.remove({"FILE3.BIN"});
    drive.removeDirectory({"DIR2"});
    drive.freeSpace();
}

TEST(Fat12Damage, RandomlyDamagedVolumesNeverCrashHangOrGrowTheImage) {
    TempDir dir;
    const auto base = dir / "base.img";
    ASSERT_EQ(mtool("mformat", base, "-C -f 720 ::").exitCode, 0);
    for (int i = 1; i <= 4; ++i) {
        writeFile(dir / "f.bin", pattern(700u * i * i, unsigned(i)));
        ASSERT_EQ(
            mtool("mcopy", base, quoted(dir / "f.bin") + " ::FILE" + std::to_string(i) + ".BIN")
                .exitCode,
            0);
    }
    ASSERT_EQ(mtool("mmd", base, "::DIR1 ::DIR2 ::DIR1/SUB").exitCode, 0);
    for (int i = 0; i < 20; ++i) {
        writeFile(dir / "f.bin", pattern(300, 100u + i));
        ASSERT_EQ(
            mtool("mcopy", base, quoted(dir / "f.bin") + " ::DIR1/E" + std::to_string(i)).exitCode,
            0);
    }
    const auto clean = readFile(base);
    // The boot sector, tables, root directory and the first data clusters hold the structure.
    const std::size_t structure = 14 * 512 + 40 * 1024;

    const auto image = dir / "a.img";
    pc::ImageDisketteBios bios(
        {pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, image}, std::nullopt});
    pc::Fat12Drive drive(bios, 0);
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto img = clean;
        auto noise = pattern(64 * 3, seed);
        // Most seeds leave the boot sector alone, so that the damage reaches the tables and
        // directories behind it.
        const std::size_t from = seed % 8 == 0 ? 0 : 512;
        // Each round uses three noise bytes. Two of them, with i & 3 as bits 16 and 17, give a
        // number up to 262143, which the remainder brings into range; the third is the byte
        // written. With from at 512 the remainder stays below 47616, so the damage lies between
        // offsets 512 and 48127.
        for (std::size_t i = 0; i < 64; ++i) {
            std::size_t at =
                from + (noise[3 * i] | noise[3 * i + 1] << 8 | (i & 3u) << 16) % (structure - from);
            img[at] = noise[3 * i + 2];
        }
        writeFile(image, img);
        walk(drive, {}, 0);
        changeThings(drive);
        walk(drive, {}, 0);
        EXPECT_EQ(fs::file_size(image), clean.size());
    }
}

}  // namespace
