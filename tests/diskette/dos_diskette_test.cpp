#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "diskette/image_tools.h"
#include "filemgr/dosfile.h"
#include "pc/bios_diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "pc/fat12/fat12_drive.h"

namespace {

using namespace diskette_test;
using pc::DosError;
using Type = pc::DisketteDriveType;

// A machine with diskette drive A: and a host directory as C:, the current drive.
struct Machine {
    explicit Machine(const std::string& mformatArgs, Type type = Type::M1_44)
        : bios({pc::DisketteDriveConfig{type, dir / "a.img"}, std::nullopt}) {
        fs::create_directory(dir / "c");
        auto r = mtool("mformat", image(), "-C " + mformatArgs + " ::");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::unique_ptr<pc::Drive>> drives;
        drives.push_back(pc::makeFat12Drive(bios, 0));
        drives.push_back(nullptr);
        drives.push_back(std::make_unique<pc::HostDrive>(dir / "c"));
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{6, 22}, 2);
    }
    fs::path image() const { return dir / "a.img"; }
    // What mdir reports as free, "1 456 128 bytes free".
    std::int64_t mtoolsFreeBytes() {
        auto out = mtool("mdir", image(), "::").output;
        auto end = out.find(" bytes free");
        EXPECT_NE(end, std::string::npos) << out;
        auto start = out.rfind('\n', end) + 1;
        std::string digits;
        for (auto c : out.substr(start, end - start))
            if (c >= '0' && c <= '9') digits += c;
        return std::stoll(digits);
    }

    TempDir dir;
    pc::ImageDisketteBios bios;
    std::unique_ptr<pc::Dos> dos;
};

TEST(DisketteThroughDos, TheFileRoutinesWorkOnADisketteAsOnAnyDrive) {
    Machine m("-f 1440 -v WORK");
    auto source = pattern(10000, 1);
    writeFile(m.dir / "c" / "SRC.TXT", source);
    std::string buffer(4096, ' ');

    MakeDir(*m.dos, "A:\\DOCS");
    ASSERT_EQ(LastCallFailed(), 0);
    CopyFile(*m.dos, "C:\\SRC.TXT", "A:\\DOCS\\COPY.TXT", buffer);
    ASSERT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(FileExists(*m.dos, "A:\\DOCS\\*.TXT"), -1);
    EXPECT_EQ(FileExists(*m.dos, "A:\\DOCS"), 0) << "a directory is no file";
    EXPECT_EQ(FileSize(*m.dos, "a:\\docs\\copy.txt"), 10000);
    EXPECT_EQ(DiskFree(*m.dos, "a"), m.mtoolsFreeBytes());
    EXPECT_EQ(DiskFree(*m.dos, "A"), 1457664 - 512 - 10240);

    writeFile(m.dir / "out.bin", {});
    ASSERT_EQ(mtool("mcopy", m.image(), "-o ::DOCS/COPY.TXT " + quoted(m.dir / "out.bin")).exitCode,
              0);
    EXPECT_EQ(readFile(m.dir / "out.bin"), source);

    RenameFile(*m.dos, "A:\\DOCS\\COPY.TXT", "A:\\MOVED.TXT");
    ASSERT_EQ(LastCallFailed(), 0);
    pc::DiskTransferArea dta;
    std::vector<std::string> names;
    for (auto e = m.dos->findFirst("A:\\*.*", 0x37, dta); e == DosError::None;
         e = m.dos->findNext(dta))
        names.push_back(dta.name());
    EXPECT_EQ(names, (std::vector<std::string>{"DOCS", "MOVED.TXT"})) << "the label is no file";

    DeleteFile(*m.dos, "A:\\MOVED.TXT");
    ASSERT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(FileExists(*m.dos, "A:\\MOVED.TXT"), 0);
    auto check = fsck(m.image());
    EXPECT_TRUE(check.clean()) << check.output;
    EXPECT_EQ(check.summary, "2 files, 1/2847 clusters") << "the label and DOCS";
}

// The image stays open between requests; what another program writes into it in between
// must show at the next request all the same.
TEST(DisketteThroughDos, WhatMtoolsWritesBetweenTwoListingsShowsInTheNext) {
    Machine m("-f 1440");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : m.dos->findNames("A:\\*.*", 0x37, false).value) out.push_back(e.name);
        return out;
    };
    using Names = std::vector<std::string>;
    ASSERT_EQ(m.dos->replaceFile("A:\\OURS.TXT", std::as_bytes(std::span("ours", 4))),
              DosError::None);
    EXPECT_EQ(names(), Names{"OURS.TXT"});
    writeFile(m.dir / "theirs.txt", pattern(3000, 4));
    ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "theirs.txt") + " ::THEIRS.TXT").exitCode,
              0);
    EXPECT_EQ(names(), (Names{"OURS.TXT", "THEIRS.TXT"}));
    EXPECT_EQ(FileSize(*m.dos, "A:\\THEIRS.TXT"), 3000);
    ASSERT_EQ(mtool("mdel", m.image(), "::OURS.TXT").exitCode, 0);
    EXPECT_EQ(names(), Names{"THEIRS.TXT"});
    std::string buffer(4096, ' ');
    CopyFile(*m.dos, "A:\\THEIRS.TXT", "A:\\COPY.TXT", buffer);
    ASSERT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(mtool("mtype", m.image(), "::COPY.TXT").output.size(), 3000u);
    auto check = fsck(m.image());
    EXPECT_TRUE(check.clean()) << check.output;

    // Another diskette of another layout in its place.
    auto other = m.dir / "other.img";
    ASSERT_EQ(mtool("mformat", other, "-C -f 720 ::").exitCode, 0);
    ASSERT_EQ(mtool("mcopy", other, quoted(m.dir / "theirs.txt") + " ::SMALL.TXT").exitCode, 0);
    fs::rename(other, m.image());
    EXPECT_EQ(names(), Names{"SMALL.TXT"});
    EXPECT_EQ(FileSize(*m.dos, "A:\\SMALL.TXT"), 3000);
}

// An image that has stood unchanged a while has its sectors kept from one call to the next;
// any change made to it since, however small, shows at the next call all the same.
TEST(DisketteThroughDos, KeptSectorsGiveWayToEveryChangeOfTheImage) {
    Machine m("-f 1440");
    m.bios.setSettleTime(std::chrono::milliseconds(20));
    writeFile(m.dir / "one.txt", pattern(3000, 1));
    writeFile(m.dir / "two.txt", pattern(3000, 2));
    ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "one.txt") + " ::ONE.TXT").exitCode, 0);
    auto names = [&] {
        std::string out;
        for (const auto& e : m.dos->findNames("A:\\*.*", 0x37, false).value) out += e.name + " ";
        return out;
    };
    auto contents = [&](const char* path) {
        auto h = m.dos->open(path, pc::OpenMode::Read);
        if (!h) return std::vector<std::uint8_t>{};
        std::vector<std::uint8_t> out(4000);
        auto n = m.dos->read(h.value, std::as_writable_bytes(std::span(out)));
        m.dos->close(h.value);
        out.resize(n ? n.value : 0);
        return out;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::string names;
        std::vector<std::uint8_t> one;  // what ONE.TXT holds then
    } cases[] = {
        {"a file added by mtools",
         [&] { mtool("mcopy", m.image(), quoted(m.dir / "two.txt") + " ::TWO.TXT"); },
         "ONE.TXT TWO.TXT ", pattern(3000, 1)},
        {"a file's bytes overwritten in place, the image's time put back",
         [&] {
             const auto before = fs::last_write_time(m.image());
             mtool("mcopy", m.image(), "-o " + quoted(m.dir / "two.txt") + " ::ONE.TXT");
             fs::last_write_time(m.image(), before);
         },
         "ONE.TXT TWO.TXT ", pattern(3000, 2)},
        {"a file deleted by mtools", [&] { mtool("mdel", m.image(), "::TWO.TXT"); }, "ONE.TXT ",
         pattern(3000, 2)},
        {"our own new file",
         [&] { m.dos->replaceFile("A:\\OURS.TXT", std::as_bytes(std::span("ours", 4))); },
         "ONE.TXT OURS.TXT ", pattern(3000, 2)},
        {"another diskette in its place",
         [&] {
             auto other = m.dir / "other.img";
             mtool("mformat", other, "-C -f 1440 ::");
             mtool("mcopy", other, quoted(m.dir / "one.txt") + " ::OTHER.TXT");
             fs::rename(other, m.image());
         },
         "OTHER.TXT ",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // settled: kept from now on
        names();
        contents("A:\\ONE.TXT");
        c.change();
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(contents("A:\\ONE.TXT"), c.one);
    }
    EXPECT_EQ(contents("A:\\OTHER.TXT"), pattern(3000, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(contents("A:\\OTHER.TXT"), pattern(3000, 1));
    ASSERT_EQ(
        mtool("mcopy", m.image(), "-o " + quoted(m.dir / "two.txt") + " ::OTHER.TXT").exitCode, 0);
    EXPECT_EQ(contents("A:\\OTHER.TXT"), pattern(3000, 2));
    EXPECT_TRUE(fsck(m.image()).clean());
}

TEST(DisketteThroughDos, ASearchForTheVolumeLabelFindsItInTheRootOnly) {
    const struct {
        std::string label;  // as mformat is given it
        std::string found;  // as the search names it: eight characters, a dot, the rest
    } cases[] = {{"WORK", "WORK"}, {"ZELDISK0001", "ZELDISK0.001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Machine m("-f 720 -v '" + c.label + "'", Type::M1_44);
        writeFile(m.dir / "x.txt", pattern(100, 2));
        ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "x.txt") + " ::X.TXT").exitCode, 0);
        ASSERT_EQ(mtool("mmd", m.image(), "::SUB").exitCode, 0);
        pc::DiskTransferArea dta;
        ASSERT_EQ(m.dos->findFirst("A:\\*.*", pc::attr::VolumeLabel, dta), DosError::None);
        EXPECT_EQ(dta.name(), c.found);
        EXPECT_EQ(dta.bytes[21] & pc::attr::VolumeLabel, pc::attr::VolumeLabel);
        EXPECT_EQ(m.dos->findNext(dta), DosError::NoMoreFiles);
        EXPECT_EQ(m.dos->findFirst("A:\\SUB\\*.*", pc::attr::VolumeLabel, dta),
                  DosError::FileNotFound);
        std::vector<std::string> names;
        for (auto e = m.dos->findFirst("A:\\*.*", 0x37, dta); e == DosError::None;
             e = m.dos->findNext(dta))
            names.push_back(dta.name());
        EXPECT_EQ(names, (std::vector<std::string>{"X.TXT", "SUB"}));
    }
}

TEST(DisketteThroughDos, CopyingOntoAFullDisketteFailsAndLeavesNoPartialCopy) {
    Machine m("-f 360", Type::M1_2);
    writeFile(m.dir / "big.bin", pattern(300000, 2));
    ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "big.bin") + " ::BIG.BIN").exitCode, 0);
    const auto freeBefore = DiskFree(*m.dos, "A");
    ASSERT_GT(freeBefore, 0);
    writeFile(m.dir / "c" / "MORE.BIN", pattern(std::size_t(freeBefore) + 5000, 3));
    std::string buffer(4096, ' ');

    CopyFile(*m.dos, "C:\\MORE.BIN", "A:\\MORE.BIN", buffer);
    EXPECT_EQ(LastCallFailed(), -1);
    EXPECT_EQ(FileExists(*m.dos, "A:\\MORE.BIN"), 0);
    EXPECT_EQ(DiskFree(*m.dos, "A"), freeBefore);
    auto check = fsck(m.image());
    EXPECT_TRUE(check.clean()) << check.output;
    EXPECT_EQ(check.summary.substr(0, 8), "1 files,");
}

TEST(DisketteThroughDos, DeviceErrorsReachTheCriticalErrorHandlerAndTheRoutinesFailQuietly) {
    Machine m("-f 1440");
    std::vector<pc::CriticalError> seen;
    m.dos->setCriticalErrorHandler([&](const pc::CriticalError& e) {
        seen.push_back(e);
        return pc::CriticalAnswer::Fail;
    });
    auto image = readFile(m.image());
    fs::remove(m.image());
    EXPECT_EQ(m.dos->diskFree(1).error, DosError::DriveNotReady);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].drive, 0);
    EXPECT_EQ(seen[0].code, 2) << "drive not ready";
    EXPECT_EQ(DiskFree(*m.dos, "A"), 0);
    EXPECT_EQ(LastCallFailed(), -1);
    EXPECT_EQ(seen.size(), 1u) << "the routine's own handler took the error";

    writeFile(m.image(), image);
    makeReadOnly(m.image());
    EXPECT_EQ(m.dos->create("A:\\NEW.TXT", 0).error, DosError::WriteProtected);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].code, 0) << "write-protected";
    EXPECT_TRUE(seen[1].writing);
    MakeDir(*m.dos, "A:\\NEWDIR");
    EXPECT_EQ(LastCallFailed(), -1);
    EXPECT_EQ(readFile(m.image()), image);
}

}  // namespace
