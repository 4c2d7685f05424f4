/*
 * Tests the FAT12 drive directly, without the DOS layer, against mtools and fsck as independent
 * judges. Diskette joins a temporary image, the image BIOS and the drive; its helpers move data in
 * or out either through our drive or through mtools, so that what one side writes can be read by
 * the other. Further helpers patch directory entries and table entries in the raw image to set up
 * damage. Since both sides work on the same file, the drive has to take the state of the image
 * afresh at each request and write its changes through at once.
 */
#include "pc/fat12/fat12_drive.h"

#include <gtest/gtest.h>

#include <map>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"

namespace {

using namespace diskette_test;
using pc::DosError;
using pc::DosPath;
using Type = pc::DisketteDriveType;

// The span only points into v and does not keep it alive. A temporary such as pattern(10, 9) lasts
// to the end of the full expression, which is long enough for a write in that same expression.
std::span<const std::byte> asBytes(const std::vector<std::uint8_t>& v) {
    return std::as_bytes(std::span(v));
}

// The drive that takes a capacity: 5.25-inch ones for 360 KB and 1.2 MB.
Type driveFor(const std::string& mformatArgs) {
    return mformatArgs.find("360") != std::string::npos ||
                   mformatArgs.find("1200") != std::string::npos
               ? Type::M1_2
               : Type::M1_44;
}

// A diskette drive A: with an image made by mformat, and our drive over it.
struct Diskette {
    explicit Diskette(const std::string& mformatArgs = "-f 1440")
        : Diskette(mformatArgs, driveFor(mformatArgs)) {}
    // The drive is built before mformat -C creates the image, so building it must not need a
    // diskette. With empty arguments no image is made at all.
    Diskette(const std::string& mformatArgs, Type type)
        : bios({pc::DisketteDriveConfig{type, dir / "a.img"}, std::nullopt}), drive(bios, 0) {
        if (!mformatArgs.empty()) {
            auto r = mtool("mformat", image(), "-C " + mformatArgs + " ::");
            EXPECT_EQ(r.exitCode, 0) << r.output;
        }
    }
    fs::path image() const { return dir / "a.img"; }

    // Creates or replaces the file and writes it in pieces of at most chunk bytes. A short write
    // is not an error to the drive, so it is turned into DiskFull here. With empty data the loop
    // does not run, and create and close alone leave an empty file.
    DosError put(const DosPath& path, const std::vector<std::uint8_t>& data,
                 std::size_t chunk = 4096) {
        auto f = drive.create(path, 0);
        if (!f) return f.error;
        for (std::size_t at = 0; at < data.size(); at += chunk) {
            auto part = asBytes(data).subspan(at, std::min(chunk, data.size() - at));
            auto n = f.value->write(part);
            if (!n) return n.error;
            if (n.value != part.size()) return DosError::DiskFull;
        }
        return f.value->close();
    }
    pc::DosResult<std::vector<std::uint8_t>> get(const DosPath& path) {
        auto f = drive.open(path, pc::OpenMode::Read);
        if (!f) return f.error;
        std::vector<std::uint8_t> all;
        // 3000 is no multiple of 512, so later reads start inside a sector: the second one begins
        // 440 bytes into the sixth sector.
        std::vector<std::byte> chunk(3000);
        for (;;) {
            auto n = f.value->read(chunk);
            if (!n) return n.error;
            // A read of 0 bytes marks the end of the file; an error on the way is returned instead
            // of the part read so far.
            if (n.value == 0) break;
            for (std::size_t i = 0; i < n.value; ++i)
                all.push_back(std::to_integer<std::uint8_t>(chunk[i]));
        }
        f.value->close();
        return all;
    }
    // mtools copies a file in or out ("::SUB/NAME.EXT").
    void mcopyIn(const std::vector<std::uint8_t>& data, const std::string& target) {
        // -o lets mcopy replace a file of the same name without asking. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        writeFile(dir / "host.bin", data);
        auto r = mtool("mcopy", image(), "-o " + quoted(dir / "host.bin") + " '" + target + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::vector<std::uint8_t> mcopyOut(const std::string& source) {
        // Without this, a copy left by an earlier call could pass for the new one if mcopy failed.
        fs::remove(dir / "out.bin");
        auto r = mtool("mcopy", image(), "'" + source + "' " + quoted(dir / "out.bin"));
        EXPECT_EQ(r.exitCode, 0) << source << ": " << r.output;
        return readFile(dir / "out.bin");
    }
    std::string mdir(const std::string& dirPath = "::") {
        return mtool("mdir", image(), "'" + dirPath + "'").output;
    }
    // Entries are keyed by name, so the order in the directory is lost and a name found twice
    // counts once. Looking up a missing name with [] adds an empty entry, so tests check the size
    // before they use [].
    std::map<std::string, pc::DosDirEntry> listing(const DosPath& dirPath = {}) {
        std::map<std::string, pc::DosDirEntry> out;
        auto entries = drive.readDirectory(dirPath);
        EXPECT_TRUE(entries.ok());
        for (auto& e : entries.value) out[e.name] = e;
        return out;
    }

    // bios takes its path from dir and drive is built on bios, so the three must stay in this
    // order.
    TempDir dir;
    pc::ImageDisketteBios bios;
    pc::Fat12Drive drive;
};

// Where a root entry lies in the image, found by its 11-byte name.
std::size_t rootEntryOffset(const std::vector<std::uint8_t>& img, const std::string& name11) {
    // Bytes 22 and 23 of the boot sector hold the sectors per table, 17 and 18 the number of root
    // entries, low byte first.
    unsigned spf = img[22] | img[23] << 8;
    unsigned entries = img[17] | img[18] << 8;
    // The root directory follows the boot sector and both tables. On a 1.44 MB diskette with 9
    // sectors per table that is sector 19, offset 9728.
    std::size_t root = (1 + 2 * spf) * 512;
    // An entry takes 32 bytes and starts with the name: eight characters and three of extension,
    // filled up with blanks and without a dot, as in "CHAIN   BIN".
    for (std::size_t i = 0; i < entries; ++i)
        if (std::string(img.begin() + root + i * 32, img.begin() + root + i * 32 + 11) == name11)
            return root + i * 32;
    // The failure is recorded but the helper still returns an offset inside the image, so the
    // caller can run on to its end.
    ADD_FAILURE() << "no root entry " << name11;
    return root;
}

unsigned firstClusterOf(const std::vector<std::uint8_t>& img, const std::string& name11) {
    auto at = rootEntryOffset(img, name11);
    // Bytes 26 and 27 of an entry hold the number of the first cluster, low byte first.
    return img[at + 26] | img[at + 27] << 8;
}

// Sets a 12-bit entry in both tables.
void setFatEntry(std::vector<std::uint8_t>& img, unsigned cluster, unsigned value) {
    unsigned spf = img[22] | img[23] << 8;
    for (unsigned copy = 0; copy < 2; ++copy) {
        // Two entries share three bytes. Entries 4 and 5 lie in bytes 6 to 8: 4 * 3 / 2 is 6 and 5
        // * 3 / 2 rounds down to 7.
        std::size_t at = 512 + copy * spf * 512 + cluster * 3 / 2;
        unsigned pair = img[at] | img[at + 1] << 8;
        // An odd entry is the upper 12 bits of the pair and an even one the lower 12. The mask
        // keeps the four bits that belong to the neighbour.
        pair = cluster % 2 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
        img[at] = static_cast<std::uint8_t>(pair & 0xFF);
        img[at + 1] = static_cast<std::uint8_t>(pair >> 8);
    }
}

TEST(Fat12Drive, WhatItWritesMtoolsReadsBackOnEveryCapacity) {
    for (std::string format : {"-f 1440", "-f 720", "-f 1200", "-f 360"}) {
        SCOPED_TRACE(format);
        Diskette d(format);
        // The sizes lie at and around the edges of a 512-byte sector and a 1024-byte cluster, with
        // nothing at all and a long chain at the two ends.
        const std::vector<std::size_t> sizes = {0, 1, 511, 512, 513, 1024, 5000, 70000};
        for (std::size_t i = 0; i < sizes.size(); ++i)
            ASSERT_EQ(d.put({"F" + std::to_string(i) + ".BIN"}, pattern(sizes[i], unsigned(i))),
                      DosError::None);
        ASSERT_EQ(d.drive.makeDirectory({"SUB"}), DosError::None);
        ASSERT_EQ(d.drive.makeDirectory({"SUB", "DEEP"}), DosError::None);
        // More entries than one cluster of the subdirectory holds.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(d.put({"SUB", "N" + std::to_string(i) + ".TXT"}, pattern(100 + i, 50u + i)),
                      DosError::None);
        ASSERT_EQ(d.put({"SUB", "DEEP", "LAST.DAT"}, pattern(2000, 99)), DosError::None);

        for (std::size_t i = 0; i < sizes.size(); ++i)
            EXPECT_EQ(d.mcopyOut("::F" + std::to_string(i) + ".BIN"),
                      pattern(sizes[i], unsigned(i)))
                << "size " << sizes[i];
        // Steps of 13 sample N0, N13, N26 and N39, so the first and the last file made are both
        // among them.
        for (int i = 0; i < 40; i += 13)
            EXPECT_EQ(d.mcopyOut("::SUB/N" + std::to_string(i) + ".TXT"),
                      pattern(100 + i, 50u + i));
        EXPECT_EQ(d.mcopyOut("::SUB/DEEP/LAST.DAT"), pattern(2000, 99));
        // With . and .. and DEEP, SUB has 43 entries of 32 bytes. A 512-byte cluster holds 16 and
        // a 1024-byte one 32, so N39 is found only if the directory grew to three or two clusters.
        auto sub = d.mdir("::SUB");
        EXPECT_NE(sub.find("N39      TXT"), std::string::npos) << sub;
        EXPECT_NE(sub.find("DEEP         <DIR>"), std::string::npos) << sub;
        auto check = fsck(d.image());
        EXPECT_TRUE(check.clean()) << check.output;
        // 8 files in the root, SUB, DEEP, 40 files in SUB and LAST.DAT make 51, as fsck counts
        // directories too.
        EXPECT_EQ(check.summary.substr(0, check.summary.find(' ')), "51") << check.summary;
    }
}

TEST(Fat12Drive, ReadsWhatMtoolsWrote) {
    Diskette d("-f 1440 -v MYLABEL");
    d.mcopyIn(pattern(12345, 1), "::BIG.BIN");
    d.mcopyIn({}, "::EMPTY.TXT");
    ASSERT_EQ(mtool("mmd", d.image(), "::GAMES").exitCode, 0);
    d.mcopyIn(pattern(777, 2), "::GAMES/PAC.EXE");
    // The blanks are dropped for the short name and the first six letters kept, which gives
    // ALONGF~1.TXT.
    d.mcopyIn(pattern(10, 3), "::GAMES/a long file name.txt");

    auto root = d.listing();
    // The count also shows that EMPTY.TXT is really there; the size 0 read below would come out of
    // a missing entry as well.
    EXPECT_EQ(root.size(), 4u) << "three entries and the volume label";
    EXPECT_EQ(root["MYLABEL"].attributes & pc::attr::VolumeLabel, pc::attr::VolumeLabel)
        << "the label is listed as a label, not as a file";
    EXPECT_EQ(root["BIG.BIN"].size, 12345u);
    EXPECT_EQ(root["EMPTY.TXT"].size, 0u);
    EXPECT_EQ(root["GAMES"].attributes & pc::attr::Directory, pc::attr::Directory);
    EXPECT_EQ(root.count("."), 0u);

    auto games = d.listing({"GAMES"});
    EXPECT_EQ(games.size(), 4u);
    EXPECT_EQ(games.count("."), 1u);
    EXPECT_EQ(games.count(".."), 1u);
    EXPECT_EQ(games["PAC.EXE"].size, 777u);
    EXPECT_EQ(games.count("ALONGF~1.TXT"), 1u) << "a long name shows its short alias";

    EXPECT_EQ(d.get({"BIG.BIN"}).value, pattern(12345, 1));
    EXPECT_EQ(d.get({"GAMES", "PAC.EXE"}).value, pattern(777, 2));
    EXPECT_EQ(d.get({"GAMES", "ALONGF~1.TXT"}).value, pattern(10, 3));
    EXPECT_TRUE(d.get({"EMPTY.TXT"}).value.empty());
    auto stat = d.drive.stat({"GAMES", "PAC.EXE"});
    ASSERT_TRUE(stat.ok());
    EXPECT_EQ(stat.value.size, 777u);
    // The root has no directory entry of its own, so the drive has to make up this answer.
    EXPECT_EQ(d.drive.stat({}).value.attributes, pc::attr::Directory);

    // A short name some other system stored in lower case.
    auto img = readFile(d.image());
    // Writing the small letters straight into the entry is needed because the drive is to find
    // BIG.BIN whatever the case of the stored name.
    auto at = rootEntryOffset(img, "BIG     BIN");
    std::copy_n("big     bin", 11, img.begin() + static_cast<std::ptrdiff_t>(at));
    writeFile(d.image(), img);
    EXPECT_EQ(d.listing().count("BIG.BIN"), 1u);
    auto f = d.drive.open({"BIG.BIN"}, pc::OpenMode::ReadWrite);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.value->write(asBytes(pattern(10, 9))).value, 10u);
    EXPECT_EQ(f.value->close(), DosError::None);
    // Opening for ReadWrite does not cut the file: ten bytes written at the start leave the length
    // at 12345.
    EXPECT_EQ(d.get({"BIG.BIN"}).value.size(), 12345u);
}

TEST(Fat12Drive, SeesChangesMadeBehindItsBackAtTheNextRequest) {
    Diskette d;
    ASSERT_EQ(d.put({"OURS.TXT"}, pattern(100, 1)), DosError::None);
    d.mcopyIn(pattern(200, 2), "::THEIRS.TXT");
    EXPECT_EQ(d.listing().count("THEIRS.TXT"), 1u);
    ASSERT_EQ(mtool("mdel", d.image(), "::OURS.TXT").exitCode, 0);
    EXPECT_EQ(d.listing().count("OURS.TXT"), 0u);
    // Another diskette in the drive.
    Diskette other("-f 720", Type::M1_44);
    other.mcopyIn(pattern(300, 3), "::OTHER.TXT");
    // The drive now gets another path and another layout, with nothing said to the drive object
    // itself; it has to find out from the next request.
    d.bios.insert(0, other.image());
    EXPECT_EQ(d.get({"OTHER.TXT"}).value, pattern(300, 3));
}

// Two files grow in turn, so their chains interleave on the disk. Pieces of 700 and 900 bytes do
// not fill a 1024-byte cluster, so many writes go on inside a cluster already begun and others
// have to take a new one.
TEST(Fat12Drive, OpenFilesFollowEveryWriteOfOneAnother) {
    Diskette d("-f 360", Type::M1_2);
    auto a = d.drive.create({"A.BIN"}, 0);
    auto b = d.drive.create({"B.BIN"}, 0);
    ASSERT_TRUE(a.ok() && b.ok());
    std::vector<std::uint8_t> wantA, wantB;
    for (unsigned i = 0; i < 20; ++i) {
        auto pa = pattern(700, i), pb = pattern(900, 100 + i);
        ASSERT_EQ(a.value->write(asBytes(pa)).value, pa.size());
        ASSERT_EQ(b.value->write(asBytes(pb)).value, pb.size());
        wantA.insert(wantA.end(), pa.begin(), pa.end());
        wantB.insert(wantB.end(), pb.begin(), pb.end());
        // Written through: the outside tools see each write at once.
        if (i == 10) {
            // Both files are still open here. fsck is satisfied only if sizes, chains and both
            // tables are already in the image, not waiting for close.
            EXPECT_TRUE(fsck(d.image()).clean());
        }
    }
    a.value->close();
    b.value->close();
    EXPECT_EQ(d.mcopyOut("::A.BIN"), wantA);
    EXPECT_EQ(d.mcopyOut("::B.BIN"), wantB);
    EXPECT_TRUE(fsck(d.image()).clean());
}

// A file written piece by piece while mtools adds, grows and deletes files between the pieces:
// each piece goes where the table says at that moment, never over another file.
TEST(Fat12Drive, AFileWrittenInPiecesWhileMtoolsChangesTheDisketteSharesNoCluster) {
    Diskette d("-f 1440", Type::M1_44);
    auto ours = d.drive.create({"OURS.BIN"}, 0);
    ASSERT_TRUE(ours.ok());
    std::vector<std::uint8_t> want;
    // One piece is 4096 bytes, eight clusters of 512. It is added to want only after the whole
    // piece was taken.
    auto piece = [&](unsigned n) {
        auto p = pattern(4096, n);
        ASSERT_EQ(ours.value->write(asBytes(p)).value, p.size());
        want.insert(want.end(), p.begin(), p.end());
    };
    piece(1);
    d.mcopyIn(pattern(5000, 2), "::A.BIN");
    // A.BIN has just taken clusters that were free at the first piece. A free cluster remembered
    // from then would now belong to A.BIN.
    piece(3);
    piece(4);
    d.mcopyIn(pattern(9000, 5), "::A.BIN");  // replaced, now longer
    piece(6);
    ASSERT_EQ(mtool("mdel", d.image(), "::A.BIN").exitCode, 0);
    // Deleting A.BIN and adding B.BIN gives clusters back and takes some again, so both kinds of
    // stale knowledge would show: B.BIN is compared at the end along with our file.
    d.mcopyIn(pattern(700, 7), "::B.BIN");
    piece(8);
    ours.value->close();
    EXPECT_EQ(d.mcopyOut("::OURS.BIN"), want);
    EXPECT_EQ(d.mcopyOut("::B.BIN"), pattern(700, 7));
    auto check = fsck(d.image());
    EXPECT_TRUE(check.clean()) << check.output;
}

TEST(Fat12Drive, SeeksOverwritesExtendsAndTruncatesLikeDos) {
    Diskette d("-f 720", Type::M1_44);
    // The model is what the file should hold. Every write goes to both, and the file is then
    // compared with it through our drive and through mtools.
    std::vector<std::uint8_t> model;
    auto f = d.drive.create({"EDIT.DAT"}, 0);
    ASSERT_TRUE(f.ok());
    auto& file = *f.value;
    auto writeAt = [&](std::int64_t at, std::vector<std::uint8_t> data) {
        ASSERT_EQ(file.seek(at, pc::SeekOrigin::Start).value, std::uint32_t(at));
        ASSERT_EQ(file.write(asBytes(data)).value, data.size());
        // An overwrite keeps the size, while a write past the end fills the gap with zeros: the
        // one at 9000 finds 3000 bytes, so 3000 to 8999 become zero and the size 9010.
        if (model.size() < at + data.size()) model.resize(at + data.size(), 0);
        std::copy(data.begin(), data.end(), model.begin() + at);
    };
    writeAt(0, pattern(3000, 1));
    writeAt(100, pattern(50, 2));     // inside one sector
    writeAt(1000, pattern(2000, 3));  // across clusters, past the end
    writeAt(9000, pattern(10, 4));    // a gap that reads as zeros
    writeAt(510, pattern(4, 5));      // across a sector boundary
    EXPECT_EQ(file.seek(0, pc::SeekOrigin::End).value, model.size());
    EXPECT_EQ(file.seek(-10, pc::SeekOrigin::Current).value, model.size() - 10);
    // A position before the start of the file is refused, and the test then seeks to 0 explicitly
    // before it reads.
    EXPECT_EQ(file.seek(-1, pc::SeekOrigin::Start).error, DosError::InvalidFunction);
    ASSERT_EQ(file.seek(0, pc::SeekOrigin::Start).value, 0u);
    // Ten bytes more than the file holds, so the read has to stop at the end of the file and
    // answer 9010, not the size of the buffer.
    std::vector<std::byte> buf(model.size() + 10);
    ASSERT_EQ(file.read(buf).value, model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(std::to_integer<std::uint8_t>(buf[i]), model[i]) << "byte " << i;
    EXPECT_EQ(d.mcopyOut("::EDIT.DAT"), model);

    // A write of nothing sets the end of the file.
    ASSERT_EQ(file.seek(1500, pc::SeekOrigin::Start).value, 1500u);
    ASSERT_EQ(file.write({}).value, 0u);
    model.resize(1500);
    file.close();
    EXPECT_EQ(d.mcopyOut("::EDIT.DAT"), model);
    auto check = fsck(d.image());
    EXPECT_TRUE(check.clean()) << check.output;
    // 9010 bytes took nine clusters of 1024. Cut to 1500 the file needs two, so the other seven
    // must have come back to the table.
    EXPECT_EQ(check.summary, "1 files, 2/713 clusters");
    EXPECT_EQ(file.read(buf).error, DosError::InvalidHandle) << "a closed handle";
}

TEST(Fat12Drive, CreateCutsAnExistingFileAndRefusesWhatItMayNotReplace) {
    Diskette d;
    d.mcopyIn(pattern(5000, 1), "::OLD.TXT");
    d.mcopyIn(pattern(10, 2), "::LOCKED.TXT");
    ASSERT_EQ(mtool("mattrib", d.image(), "+r ::LOCKED.TXT").exitCode, 0);
    ASSERT_EQ(mtool("mmd", d.image(), "::DIR").exitCode, 0);

    // create on an existing file drops its old content: of the 5000 bytes nothing may remain
    // behind the 30 new ones.
    ASSERT_EQ(d.put({"OLD.TXT"}, pattern(30, 3)), DosError::None);
    EXPECT_EQ(d.mcopyOut("::OLD.TXT"), pattern(30, 3));
    const struct {
        std::string name;
        DosPath path;
        DosError create, openWrite;
    } cases[] = {
        {"read-only file", {"LOCKED.TXT"}, DosError::AccessDenied, DosError::AccessDenied},
        {"directory", {"DIR"}, DosError::AccessDenied, DosError::AccessDenied},
        {"missing parent", {"NODIR", "X.TXT"}, DosError::PathNotFound, DosError::PathNotFound},
        {"file as parent", {"OLD.TXT", "X.TXT"}, DosError::PathNotFound, DosError::PathNotFound},
        {"bad name", {"A*B.TXT"}, DosError::BadFileName, DosError::BadFileName},
        {"missing file", {"NONE.TXT"}, DosError::None, DosError::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening comes before creating, since create makes NONE.TXT and the open would then find
        // it.
        EXPECT_EQ(d.drive.open(c.path, pc::OpenMode::Write).error, c.openWrite);
        auto created = d.drive.create(c.path, 0);
        EXPECT_EQ(created.error, c.create);
    }
    EXPECT_EQ(d.get({"LOCKED.TXT"}).value, pattern(10, 2)) << "read-only still reads";
    EXPECT_TRUE(fsck(d.image()).clean());
    auto created = d.listing()["NONE.TXT"];
    // Created with attribute 0, the file is still marked as Archive.
    EXPECT_EQ(created.attributes, pc::attr::Archive);
}

TEST(Fat12Drive, StampsTheTimeOfLastWritingAndKeepsATimeSetOnTheHandle) {
    Diskette d;
    // The date holds the years since 1980, the month and the day, the time the hour and the
    // minutes: 21, 2 and 3 are 2001-02-03, and 4 and 5 are 4:05. A fixed clock makes the text of
    // mdir predictable.
    d.drive.setClock([] {
        return pc::DosFileTime{(21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5)};
    });
    ASSERT_EQ(d.put({"NOW.TXT"}, pattern(10, 1)), DosError::None);
    EXPECT_NE(d.mdir().find("NOW      TXT        10 2001-02-03   4:05"), std::string::npos)
        << d.mdir();

    auto f = d.drive.create({"SET.TXT"}, 0);
    ASSERT_TRUE(f.ok());
    // 2010-12-31, 23:59:58. The last field counts in steps of two seconds, so 29 stands for 58.
    const pc::DosFileTime copied{(30 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    ASSERT_EQ(f.value->write(asBytes(pattern(5, 2))).value, 5u);
    ASSERT_EQ(f.value->setWrittenTime(copied), DosError::None);
    // This write comes after the time was set and must not stamp the clock's time over it; neither
    // must close.
    ASSERT_EQ(f.value->write(asBytes(pattern(5, 3))).value, 5u);
    EXPECT_EQ(f.value->writtenTime().value, copied);
    f.value->close();
    EXPECT_EQ(d.listing()["SET.TXT"].written, copied);
    EXPECT_NE(d.mdir().find("SET      TXT        10 2010-12-31  23:59"), std::string::npos)
        << d.mdir();
}

TEST(Fat12Drive, AFullDisketteGivesAShortWriteAndEveryClusterBack) {
    for (std::string format : {"-f 360", "-f 1440"}) {
        SCOPED_TRACE(format);
        Diskette d(format);
        auto free = d.drive.freeSpace();
        ASSERT_TRUE(free.ok());
        // 354 clusters of 1024 bytes give 362496 on the 360 KB diskette, and 2847 of 512 give
        // 1457664 on the 1.44 MB one.
        const std::size_t room = std::size_t{free.value.availableClusters} *
                                 free.value.sectorsPerCluster * free.value.bytesPerSector;
        auto f = d.drive.create({"FILL.BIN"}, 0);
        ASSERT_TRUE(f.ok());
        auto data = pattern(room + 10000, 4);
        std::size_t written = 0;
        for (;;) {
            auto part =
                asBytes(data).subspan(written, std::min<std::size_t>(4096, data.size() - written));
            auto n = f.value->write(part);
            ASSERT_TRUE(n.ok());
            written += n.value;
            // A full disk shows as a short count, not as an error. On 360 KB, 88 pieces of 4096
            // fit and the next one gets 2048 bytes. The data is 10000 bytes longer than the room,
            // so the loop meets this before it runs out of data.
            if (n.value < part.size()) break;
        }
        EXPECT_EQ(written, room);
        EXPECT_EQ(f.value->write(asBytes(data).first(1)).value, 0u) << "still full";
        f.value->close();
        EXPECT_EQ(d.drive.freeSpace().value.availableClusters, 0);
        // The root still has free entries, but a new directory needs a cluster of its own for .
        // and .. and there is none.
        EXPECT_EQ(d.drive.makeDirectory({"MORE"}), DosError::AccessDenied);
        auto check = fsck(d.image());
        EXPECT_TRUE(check.clean()) << check.output;
        EXPECT_EQ(d.mcopyOut("::FILL.BIN"), std::vector(data.begin(), data.begin() + room));

        ASSERT_EQ(d.drive.remove({"FILL.BIN"}), DosError::None);
        // Comparing with the count from before the file was made shows any cluster lost on the
        // way.
        EXPECT_EQ(d.drive.freeSpace().value.availableClusters, free.value.availableClusters);
        EXPECT_TRUE(fsck(d.image()).clean());
    }
}

TEST(Fat12Drive, AFullRootDirectoryRefusesNewEntries) {
    Diskette d("-f 360", Type::M1_2);
    int made = 0;
    // The bound only keeps the loop finite: the root of a 360 KB diskette has 112 entries, so E0
    // to E111 fit and the next create fails with made at 112.
    for (; made < 200; ++made) {
        auto f = d.drive.create({"E" + std::to_string(made)}, 0);
        if (!f) {
            EXPECT_EQ(f.error, DosError::AccessDenied);
            break;
        }
    }
    EXPECT_EQ(made, 112);
    // A directory needs a root entry as well as a cluster. The refusal must not leave the cluster
    // taken, which the summary below would show as 1/354.
    EXPECT_EQ(d.drive.makeDirectory({"ONEMORE"}), DosError::AccessDenied);
    auto check = fsck(d.image());
    EXPECT_TRUE(check.clean()) << check.output;
    // Empty files have an entry but no cluster, hence 0 of 354 in use.
    EXPECT_EQ(check.summary, "112 files, 0/354 clusters");
}

TEST(Fat12Drive, RenamesInPlaceAndMovesFilesBetweenDirectories) {
    Diskette d;
    d.mcopyIn(pattern(3000, 1), "::REPORT.TXT");
    d.mcopyIn(pattern(20, 2), "::OTHER.TXT");
    d.mcopyIn(pattern(30, 3), "::a long name.doc");
    d.mcopyIn(pattern(40, 4), "::lower.txt");
    ASSERT_EQ(mtool("mmd", d.image(), "::ARCHIVE").exitCode, 0);
    ASSERT_EQ(mtool("mmd", d.image(), "::OLDDIR").exitCode, 0);

    // The cases run in order on one diskette and build on each other: REPORT.TXT becomes
    // REPORT.OLD, then ARCHIVE\R1.TXT, then FINAL.TXT, which the later cases use.
    const struct {
        std::string name;
        DosPath from, to;
        DosError expected;
    } cases[] = {
        {"same directory", {"REPORT.TXT"}, {"REPORT.OLD"}, DosError::None},
        {"into a subdirectory", {"REPORT.OLD"}, {"ARCHIVE", "R1.TXT"}, DosError::None},
        {"back to the root", {"ARCHIVE", "R1.TXT"}, {"FINAL.TXT"}, DosError::None},
        {"onto an existing name", {"FINAL.TXT"}, {"OTHER.TXT"}, DosError::AccessDenied},
        {"a missing file", {"NONE.TXT"}, {"X.TXT"}, DosError::FileNotFound},
        {"into a missing directory", {"OTHER.TXT"}, {"NODIR", "X.TXT"}, DosError::PathNotFound},
        {"a long-named file", {"ALONGN~1.DOC"}, {"SHORT.DOC"}, DosError::None},
        {"a directory in place", {"OLDDIR"}, {"NEWDIR"}, DosError::None},
        {"a directory elsewhere", {"NEWDIR"}, {"ARCHIVE", "NEWDIR"}, DosError::AccessDenied},
        {"to a bad name", {"OTHER.TXT"}, {"BAD?.TXT"}, DosError::BadFileName},
        {"a name stored in lower case", {"LOWER.TXT"}, {"UPPER.TXT"}, DosError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.drive.rename(c.from, c.to), c.expected);
        // fsck runs after each case, refused ones too, so that an entry left twice or a long name
        // left without its short one shows at the case that caused it.
        auto check = fsck(d.image());
        EXPECT_TRUE(check.clean()) << check.output;
    }
    EXPECT_EQ(d.mcopyOut("::FINAL.TXT"), pattern(3000, 1));
    EXPECT_EQ(d.mcopyOut("::SHORT.DOC"), pattern(30, 3));
    auto root = d.listing();
    EXPECT_EQ(root.count("REPORT.TXT") + root.count("OLDDIR") + root.count("ALONGN~1.DOC"), 0u);
    EXPECT_EQ(root.count("NEWDIR"), 1u);
    // R1.TXT went in and out again and moving NEWDIR here was refused, so the directory has to be
    // empty by now.
    EXPECT_EQ(d.listing({"ARCHIVE"}).size(), 2u) << "only . and ..";
    // mdir has to show the new name in capitals, with nothing left of the lower-case spelling the
    // file came with.
    EXPECT_NE(d.mdir().find("UPPER    TXT        40"), std::string::npos) << d.mdir();
}

TEST(Fat12Drive, DeletesFilesAndRemovesOnlyEmptyDirectories) {
    Diskette d;
    d.mcopyIn(pattern(4000, 1), "::KEEP.TXT");
    d.mcopyIn(pattern(4000, 2), "::a long name.txt");
    d.mcopyIn(pattern(10, 3), "::RO.TXT");
    ASSERT_EQ(mtool("mattrib", d.image(), "+r ::RO.TXT").exitCode, 0);
    ASSERT_EQ(mtool("mmd", d.image(), "::FULL").exitCode, 0);
    ASSERT_EQ(mtool("mmd", d.image(), "::EMPTY").exitCode, 0);
    d.mcopyIn(pattern(10, 4), "::FULL/INSIDE.TXT");

    // The cases share one diskette, so their order counts: EMPTY must outlive the attempt to
    // delete it as a file before it is removed as a directory, and FULL is emptied only in the
    // last case.
    const struct {
        std::string name;
        std::function<DosError()> op;
        DosError expected;
    } cases[] = {
        {"delete a long-named file", [&] { return d.drive.remove({"ALONGN~1.TXT"}); },
         DosError::None},
        {"delete a missing file", [&] { return d.drive.remove({"NONE.TXT"}); },
         DosError::FileNotFound},
        {"delete a read-only file", [&] { return d.drive.remove({"RO.TXT"}); },
         DosError::AccessDenied},
        {"delete a directory", [&] { return d.drive.remove({"EMPTY"}); }, DosError::FileNotFound},
        {"remove a full directory", [&] { return d.drive.removeDirectory({"FULL"}); },
         DosError::AccessDenied},
        {"remove a file as a directory", [&] { return d.drive.removeDirectory({"KEEP.TXT"}); },
         DosError::PathNotFound},
        {"remove the root", [&] { return d.drive.removeDirectory({}); }, DosError::AccessDenied},
        {"remove an empty directory", [&] { return d.drive.removeDirectory({"EMPTY"}); },
         DosError::None},
        {"make an existing directory", [&] { return d.drive.makeDirectory({"FULL"}); },
         DosError::AccessDenied},
        {"empty and remove",
         [&] {
             // The directory is removed only if the delete worked; otherwise the error of the
             // delete is the answer, so it cannot hide behind a later one.
             auto e = d.drive.remove({"FULL", "INSIDE.TXT"});
             return e == DosError::None ? d.drive.removeDirectory({"FULL"}) : e;
         },
         DosError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(), c.expected);
        auto check = fsck(d.image());
        EXPECT_TRUE(check.clean()) << check.output;
    }
    auto root = d.listing();
    EXPECT_EQ(root.size(), 2u);
    EXPECT_EQ(root.count("KEEP.TXT") + root.count("RO.TXT"), 2u);
    // KEEP.TXT has 4000 bytes and takes 8 clusters of 512, RO.TXT takes one. The long-named file
    // and both directories have given theirs back.
    EXPECT_EQ(fsck(d.image()).summary, "2 files, 9/2847 clusters");
}

TEST(Fat12Drive, AnEmptyDriveIsNotReadyAndAProtectedDisketteRefusesChanges) {
    Diskette d;
    d.mcopyIn(pattern(600, 1), "::DATA.TXT");
    // The saved bytes put the diskette back after the drive was empty, and at the end they show
    // that no refused request changed anything.
    auto image = readFile(d.image());
    fs::remove(d.image());
    EXPECT_EQ(d.drive.readDirectory({}).error, DosError::DriveNotReady);
    EXPECT_EQ(d.drive.freeSpace().error, DosError::DriveNotReady);
    EXPECT_EQ(d.drive.create({"X.TXT"}, 0).error, DosError::DriveNotReady);

    writeFile(d.image(), image);
    // Opened while the diskette can still be written. The protection comes afterwards, so the
    // write further down has to notice it by itself, not rely on what held at open.
    auto open = d.drive.open({"DATA.TXT"}, pc::OpenMode::ReadWrite);
    ASSERT_TRUE(open.ok());
    makeReadOnly(d.image());
    EXPECT_EQ(d.get({"DATA.TXT"}).value, pattern(600, 1));
    EXPECT_EQ(d.drive.create({"X.TXT"}, 0).error, DosError::WriteProtected);
    EXPECT_EQ(d.drive.create({"DATA.TXT"}, 0).error, DosError::WriteProtected);
    EXPECT_EQ(d.drive.remove({"DATA.TXT"}), DosError::WriteProtected);
    EXPECT_EQ(d.drive.makeDirectory({"D"}), DosError::WriteProtected);
    EXPECT_EQ(d.drive.rename({"DATA.TXT"}, {"B.TXT"}), DosError::WriteProtected);
    EXPECT_EQ(open.value->write(asBytes(pattern(10, 2))).error, DosError::WriteProtected);
    EXPECT_EQ(readFile(d.image()), image);
}

TEST(Fat12Drive, ADamagedVolumeGivesErrorsAndNeverWritesOutsideTheImage) {
    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    // Each case damages a fresh image, runs one operation and names the error it must give.
    // Operations that would change the disk have to find the damage before they write, since apart
    // from the cut image the bytes are compared afterwards.
    const struct {
        std::string name;
        Damage damage;
        std::function<DosError(Diskette&)> op;
        DosError expected;
    } cases[] = {
        {"garbage boot sector",
         [](auto& img) { std::copy_n(pattern(512, 77).begin(), 512, img.begin()); },
         [](Diskette& d) { return d.drive.readDirectory({}).error; }, DosError::UnknownMedia},
        {"boot sector of zeros", [](auto& img) { std::fill_n(img.begin(), 512, 0); },
         [](Diskette& d) { return d.drive.create({"NEW.TXT"}, 0).error; }, DosError::UnknownMedia},
        {"more clusters than the table holds",
         [](auto& img) {
             // One sector per table holds 341 entries of 12 bits, but a diskette of 2880 sectors
             // has over 2800 clusters, so most would have no entry.
             img[22] = 1;
             img[23] = 0;
         },
         [](Diskette& d) { return d.drive.freeSpace().error; }, DosError::UnknownMedia},
        {"chain that loops",
         [](auto& img) {
             // CHAIN.BIN has 2000 bytes in four clusters. The third now points back to the first,
             // so the fourth is never reached and following the chain to its end would not stop.
             setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 2,
                         firstClusterOf(img, "CHAIN   BIN"));
         },
         [](Diskette& d) { return d.get({"CHAIN.BIN"}).error; }, DosError::GeneralFailure},
        {"chain that loops, appended to",
         [](auto& img) {
             setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 2,
                         firstClusterOf(img, "CHAIN   BIN"));
         },
         [](Diskette& d) {
             auto f = d.drive.open({"CHAIN.BIN"}, pc::OpenMode::Write);
             if (!f) return f.error;
             // Appending has to find the last cluster, and a chain that loops has none.
             f.value->seek(0, pc::SeekOrigin::End);
             return f.value->write(asBytes(pattern(100, 1))).error;
         },
         DosError::GeneralFailure},
        {"chain that loops, deleted",
         [](auto& img) {
             // Here the second cluster points back to the first. A delete that freed clusters
             // while it walked would already have changed the table when it met the loop.
             setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 1,
                         firstClusterOf(img, "CHAIN   BIN"));
         },
         [](Diskette& d) { return d.drive.remove({"CHAIN.BIN"}); }, DosError::GeneralFailure},
        {"chain that leaves the disk",
         [](auto& img) { setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 1, 0xFF0); },
         [](Diskette& d) { return d.get({"CHAIN.BIN"}).error; }, DosError::GeneralFailure},
        {"chain into a free cluster",
         [](auto& img) { setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 1, 0); },
         [](Diskette& d) { return d.drive.create({"CHAIN.BIN"}, 0).error; },
         DosError::GeneralFailure},
        {"entry beyond the last cluster",
         [](auto& img) {
             auto at = rootEntryOffset(img, "CHAIN   BIN");
             // The two bytes give cluster 0x0F00, or 3840, while the last one on this diskette is
             // 2848.
             img[at + 26] = 0x00;
             img[at + 27] = 0x0F;
         },
         [](Diskette& d) { return d.get({"CHAIN.BIN"}).error; }, DosError::GeneralFailure},
        {"size beyond the chain",
         [](auto& img) {
             auto at = rootEntryOffset(img, "CHAIN   BIN");
             // The size is stored in bytes 28 to 31, low byte first. 0x10 in the third adds
             // 1048576 to the 2000, far more than four clusters hold.
             img[at + 30] = 0x10;
         },
         [](Diskette& d) { return d.get({"CHAIN.BIN"}).error; }, DosError::GeneralFailure},
        {"subdirectory beyond the last cluster",
         [](auto& img) {
             auto at = rootEntryOffset(img, "SUB        ");
             // 0x0FFF is 4095, again above the last cluster, 2848.
             img[at + 26] = 0xFF;
             img[at + 27] = 0x0F;
         },
         [](Diskette& d) { return d.drive.readDirectory({"SUB"}).error; },
         DosError::GeneralFailure},
        {"subdirectory chain that loops",
         [](auto& img) {
             auto c = firstClusterOf(img, "SUB        ");
             // The only cluster of SUB becomes its own successor, so a search for a name or for
             // room that follows the chain would go round for ever.
             setFatEntry(img, c, c);
         },
         [](Diskette& d) {
             return d.put({"SUB", "NEW.TXT"}, pattern(10, 1));
         },
         DosError::GeneralFailure},
        {"image cut short", [](auto& img) { img.resize(img.size() / 2); },
         [](Diskette& d) { return d.put({"NEW.TXT"}, pattern(1000000, 1)); },
         DosError::SectorNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Diskette d;
        // 2000 bytes are four clusters in a row on the new diskette, which is why the cases can
        // reach the second and third as first + 1 and first + 2.
        d.mcopyIn(pattern(2000, 1), "::CHAIN.BIN");
        ASSERT_EQ(mtool("mmd", d.image(), "::SUB").exitCode, 0);
        auto img = readFile(d.image());
        c.damage(img);
        writeFile(d.image(), img);
        EXPECT_EQ(c.op(d), c.expected);
        auto after = readFile(d.image());
        EXPECT_EQ(after.size(), img.size()) << "the image kept its size";
        // Half the image is 1440 sectors, while the table still offers clusters beyond them. The
        // write may fill those that exist before it fails, so here only the size is compared; the
        // other cases allow no change at all.
        if (c.name != "image cut short") {
            EXPECT_EQ(after, img) << "nothing was changed";
        }
    }
}

// The control for the tests above: clean() would prove little there if fsck also passed a volume
// with a looping chain.
TEST(Fat12Drive, FsckJudgesADamagedVolumeAsSuch) {
    Diskette d;
    d.mcopyIn(pattern(2000, 1), "::CHAIN.BIN");
    auto img = readFile(d.image());
    setFatEntry(img, firstClusterOf(img, "CHAIN   BIN") + 2, firstClusterOf(img, "CHAIN   BIN"));
    writeFile(d.image(), img);
    EXPECT_FALSE(fsck(d.image()).clean());
}

}  // namespace
