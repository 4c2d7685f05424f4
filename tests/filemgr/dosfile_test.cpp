#include "filemgr/dosfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

#include "pc/bios_data.h"
#include "pc/dos/host_drive.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace {

using pc::DosError;
using pc::TempDirectory;

// C: and D: are temporary directories, E: a drive with no medium in it, F: the same host
// directory as C: under another letter.
class DosFileRoutines : public ::testing::Test {
  protected:
    DosFileRoutines() : bios(clock) {
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(c.path());
        drives[3] = std::make_unique<pc::HostDrive>(d.path());
        drives[4] = std::make_unique<pc::HostDrive>(c / "no-medium");
        drives[5] = std::make_unique<pc::HostDrive>(c.path());
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
        dos->attachBios(bios);
        // Whatever handler was in force before a routine must never be asked.
        dos->setCriticalErrorHandler([this](const pc::CriticalError&) {
            ++outsideHandlerCalls;
            return pc::CriticalAnswer::Fail;
        });
    }

    void TearDown() override {
        EXPECT_EQ(outsideHandlerCalls, 0) << "a routine let a device error reach the old handler";
        dos->criticalErrorHandler()(pc::CriticalError{});
        EXPECT_EQ(outsideHandlerCalls, 1) << "the old handler is back in force";
    }

    pc::DosFileTime dosTime(const std::filesystem::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        struct tm tm {};
        localtime_r(&st.st_mtime, &tm);
        return {
            static_cast<std::uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2)};
    }

    void setOldTime(const std::filesystem::path& p) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {805'000'000, 0}};  // May 1995
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    }

    TempDirectory c;
    TempDirectory d;
    pc::ScriptedClock clock;
    pc::BiosDataArea bios;
    std::unique_ptr<pc::Dos> dos;
    int outsideHandlerCalls = 0;
    std::string buffer = std::string(4096, ' ');
};

TEST_F(DosFileRoutines, DiskFreeTakesTheDriveFromTheFirstCharacter) {
    std::int32_t current = DiskFree(*dos, "");
    EXPECT_GT(current, 0);
    EXPECT_EQ(LastCallFailed(), 0);
    struct Case {
        const char* drive;
        bool works;
    } cases[] = {
        {"C", true},   {"c", true},  {"c:\\games", true}, {"D:", true},
        {"\\", false}, {"Q", false}, {"1", false},        {"E", false},
    };
    for (const auto& k : cases) {
        std::int32_t free = DiskFree(*dos, k.drive);
        if (k.works) {
            EXPECT_GT(free, 0) << k.drive;
        } else {
            EXPECT_EQ(free, 0) << k.drive;
        }
        EXPECT_EQ(LastCallFailed(), k.works ? 0 : -1) << k.drive;
    }
    EXPECT_EQ(DiskFree(*dos, "c"), DiskFree(*dos, "C"));
    EXPECT_EQ(LastErrorNumber(), 0);
    DiskFree(*dos, "E");
    EXPECT_EQ(LastErrorNumber(), static_cast<std::uint16_t>(DosError::DriveNotReady));
}

TEST_F(DosFileRoutines, FileExistsAndFileSizeAnswerForFilesOnly) {
    c.write("report.txt", std::string(1234, 'r'));
    c.write("empty.txt", "");
    c.write(".hidden", "h");
    std::filesystem::create_directory(c / "games");
    std::string tooLong = "C:\\" + std::string(76, 'A');
    struct Case {
        std::string path;
        std::int16_t exists;
        bool existsFails;
        std::int32_t size;
    } cases[] = {
        {"C:\\REPORT.TXT", -1, false, 1234},
        {"c:\\report.txt", -1, false, 1234},
        {"C:\\EMPTY.TXT", -1, false, 0},
        {"C:\\*.TXT", -1, false, 0},  // the size of the first match, EMPTY.TXT
        {"C:\\HIDDEN~1", -1, false, 1},
        {"C:\\MISSING.TXT", 0, false, -1},
        {"C:\\GAMES", 0, false, -1},
        {"C:\\NODIR\\X.TXT", 0, true, -1},
        {"E:\\X.TXT", 0, true, -1},
        {"", 0, true, -1},
        {tooLong, 0, true, -1},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(FileExists(*dos, k.path), k.exists) << k.path;
        EXPECT_EQ(LastCallFailed(), k.existsFails ? -1 : 0) << k.path;
        EXPECT_EQ(FileSize(*dos, k.path), k.size) << k.path;
        EXPECT_EQ(LastCallFailed(), k.size < 0 ? -1 : 0) << k.path;
    }
    EXPECT_EQ(FileExists(*dos, "C:\\" + std::string(75, 'A')), 0) << "78 characters are taken";
    EXPECT_EQ(LastCallFailed(), 0);
}

TEST_F(DosFileRoutines, CopyFileCopiesTheBytesAndTheTimeOfWriting) {
    std::string content;
    for (int i = 0; i < 10000; ++i) content += static_cast<char>('a' + i % 26);
    setOldTime(c.write("source.txt", content));
    setOldTime(c.write("empty.txt", ""));
    bios.pushKey('x');
    CopyFile(*dos, "C:\\SOURCE.TXT", "D:\\COPY.TXT", buffer);
    EXPECT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(TempDirectory::read(d / "COPY.TXT"), content);
    EXPECT_EQ(dosTime(d / "COPY.TXT"), dosTime(c / "source.txt"));
    EXPECT_TRUE(bios.pendingKeys().empty()) << "keys typed before the copy are discarded";

    CopyFile(*dos, "C:\\EMPTY.TXT", "C:\\EMPTY2.TXT", buffer);
    EXPECT_EQ(LastCallFailed(), 0);
    EXPECT_EQ(std::filesystem::file_size(c / "EMPTY2.TXT"), 0u);
    EXPECT_EQ(dosTime(c / "EMPTY2.TXT"), dosTime(c / "empty.txt"));

    c.write("old.txt", "previous longer content");
    CopyFile(*dos, "C:\\EMPTY.TXT", "C:\\OLD.TXT", buffer);
    EXPECT_EQ(TempDirectory::read(c / "old.txt"), "") << "an existing destination is replaced";
}

TEST_F(DosFileRoutines, CopyFileKeepsEveryByteOfFilesAroundTheBufferLength) {
    for (std::size_t size :
         {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{(3 << 20) + 17}}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131) >> 3);
        c.write("src.bin", content);
        CopyFile(*dos, "C:\\SRC.BIN", "D:\\DST.BIN", buffer);
        EXPECT_EQ(LastCallFailed(), 0) << size;
        EXPECT_TRUE(TempDirectory::read(d / "DST.BIN") == content) << size << " bytes";
    }
}

TEST_F(DosFileRoutines, CopyFileFailuresTouchNothing) {
    c.write("a.txt", "source");
    c.write("locked.txt", "locked");
    ::chmod((c / "locked.txt").c_str(), 0444);
    std::filesystem::create_symlink(c / "a.txt", c / "link.txt");
    std::string small(64, ' ');
    std::string name65 = "C:\\" + std::string(58, 'B') + ".TXT";
    struct Case {
        const char* what;
        std::string source;
        std::string destination;
        std::string* buffer;
    } cases[] = {
        {"buffer of 64", "C:\\A.TXT", "C:\\NEW1.TXT", &small},
        {"source of 65", name65, "C:\\NEW2.TXT", &buffer},
        {"destination of 65", "C:\\A.TXT", name65, &buffer},
        {"missing source", "C:\\NONE.TXT", "C:\\NEW3.TXT", &buffer},
        {"onto itself", "C:\\A.TXT", "c:\\a.txt", &buffer},
        {"onto itself by another drive", "C:\\A.TXT", "F:\\A.TXT", &buffer},
        {"onto itself through a link", "C:\\A.TXT", "C:\\LINK.TXT", &buffer},
        {"onto a read-only file", "C:\\A.TXT", "C:\\LOCKED.TXT", &buffer},
        {"onto a drive without medium", "C:\\A.TXT", "E:\\A.TXT", &buffer},
        {"into a missing directory", "C:\\A.TXT", "C:\\NO\\A.TXT", &buffer},
    };
    for (const auto& k : cases) {
        CopyFile(*dos, k.source, k.destination, *k.buffer);
        EXPECT_EQ(LastCallFailed(), -1) << k.what;
        EXPECT_EQ(TempDirectory::read(c / "a.txt"), "source") << k.what;
        EXPECT_EQ(TempDirectory::read(c / "locked.txt"), "locked") << k.what;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.path()), {}), 3)
        << "no destination was created";
}

// A disk that fills part-way leaves the destination as it was: no file where there was none,
// the old file byte for byte where there was one, and no temporary beside it.
TEST_F(DosFileRoutines, CopyFileOntoAFullDiskLeavesTheDestinationAsItWas) {
    c.write("big.bin", std::string(20000, 'b'));
    for (bool existing : {false, true}) {
        if (existing) d.write("BIG.BIN", std::string(5000, 'o'));
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 9000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        CopyFile(*dos, "C:\\BIG.BIN", "D:\\BIG.BIN", buffer);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(LastCallFailed(), -1) << existing;
        EXPECT_EQ(LastErrorNumber(), static_cast<std::uint16_t>(DosError::DiskFull)) << existing;
        EXPECT_EQ(std::filesystem::exists(d / "BIG.BIN"), existing);
        if (existing) {
            EXPECT_EQ(TempDirectory::read(d / "BIG.BIN"), std::string(5000, 'o'));
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}),
                  existing ? 1 : 0);
        EXPECT_EQ(std::filesystem::file_size(c / "big.bin"), 20000u);
    }
}

TEST_F(DosFileRoutines, DeleteMakeDirAndRenameRecordTheirOutcome) {
    c.write("a.txt", "a");
    c.write("b.txt", "b");
    std::string long79 = "C:\\" + std::string(76, 'X');
    std::string long65 = "C:\\" + std::string(62, 'Y');
    using Call = std::function<void()>;
    struct Case {
        const char* what;
        Call call;
        bool fails;
    } cases[] = {
        {"make dir", [&] { MakeDir(*dos, "C:\\SUB"); }, false},
        {"make it again", [&] { MakeDir(*dos, "C:\\SUB"); }, true},
        {"make dir of 79", [&] { MakeDir(*dos, long79); }, true},
        {"make dir on no medium", [&] { MakeDir(*dos, "E:\\SUB"); }, true},
        {"move into dir", [&] { RenameFile(*dos, "C:\\A.TXT", "C:\\SUB\\A.TXT"); }, false},
        {"rename to another drive", [&] { RenameFile(*dos, "C:\\B.TXT", "D:\\B.TXT"); }, true},
        {"rename onto existing", [&] { RenameFile(*dos, "C:\\B.TXT", "C:\\SUB\\A.TXT"); }, true},
        {"rename to 65", [&] { RenameFile(*dos, "C:\\B.TXT", long65); }, true},
        {"rename to empty", [&] { RenameFile(*dos, "C:\\B.TXT", ""); }, true},
        {"rename missing", [&] { RenameFile(*dos, "C:\\GONE.TXT", "C:\\X.TXT"); }, true},
        {"rename", [&] { RenameFile(*dos, "C:\\B.TXT", "C:\\C.TXT"); }, false},
        {"delete", [&] { DeleteFile(*dos, "C:\\C.TXT"); }, false},
        {"delete again", [&] { DeleteFile(*dos, "C:\\C.TXT"); }, true},
        {"delete of 79", [&] { DeleteFile(*dos, long79); }, true},
        {"delete on no medium", [&] { DeleteFile(*dos, "E:\\C.TXT"); }, true},
    };
    for (const auto& k : cases) {
        k.call();
        EXPECT_EQ(LastCallFailed(), k.fails ? -1 : 0) << k.what;
    }
    EXPECT_EQ(TempDirectory::read(c / "SUB" / "A.TXT"), "a");
    EXPECT_FALSE(std::filesystem::exists(c / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(c / "C.TXT"));
}

TEST_F(DosFileRoutines, DosVersionClearsTheLastErrorAndLastCallFailedOnlyReads) {
    DeleteFile(*dos, "C:\\GONE.TXT");
    EXPECT_EQ(LastCallFailed(), -1);
    EXPECT_EQ(LastCallFailed(), -1) << "asking does not change the answer";
    EXPECT_EQ(DosVersion(*dos), 622);
    EXPECT_EQ(LastCallFailed(), 0);
    pc::Dos old({}, pc::DosVersionNumber{3, 30}, 0);
    EXPECT_EQ(DosVersion(old), 330);
}

}  // namespace
