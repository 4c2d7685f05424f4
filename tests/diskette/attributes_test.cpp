// Setting attributes (4301h) on a diskette and on a host directory: what each drive stores,
// what it refuses, and what the change does to later writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"
#include "pc/diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"

namespace {

using namespace diskette_test;
using pc::DosError;
namespace attr = pc::attr;

// A: a diskette holding DATA.TXT and SUB, C: a host directory holding the same.
struct Drives {
    // The host directory is filled first because mcopy takes DATA.TXT from there, so both drives
    // start with the same 700 bytes. The image does not exist until mformat creates it with -C.
    Drives()
        : bios({pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, dir / "a.img"},
                std::nullopt}) {
        fs::create_directories(dir / "c" / "SUB");
        writeFile(dir / "c" / "DATA.TXT", pattern(700, 3));
        EXPECT_EQ(mtool("mformat", image(), "-C -f 1440 ::").exitCode, 0);
        EXPECT_EQ(mtool("mcopy", image(), quoted(dir / "c" / "DATA.TXT") + " ::DATA.TXT").exitCode,
                  0);
        EXPECT_EQ(mtool("mmd", image(), "::SUB").exitCode, 0);
        std::vector<std::unique_ptr<pc::Drive>> drives;
        drives.push_back(pc::makeFat12Drive(bios, 0));
        // The empty slot for B: keeps the host directory at index 2, which is what makes it C:.
        drives.push_back(nullptr);
        drives.push_back(std::make_unique<pc::HostDrive>(dir / "c"));
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{6, 22}, 2);
    }
    fs::path image() const { return dir / "a.img"; }
    // A failed read is reported here with its path but does not stop the test; the caller still
    // gets a value to compare.
    std::uint8_t attributes(const std::string& path) {
        auto a = dos->attributes(path);
        EXPECT_TRUE(a.ok()) << path;
        return a.value;
    }
    // Gives back only the result of opening. A handle that was granted is closed at once, so no
    // open file is left to affect the calls that follow.
    DosError openForWriting(const std::string& path) {
        auto h = dos->open(path, pc::OpenMode::Write);
        if (h.ok()) dos->close(h.value);
        return h.error;
    }

    // Members are built in this order and destroyed in reverse: the image path needs dir, and dos
    // is built on bios. Moving dir below bios would form the path from a directory not yet
    // constructed.
    TempDir dir;
    pc::ImageDisketteBios bios;
    std::unique_ptr<pc::Dos> dos;
};

TEST(SetAttributes, ReadOnlyStopsWritesUntilClearedOnEitherDrive) {
    for (std::string d : {"A:", "C:"}) {
        SCOPED_TRACE(d);
        Drives m;
        const std::string file = d + "\\DATA.TXT";
        // The same request reads back as 21h on A: but 01h on C:, since a host file has nowhere to
        // store Archive.
        const std::uint8_t archive = d == "A:" ? attr::Archive : 0;  // the host keeps none
        EXPECT_EQ(m.dos->setAttributes(file, attr::ReadOnly | attr::Archive), DosError::None);
        EXPECT_EQ(m.attributes(file), attr::ReadOnly | archive);
        EXPECT_EQ(m.openForWriting(file), DosError::AccessDenied);
        EXPECT_EQ(m.dos->deleteFile(file), DosError::AccessDenied);
        EXPECT_EQ(m.dos->setAttributes(file, 0), DosError::None);
        EXPECT_EQ(m.attributes(file), 0);
        EXPECT_EQ(m.openForWriting(file), DosError::None);

        // A directory keeps its Directory bit; the bit itself, and a label's, are not asked for.
        EXPECT_EQ(m.dos->setAttributes(d + "\\SUB", 0), DosError::None);
        EXPECT_EQ(m.attributes(d + "\\SUB"), attr::Directory);
        // The bits are Directory, the volume label, an undefined one, and 0x121. The last would
        // pass as a valid 21h if the 16-bit argument were cut to a byte before it was checked.
        for (int bad : {0x10, 0x08, 0x40, 0x121})
            EXPECT_EQ(m.dos->setAttributes(file, static_cast<std::uint16_t>(bad)),
                      DosError::AccessDenied)
                << bad;
        // A missing file in an existing directory and a missing directory on the way give
        // different errors, and the later one is what extendedError holds.
        EXPECT_EQ(m.dos->setAttributes(d + "\\NONE.TXT", 0), DosError::FileNotFound);
        EXPECT_EQ(m.dos->setAttributes(d + "\\NOPE\\X.TXT", 0), DosError::PathNotFound);
        EXPECT_EQ(m.dos->extendedError(), DosError::PathNotFound);
    }
}

TEST(SetAttributes, TheDisketteEntryTakesTheNewByteAndNothingElse) {
    // Tested before Drives is made, because its constructor already runs mtools.
    if (std::system("command -v mattrib >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mtools";
    Drives m;
    auto before = readFile(m.image());
    // 0x27 is read-only (1), hidden (2), system (4) and archive (20h) together: all the bits that
    // may be set, in one byte.
    ASSERT_EQ(m.dos->setAttributes("A:\\DATA.TXT", 0x27), DosError::None);
    auto after = readFile(m.image());
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    // One differing byte in the whole image means the entry's time, its size, the FATs and the
    // data were left alone.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(after[changed[0]], 0x27);
    // In a FAT directory entry the attribute byte follows the 11-character name, so the 11 bytes
    // before the change must be this file's padded name. This shows that the right entry was hit.
    EXPECT_EQ(std::string(after.begin() + static_cast<std::ptrdiff_t>(changed[0]) - 11,
                          after.begin() + static_cast<std::ptrdiff_t>(changed[0])),
              "DATA    TXT");
    EXPECT_EQ(m.attributes("A:\\DATA.TXT"), 0x27);
    EXPECT_EQ(mtool("mattrib", m.image(), "::DATA.TXT").output, "  A  SHR     ::/DATA.TXT\n");

    // Directory is not in the request, yet it must survive in the entry: without it SUB would turn
    // into a file, which fsck would report.
    ASSERT_EQ(m.dos->setAttributes("A:\\SUB", attr::Hidden | attr::ReadOnly), DosError::None);
    EXPECT_EQ(m.attributes("A:\\SUB"), attr::Directory | attr::Hidden | attr::ReadOnly);
    auto verdict = fsck(m.image());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
}

TEST(SetAttributes, AWriteProtectedDisketteIsACriticalError) {
    Drives m;
    makeReadOnly(m.image());
    std::vector<pc::CriticalError> seen;
    // The handler records each error and answers Fail, which ends the request with the error's own
    // code. An answer of Retry would ask again, and the diskette stays protected.
    m.dos->setCriticalErrorHandler([&](const pc::CriticalError& e) {
        seen.push_back(e);
        return pc::CriticalAnswer::Fail;
    });
    EXPECT_EQ(m.dos->setAttributes("A:\\DATA.TXT", attr::ReadOnly), DosError::WriteProtected);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].drive, 0);
    EXPECT_TRUE(seen[0].writing);
    // Archive is what mcopy left on the file, so the refused change must not show when the
    // attributes are read back.
    EXPECT_EQ(m.attributes("A:\\DATA.TXT"), attr::Archive);
}

// DOS read-only is mapped to the absence of write permission. Setting it takes all write bits away
// (0664 becomes 0444); clearing it gives back those the umask allows, and the owner's in any case.
TEST(SetAttributes, AHostFileKeepsReadOnlyInItsWritePermissions) {
    Drives m;
    const fs::path host = m.dir / "c" / "DATA.TXT";
    ::chmod(host.c_str(), 0664);
    // The umask can only be read by setting it, so it is put back at once; it belongs to the whole
    // process.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    auto mode = [&] {
        struct stat st {};
        ::stat(host.c_str(), &st);
        return st.st_mode & 07777;
    };
    ASSERT_EQ(m.dos->setAttributes("C:\\DATA.TXT", attr::ReadOnly), DosError::None);
    EXPECT_EQ(mode(), 0444u);
    ASSERT_EQ(m.dos->setAttributes("C:\\DATA.TXT", attr::Archive), DosError::None);
    // With a umask of 022 this is 0644, with 002 it is 0664. The expected value is worked out so
    // that the test holds under either.
    EXPECT_EQ(mode(), 0644u | (0222u & ~mask));
    // Already writable: nothing to change, the group's write bit stays.
    ::chmod(host.c_str(), 0664);
    ASSERT_EQ(m.dos->setAttributes("C:\\DATA.TXT", 0), DosError::None);
    EXPECT_EQ(mode(), 0664u);

    // Hidden and system have no place on a host file; a directory's read-only neither.
    EXPECT_EQ(m.dos->setAttributes("C:\\DATA.TXT", attr::Hidden), DosError::AccessDenied);
    EXPECT_EQ(m.dos->setAttributes("C:\\DATA.TXT", attr::System), DosError::AccessDenied);
    EXPECT_EQ(mode(), 0664u);
    // The request succeeds but stores nothing. Taking write permission from a host directory would
    // stop files being created or deleted in it, which DOS read-only does not do.
    EXPECT_EQ(m.dos->setAttributes("C:\\SUB", attr::ReadOnly), DosError::None);
    EXPECT_EQ(m.attributes("C:\\SUB"), attr::Directory);
    EXPECT_TRUE((fs::status(m.dir / "c" / "SUB").permissions() & fs::perms::owner_write) !=
                fs::perms::none);
}

TEST(SetAttributes, ALinkOutOfTheHostDriveIsNotFollowed) {
    Drives m;
    const fs::path outside = m.dir / "OUTSIDE.TXT";
    writeFile(outside, pattern(10, 1));
    ::chmod(outside.c_str(), 0644);
    // The link lies inside the drive's directory but its target does not, so following it would
    // change a file the drive does not cover.
    fs::create_symlink(outside, m.dir / "c" / "LINK.TXT");
    EXPECT_EQ(m.dos->setAttributes("C:\\LINK.TXT", attr::ReadOnly), DosError::FileNotFound);
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

}  // namespace
