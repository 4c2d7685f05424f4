#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>

#include "dos_fixture.h"

namespace pc {
namespace {

std::span<const std::byte> bytes(std::string_view s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

TEST_F(DosOverHostTest, HandlesCreateWriteSeekReadAndKeepTheTimeOfWriting) {
    auto h = dos->create("C:\\NEW.TXT", 0);
    ASSERT_TRUE(h) << describe(h.error);
    EXPECT_GE(h.value, 5);
    EXPECT_EQ(dos->write(h.value, bytes("hello world")).value, 11u);
    EXPECT_EQ(dos->seek(h.value, 6, SeekOrigin::Start).value, 6u);
    std::byte got[5];
    EXPECT_EQ(dos->read(h.value, got).value, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), 5), "world");
    EXPECT_EQ(dos->seek(h.value, 0, SeekOrigin::End).value, 11u);
    DosFileTime stamp{(15 << 9) | (6 << 5) | 15, (12 << 11) | (34 << 5) | 28};
    EXPECT_EQ(dos->setFileTime(h.value, stamp), DosError::None);
    EXPECT_EQ(dos->fileTime(h.value).value, stamp);
    EXPECT_EQ(dos->close(h.value), DosError::None);
    EXPECT_EQ(dos->close(h.value), DosError::InvalidHandle);
    EXPECT_EQ(TempDirectory::read(c / "NEW.TXT"), "hello world") << "created as given";

    DiskTransferArea dta;
    ASSERT_EQ(dos->findFirst("C:\\NEW.TXT", 0x27, dta), DosError::None);
    EXPECT_EQ(dta.written(), stamp);

    EXPECT_EQ(writeFile("c:\\new.txt", "short"), DosError::None);
    EXPECT_EQ(TempDirectory::read(c / "NEW.TXT"), "short") << "create cuts an existing file";
    EXPECT_EQ(dos->read(999, got).error, DosError::InvalidHandle);
    EXPECT_EQ(dos->open("C:\\NEW.TXT", static_cast<OpenMode>(7)).error, DosError::InvalidAccess);
}

TEST_F(DosOverHostTest, ReadOnlyFilesRefuseWritingTruncationAndDeletion) {
    auto file = c.write("keep.txt", "original");
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(dos->open("C:\\KEEP.TXT", OpenMode::Write).error, DosError::AccessDenied);
    EXPECT_EQ(dos->open("C:\\KEEP.TXT", OpenMode::ReadWrite).error, DosError::AccessDenied);
    EXPECT_EQ(dos->create("C:\\KEEP.TXT", 0).error, DosError::AccessDenied);
    EXPECT_EQ(dos->deleteFile("C:\\KEEP.TXT"), DosError::AccessDenied);
    EXPECT_EQ(readAll("C:\\KEEP.TXT"), "original");

    auto h = dos->create("C:\\MADE.TXT", attr::ReadOnly);
    ASSERT_TRUE(h);
    EXPECT_EQ(dos->write(h.value, bytes("still writable")).value, 14u);
    dos->close(h.value);
    EXPECT_EQ(dos->attributes("C:\\MADE.TXT").value, attr::ReadOnly);
}

TEST_F(DosOverHostTest, ADirectoryNobodyMayWriteTakesNoNewEntriesAndLosesNone) {
    c.write("a.txt", "a");
    c.write("locked/in.txt", "in");
    std::filesystem::create_directory(c / "locked" / "empty");
    ::chmod((c / "locked").c_str(), 0555);
    struct Case {
        const char* what;
        std::function<DosError()> request;
        DosError expected;
    } cases[] = {
        {"create", [&] { return writeFile("C:\\LOCKED\\NEW.TXT", "new"); }, DosError::AccessDenied},
        {"make dir", [&] { return dos->makeDirectory("C:\\LOCKED\\SUB"); }, DosError::AccessDenied},
        {"delete", [&] { return dos->deleteFile("C:\\LOCKED\\IN.TXT"); }, DosError::AccessDenied},
        {"move out", [&] { return dos->rename("C:\\LOCKED\\IN.TXT", "C:\\OUT.TXT"); },
         DosError::AccessDenied},
        {"move in", [&] { return dos->rename("C:\\A.TXT", "C:\\LOCKED\\A.TXT"); },
         DosError::AccessDenied},
        {"remove dir", [&] { return dos->removeDirectory("C:\\LOCKED\\EMPTY"); },
         DosError::AccessDenied},
        // The file itself stays writable, as the host keeps it.
        {"rewrite a file inside", [&] { return writeFile("C:\\LOCKED\\IN.TXT", "again"); },
         DosError::None},
    };
    for (auto& k : cases) EXPECT_EQ(k.request(), k.expected) << k.what;
    ::chmod((c / "locked").c_str(), 0755);
    EXPECT_EQ(list("C:\\LOCKED\\*.*", 0x37),
              (std::vector<std::string>{".", "..", "EMPTY", "IN.TXT"}));
    EXPECT_EQ(TempDirectory::read(c / "locked" / "in.txt"), "again");
    EXPECT_EQ(TempDirectory::read(c / "a.txt"), "a");
}

TEST_F(DosOverHostTest, DeleteRenameAndDirectoriesAnswerAsDosDoes) {
    c.write("a.txt", "a");
    c.write("b.txt", "b");
    c.write("full/inside.txt", "x");
    struct Case {
        const char* what;
        std::function<DosError()> request;
        DosError expected;
    } cases[] = {
        {"make dir", [&] { return dos->makeDirectory("C:\\SUB"); }, DosError::None},
        {"make existing dir", [&] { return dos->makeDirectory("c:\\sub"); },
         DosError::AccessDenied},
        {"make dir in missing parent", [&] { return dos->makeDirectory("C:\\NO\\SUB"); },
         DosError::PathNotFound},
        {"move into dir", [&] { return dos->rename("C:\\A.TXT", "C:\\SUB\\MOVED.TXT"); },
         DosError::None},
        {"rename onto existing", [&] { return dos->rename("C:\\B.TXT", "C:\\SUB\\moved.txt"); },
         DosError::AccessDenied},
        {"rename to other drive", [&] { return dos->rename("C:\\B.TXT", "D:\\B.TXT"); },
         DosError::NotSameDevice},
        {"rename missing", [&] { return dos->rename("C:\\GONE.TXT", "C:\\X.TXT"); },
         DosError::FileNotFound},
        {"rename into missing dir", [&] { return dos->rename("C:\\B.TXT", "C:\\NO\\B.TXT"); },
         DosError::PathNotFound},
        {"delete missing", [&] { return dos->deleteFile("C:\\GONE.TXT"); }, DosError::FileNotFound},
        {"delete in missing dir", [&] { return dos->deleteFile("C:\\NO\\GONE.TXT"); },
         DosError::PathNotFound},
        {"delete a directory", [&] { return dos->deleteFile("C:\\SUB"); }, DosError::AccessDenied},
        {"delete", [&] { return dos->deleteFile("C:\\B.TXT"); }, DosError::None},
        {"remove full dir", [&] { return dos->removeDirectory("C:\\FULL"); },
         DosError::AccessDenied},
        {"enter dir", [&] { return dos->changeDirectory("C:\\FULL"); }, DosError::None},
        {"remove current dir", [&] { return dos->removeDirectory("C:\\FULL"); },
         DosError::RemoveCurrentDirectory},
        {"remove root", [&] { return dos->removeDirectory("D:\\"); }, DosError::AccessDenied},
    };
    for (auto& k : cases) EXPECT_EQ(k.request(), k.expected) << k.what;
    EXPECT_EQ(TempDirectory::read(c / "SUB" / "MOVED.TXT"), "a");
    EXPECT_FALSE(std::filesystem::exists(c / "b.txt"));
    EXPECT_EQ(readAll("C:\\SUB\\MOVED.TXT"), "a");
}

TEST_F(DosOverHostTest, AWriteThatRunsOutOfRoomReturnsAShortCount) {
    auto h = dos->create("C:\\BIG.BIN", 0);
    ASSERT_TRUE(h);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string data(16384, 'q');
    auto first = dos->write(h.value, bytes(data));
    auto second = dos->write(h.value, bytes(data));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(first.value, 10000u);
    EXPECT_TRUE(second.ok()) << "a full disk is a short count, not an error";
    EXPECT_EQ(second.value, 0u);
    dos->close(h.value);
}

TEST_F(DosOverHostTest, FreeSpaceComesInDosTerms) {
    struct Case {
        std::uint64_t available;
        std::uint16_t sectorsPerCluster;
        std::uint16_t clusters;
    } cases[] = {
        {0, 1, 0},
        {4096, 1, 8},
        {512ull * 65535, 1, 65535},
        {512ull * 65536, 2, 32768},
        {1ull << 40, 64, 65535},
    };
    for (const auto& k : cases) {
        DiskFreeInfo info = dosFreeSpace(k.available, k.available);
        EXPECT_EQ(info.bytesPerSector, 512) << k.available;
        EXPECT_EQ(info.sectorsPerCluster, k.sectorsPerCluster) << k.available;
        EXPECT_EQ(info.availableClusters, k.clusters) << k.available;
        EXPECT_LE(std::uint64_t{512} * info.sectorsPerCluster * info.availableClusters,
                  std::uint64_t{INT32_MAX});
    }
    auto free = dos->diskFree(0);
    ASSERT_TRUE(free);
    EXPECT_GT(free.value.availableClusters, 0);
    EXPECT_EQ(dos->diskFree(3).value.sectorsPerCluster, free.value.sectorsPerCluster);
    EXPECT_EQ(dos->diskFree(9).error, DosError::InvalidDrive);
}

// A drive whose directory is missing is a drive with no medium in it.
class DeviceErrorTest : public DosOverHostTest {
  protected:
    DeviceErrorTest() {
        std::vector<std::unique_ptr<Drive>> drives(26);
        drives[2] = std::make_unique<HostDrive>(c.path());
        drives[4] = std::make_unique<HostDrive>(c / "medium");
        dos = std::make_unique<Dos>(std::move(drives), DosVersionNumber{}, 2);
    }
};

TEST_F(DeviceErrorTest, TheDefaultHandlerFailsTheRequest) {
    EXPECT_EQ(dos->diskFree(5).error, DosError::DriveNotReady);
    EXPECT_EQ(dos->extendedError(), DosError::DriveNotReady);
    EXPECT_EQ(describe(DosError::DriveNotReady), "Disk not ready");
}

TEST_F(DeviceErrorTest, EveryAnswerButRetryReturnsTheError) {
    for (CriticalAnswer answer :
         {CriticalAnswer::Ignore, CriticalAnswer::Fail, CriticalAnswer::Abort}) {
        std::vector<CriticalError> calls;
        dos->setCriticalErrorHandler([&](const CriticalError& e) {
            calls.push_back(e);
            return answer;
        });
        EXPECT_EQ(dos->open("E:\\FILE.TXT", OpenMode::Read).error, DosError::DriveNotReady);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].code, 2);
        EXPECT_EQ(calls[0].drive, 4);
        EXPECT_FALSE(calls[0].writing);
    }
}

TEST_F(DeviceErrorTest, RetryRepeatsTheRequestOnceTheMediumIsIn) {
    int calls = 0;
    dos->setCriticalErrorHandler([&](const CriticalError&) {
        if (++calls == 2) c.write("medium/FILE.TXT", "found");
        return CriticalAnswer::Retry;
    });
    EXPECT_EQ(readAll("E:\\FILE.TXT"), "found");
    EXPECT_EQ(calls, 2);
}

TEST_F(DosOverHostTest, ReadOnlyMediaAreWriteProtected) {
    auto mountPoint = c / "ro";
    std::filesystem::create_directory(mountPoint);
    if (::mount("zel-test", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a read-only file system is not allowed here";
    }
    std::vector<CriticalError> calls;
    dos->setCriticalErrorHandler([&](const CriticalError& e) {
        calls.push_back(e);
        return CriticalAnswer::Fail;
    });
    EXPECT_EQ(dos->create("C:\\RO\\NEW.TXT", 0).error, DosError::WriteProtected);
    EXPECT_EQ(dos->makeDirectory("C:\\RO\\DIR"), DosError::WriteProtected);
    ::umount(mountPoint.c_str());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].code, 0);
    EXPECT_TRUE(calls[0].writing);
}

TEST(DosErrors, DescriptionsAreShortTexts) {
    struct Case {
        DosError error;
        const char* text;
    } cases[] = {
        {DosError::PathNotFound, "Path not found"},
        {DosError::FileNotFound, "File not found"},
        {DosError::AccessDenied, "Access denied"},
        {DosError::DriveNotReady, "Disk not ready"},
        {DosError::WriteProtected, "Write protect error"},
        {DosError::InvalidDrive, "Invalid drive"},
    };
    for (const auto& k : cases) EXPECT_EQ(describe(k.error), k.text) << static_cast<int>(k.error);
}

}  // namespace
}  // namespace pc
