#include "format/floppy_format.h"

#include <gtest/gtest.h>

#include <string>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"
#include "pc/fat12/fat12_drive.h"

namespace {

using namespace diskette_test;
using pc::DisketteDriveType;
using Type = pc::DisketteDriveType;

constexpr std::uint8_t SavedSectors = 0x33;
constexpr std::uint8_t SavedGap = 0x44;

struct Machine {
    explicit Machine(Type a, std::optional<Type> b = std::nullopt)
        : bios({pc::DisketteDriveConfig{a, dir / "a.img"},
                b ? std::optional(pc::DisketteDriveConfig{*b, dir / "b.img"}) : std::nullopt}) {
        auto& t = bios.parameterTable().bytes;
        t[4] = SavedSectors;
        t[7] = SavedGap;
    }
    fs::path image() const { return dir / "a.img"; }
    void blankImage() const { writeFile(image(), {}); }
    std::uint16_t format(std::int16_t drive, std::int16_t capacity) {
        buffer.fill(0xA5A5);
        return format::FormatFloppy(bios, drive, capacity, buffer);
    }
    bool tableRestored() {
        auto& t = bios.parameterTable().bytes;
        return t[4] == SavedSectors && t[7] == SavedGap && t[8] == 0xF6;
    }

    TempDir dir;
    pc::ImageDisketteBios bios;
    std::array<std::uint16_t, format::FormatBufferWords> buffer{};
};

std::string hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", v);
    return s;
}

std::string typeName(Type t) {
    switch (t) {
        case Type::K360:
            return "360K drive";
        case Type::M1_2:
            return "1.2M drive";
        case Type::K720:
            return "720K drive";
        case Type::M1_44:
            return "1.44M drive";
        case Type::M2_88:
            return "2.88M drive";
        default:
            return "no drive";
    }
}

struct Layout {
    std::int16_t capacity;
    std::uint8_t media;
    std::uint8_t sectorsPerCluster;
    std::uint16_t rootEntries;
    std::uint16_t totalSectors;
    std::uint16_t sectorsPerTable;
    std::uint16_t sectorsPerTrack;
    unsigned clusters;
};

constexpr Layout L360{360, 0xFD, 2, 112, 720, 2, 9, 354};
constexpr Layout L1200{1200, 0xF9, 1, 224, 2400, 7, 15, 2371};
constexpr Layout L720{720, 0xF9, 2, 112, 1440, 3, 9, 713};
constexpr Layout L1440{1440, 0xF0, 1, 224, 2880, 9, 18, 2847};

unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

// The boot record every formatted diskette carries, from its description.
void expectBootRecord(const std::vector<std::uint8_t>& img, const Layout& l) {
    const std::vector<std::uint8_t> code = {
        0xFA, 0x2B, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0x8E, 0xD8, 0xBE, 0x5B, 0x7C, 0xB9, 0x8E,
        0x00, 0x90, 0xFC, 0xAC, 0xB4, 0x0E, 0xBB, 0x07, 0x00, 0xCD, 0x10, 0xE2, 0xF6, 0x2B, 0xC0,
        0xCD, 0x16, 0xC7, 0x06, 0x72, 0x04, 0x34, 0x12, 0xEA, 0x00, 0x00, 0xFF, 0xFF};
    const std::string message =
        "\r\nYou cannot boot from this disk; it does\r\nnot contain the DOS system files.\r\n"
        "Replace or remove the diskette and \r\npress Enter \x11\xD9 to reboot.\r\n";
    ASSERT_EQ(message.size(), 142u);
    EXPECT_EQ(img[0], 0xEB);
    EXPECT_EQ(img[1], 0x2E);
    EXPECT_EQ(img[2], 0x90);
    EXPECT_EQ(std::string(img.begin() + 3, img.begin() + 11), "BRAXOLTE");
    EXPECT_EQ(le16(img, 11), 512u);
    EXPECT_EQ(img[13], l.sectorsPerCluster);
    EXPECT_EQ(le16(img, 14), 1u);
    EXPECT_EQ(img[16], 2);
    EXPECT_EQ(le16(img, 17), l.rootEntries);
    EXPECT_EQ(le16(img, 19), l.totalSectors);
    EXPECT_EQ(img[21], l.media);
    EXPECT_EQ(le16(img, 22), l.sectorsPerTable);
    EXPECT_EQ(le16(img, 24), l.sectorsPerTrack);
    EXPECT_EQ(le16(img, 26), 2u);
    for (std::size_t i = 28; i < 0x30; ++i) EXPECT_EQ(img[i], 0) << "offset " << i;
    EXPECT_TRUE(std::equal(code.begin(), code.end(), img.begin() + 0x30));
    EXPECT_EQ(std::string(img.begin() + 0x5B, img.begin() + 0xE9), message);
    for (std::size_t i = 0x10D; i < 0x1FE; ++i) EXPECT_EQ(img[i], 0) << "offset " << i;
    EXPECT_EQ(img[0x1FE], 0x55);
    EXPECT_EQ(img[0x1FF], 0xAA);
}

// Both tables begin with the media byte and FFh FFh; `bad` lists clusters marked FF7h.
void expectTables(const std::vector<std::uint8_t>& img, const Layout& l,
                  const std::vector<unsigned>& bad = {}) {
    for (unsigned copy = 0; copy < 2; ++copy) {
        std::size_t at = 512 + std::size_t{copy} * l.sectorsPerTable * 512;
        SCOPED_TRACE("table copy " + std::to_string(copy + 1));
        EXPECT_EQ(img[at], l.media);
        EXPECT_EQ(img[at + 1], 0xFF);
        EXPECT_EQ(img[at + 2], 0xFF);
        for (unsigned c = 2; c < l.clusters + 2; ++c) {
            bool marked = std::find(bad.begin(), bad.end(), c) != bad.end();
            ASSERT_EQ(fatEntry(img, at, c), marked ? 0xFF7u : 0u) << "cluster " << c;
        }
    }
}

// The free space mdir reports, whatever it groups the digits with.
std::uint64_t bytesFree(const std::string& listing) {
    auto end = listing.find(" bytes free");
    if (end == std::string::npos) return 0;
    auto start = listing.rfind('\n', end);
    std::uint64_t n = 0;
    for (auto i = start == std::string::npos ? 0 : start + 1; i < end; ++i)
        if (listing[i] >= '0' && listing[i] <= '9') n = n * 10 + unsigned(listing[i] - '0');
    return n;
}

struct CapacityCase {
    Type drive;
    Layout layout;
};

TEST(FormatFloppy, FormatsEveryCapacityItsDriveTakesIntoAValidEmptyVolume) {
    const CapacityCase cases[] = {
        {Type::K360, L360},   {Type::M1_2, L1200}, {Type::M1_2, L360},   {Type::K720, L720},
        {Type::M1_44, L1440}, {Type::M1_44, L720}, {Type::M2_88, L1440}, {Type::M2_88, L720},
    };
    for (const auto& c : cases) {
        const auto& l = c.layout;
        SCOPED_TRACE(std::to_string(l.capacity) + " KB in a " + typeName(c.drive));
        Machine m(c.drive);
        m.blankImage();
        ASSERT_EQ(m.format(0, l.capacity), 0);
        EXPECT_TRUE(m.tableRestored());

        auto img = readFile(m.image());
        ASSERT_EQ(img.size(), std::size_t{l.totalSectors} * 512);
        expectBootRecord(img, l);
        expectTables(img, l);
        const std::size_t root = (1 + 2u * l.sectorsPerTable) * 512;
        for (std::size_t i = root; i < root + l.rootEntries * 32u; ++i)
            ASSERT_EQ(img[i], 0) << "root directory byte " << i;
        EXPECT_EQ(img[root + l.rootEntries * 32u], 0xF6) << "data area keeps the filler";

        auto check = fsck(m.image());
        EXPECT_TRUE(check.clean()) << check.output;
        EXPECT_EQ(check.summary, "0 files, 0/" + std::to_string(l.clusters) + " clusters");
        auto info = mtool("minfo", m.image(), "::");
        EXPECT_NE(info.output.find("banner:\"BRAXOLTE\""), std::string::npos) << info.output;
        auto listing = mtool("mdir", m.image(), "::");
        EXPECT_EQ(listing.exitCode, 0) << listing.output;
        EXPECT_NE(listing.output.find("No files"), std::string::npos) << listing.output;
        EXPECT_EQ(bytesFree(listing.output), std::uint64_t{l.clusters} * l.sectorsPerCluster * 512)
            << listing.output;

        // The volume takes a file and gives it back.
        auto data = pattern(3000, 7);
        writeFile(m.dir / "in.bin", data);
        ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "in.bin") + " ::DATA.BIN").exitCode, 0);
        ASSERT_EQ(mtool("mcopy", m.image(), "::DATA.BIN " + quoted(m.dir / "out.bin")).exitCode, 0);
        EXPECT_EQ(readFile(m.dir / "out.bin"), data);
        EXPECT_TRUE(fsck(m.image()).clean());
    }
}

TEST(FormatFloppy, RefusesACapacityTheDriveCannotTakeWithoutTouchingAnything) {
    const struct {
        Type drive;
        std::int16_t capacity;
    } cases[] = {
        {Type::K360, 1200},  {Type::K360, 720},   {Type::K360, 1440},   {Type::M1_2, 720},
        {Type::M1_2, 1440},  {Type::K720, 360},   {Type::K720, 1200},   {Type::K720, 1440},
        {Type::M1_44, 360},  {Type::M1_44, 1200}, {Type::M2_88, 360},   {Type::M2_88, 1200},
        {Type::M1_44, 2880}, {Type::M1_44, 0},    {Type::M1_44, -1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " KB in a " + typeName(c.drive));
        Machine m(c.drive);
        auto before = pattern(4096, 3);
        writeFile(m.image(), before);
        EXPECT_EQ(m.format(0, c.capacity), format::format_result::CapacityRefused);
        EXPECT_EQ(readFile(m.image()), before);
        auto& t = m.bios.parameterTable().bytes;
        EXPECT_EQ(t[4], SavedSectors);
        EXPECT_EQ(t[7], SavedGap);
    }
}

TEST(FormatFloppy, AnswersNoSuchDriveForADriveThatIsNotThere) {
    {
        Machine m(Type::M1_44);
        EXPECT_EQ(m.format(1, 1440), format::format_result::NoSuchDrive) << "drive B";
        EXPECT_EQ(m.format(2, 1440), format::format_result::NoSuchDrive) << "drive 2";
        EXPECT_EQ(m.format(-1, 1440), format::format_result::NoSuchDrive) << "drive FFh";
        EXPECT_TRUE(m.tableRestored());
    }
    Machine m(Type::M1_44, Type::K360);
    m.bios.faults(0).driveMissing = true;
    m.blankImage();
    EXPECT_EQ(m.format(0, 1440), format::format_result::NoSuchDrive);
    EXPECT_EQ(readFile(m.image()).size(), 0u);
    writeFile(m.dir / "b.img", {});
    EXPECT_EQ(m.format(1, 360), format::format_result::Done) << "drive B still works";
    EXPECT_TRUE(fsck(m.dir / "b.img").clean());
}

TEST(FormatFloppy, ReportsAFirstCylinderThatCannotBeFormatted) {
    using pc::DisketteFaults;
    const struct {
        std::string name;
        std::function<void(Machine&)> setUp;
        std::uint16_t expected;
    } cases[] = {
        {"write-protected image",
         [](Machine& m) {
             m.blankImage();
             makeReadOnly(m.image());
         },
         format::format_result::WriteProtected},
        {"no image", [](Machine&) {}, format::format_result::NotReady},
        {"head 0 reports not ready",
         [](Machine& m) {
             m.blankImage();
             m.bios.faults(0).badTracks.push_back({0, 0, true, 0x80, -1});
         },
         format::format_result::NotReady},
        {"head 0 will not format",
         [](Machine& m) {
             m.blankImage();
             m.bios.faults(0).badTracks.push_back({0, 0, true, 0x20, -1});
         },
         format::format_result::FirstCylinderFailed},
        {"head 1 will not verify",
         [](Machine& m) {
             m.blankImage();
             m.bios.faults(0).badTracks.push_back({0, 1, false, 0x10, -1});
         },
         format::format_result::FirstCylinderFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(Type::M1_44);
        c.setUp(m);
        EXPECT_EQ(m.format(0, 1440), c.expected);
        EXPECT_TRUE(m.tableRestored());
        if (fs::exists(m.image())) {
            auto img = readFile(m.image());
            EXPECT_TRUE(img.size() < 512 || img[0] != 0xEB) << "no boot record was written";
        }
    }
}

TEST(FormatFloppy, RetriesFiveTimesOnCylinderZeroAndThreeTimesLater) {
    const struct {
        std::uint8_t cylinder, head;
        bool failsFormat;
        int failures;
        std::uint16_t expected;
    } cases[] = {
        {0, 0, false, 4, format::format_result::Done},
        {0, 0, false, 5, format::format_result::FirstCylinderFailed},
        {0, 1, true, 4, format::format_result::Done},
        {0, 1, true, 5, format::format_result::FirstCylinderFailed},
        {1, 0, false, 2, format::format_result::Done},
        {1, 0, false, 3, format::format_result::BadTracksMarked},
        {20, 1, true, 2, format::format_result::Done},
        {20, 1, true, 3, format::format_result::BadTracksMarked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cylinder " + std::to_string(c.cylinder) + " head " + std::to_string(c.head) +
                     (c.failsFormat ? " format" : " verify") + " fails " +
                     std::to_string(c.failures) + " times");
        Machine m(Type::M1_44);
        m.blankImage();
        m.bios.faults(0).badTracks.push_back({c.cylinder, c.head, c.failsFormat, 0x10, c.failures});
        EXPECT_EQ(m.format(0, 1440), c.expected);
        EXPECT_TRUE(m.tableRestored());
    }
}

TEST(FormatFloppy, MarksTheClustersOfABadTrackUnusableInBothTables) {
    const struct {
        Type drive;
        Layout layout;
        std::uint8_t cylinder, head;
        bool failsFormat;
        unsigned firstCluster, count;
    } cases[] = {
        {Type::M1_44, L1440, 40, 1, false, 1427, 19}, {Type::M1_44, L1440, 1, 0, true, 5, 19},
        {Type::K360, L360, 1, 0, false, 5, 5},        {Type::K360, L360, 39, 1, true, 351, 5},
        {Type::K720, L720, 79, 1, false, 710, 5},     {Type::M1_2, L1200, 10, 0, true, 273, 16},
    };
    for (const auto& c : cases) {
        const auto& l = c.layout;
        SCOPED_TRACE(std::to_string(l.capacity) + " KB, cylinder " + std::to_string(c.cylinder) +
                     " head " + std::to_string(c.head));
        Machine m(c.drive);
        m.blankImage();
        m.bios.faults(0).badTracks.push_back({c.cylinder, c.head, c.failsFormat, 0x10, -1});
        ASSERT_EQ(m.format(0, l.capacity), format::format_result::BadTracksMarked);
        EXPECT_TRUE(m.tableRestored());
        auto img = readFile(m.image());
        std::vector<unsigned> bad;
        for (unsigned i = 0; i < c.count; ++i)
            if (c.firstCluster + i < l.clusters + 2) bad.push_back(c.firstCluster + i);
        expectTables(img, l, bad);
        auto check = fsck(m.image());
        EXPECT_TRUE(check.clean()) << check.output;
        EXPECT_EQ(check.summary, "0 files, " + std::to_string(bad.size()) + "/" +
                                     std::to_string(l.clusters) + " clusters");
    }
}

TEST(FormatFloppy, FallsBackToTheDiskTypeWhenTheBiosCannotSetTheMediaType) {
    const struct {
        Type drive;
        std::int16_t capacity;
        bool noDiskType;
        std::uint16_t expected;
    } cases[] = {
        {Type::K360, 360, false, 0},   {Type::M1_2, 1200, false, 0}, {Type::M1_2, 360, false, 0},
        {Type::K720, 720, false, 0},   {Type::M1_44, 720, false, 0}, {Type::M1_44, 1440, false, 7},
        {Type::M2_88, 1440, false, 7}, {Type::K360, 360, true, 0},   {Type::K720, 720, true, 7},
        {Type::M1_2, 1200, true, 7},   {Type::M1_44, 720, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " KB in a " + typeName(c.drive) +
                     (c.noDiskType ? ", no function 17h either" : ""));
        Machine m(c.drive);
        m.blankImage();
        m.bios.faults(0).noSetMediaType = true;
        m.bios.faults(0).noSetDiskType = c.noDiskType;
        EXPECT_EQ(m.format(0, c.capacity), c.expected);
        EXPECT_TRUE(m.tableRestored());
        if (c.expected == 0) {
            EXPECT_EQ(readFile(m.image()).size(),
                      std::size_t{static_cast<unsigned>(c.capacity)} * 1024);
            EXPECT_TRUE(fsck(m.image()).clean());
        } else {
            EXPECT_EQ(readFile(m.image()).size(), 0u);
        }
    }
}

TEST(FormatFloppy, TakesTheDriveTypeFromTheDiskTypeOnABiosWithoutDriveParameters) {
    const struct {
        Type drive;
        std::int16_t capacity;
        std::uint16_t expected;
    } cases[] = {
        {Type::K360, 360, 0},
        // Function 15h tells only of a change line, so the drive counts as a 1.2 MB one.
        {Type::M1_44, 1440, 7},
        {Type::M1_44, 720, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " KB in a " + typeName(c.drive));
        Machine m(c.drive);
        m.blankImage();
        m.bios.faults(0).noDriveParameters = true;
        EXPECT_EQ(m.format(0, c.capacity), c.expected);
    }
}

TEST(FormatFloppy, ReturnsTheStatusOfAFailedTableWriteAndRestoresTheTable) {
    for (std::uint8_t status : {std::uint8_t{0x20}, std::uint8_t{0x03}, std::uint8_t{0x80}}) {
        SCOPED_TRACE("write status " + hex(status));
        Machine m(Type::M1_44);
        m.blankImage();
        m.bios.faults(0).writeStatus = status;
        EXPECT_EQ(m.format(0, 1440), status);
        EXPECT_TRUE(m.tableRestored());
    }
}

TEST(FormatFloppy, ShrinksALargerImageToTheSmallerCapacityAndEmptiesIt) {
    Machine m(Type::M1_44);
    ASSERT_EQ(mtool("mformat", m.image(), "-C -f 1440 ::").exitCode, 0);
    writeFile(m.dir / "x.txt", pattern(20000, 1));
    ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "x.txt") + " ::X.TXT").exitCode, 0);
    ASSERT_EQ(m.format(0, 720), 0);
    EXPECT_EQ(readFile(m.image()).size(), 737280u);
    auto check = fsck(m.image());
    EXPECT_TRUE(check.clean()) << check.output;
    EXPECT_EQ(check.summary, "0 files, 0/713 clusters");
    auto listing = mtool("mdir", m.image(), "::");
    EXPECT_EQ(listing.output.find("X        TXT"), std::string::npos) << listing.output;
}

TEST(FormatFloppy, AProtectedDisketteRefusedForFormattingStaysReadable) {
    Machine m(Type::M1_44);
    ASSERT_EQ(mtool("mformat", m.image(), "-C -f 1440 ::").exitCode, 0);
    auto data = pattern(30000, 4);
    writeFile(m.dir / "x.bin", data);
    ASSERT_EQ(mtool("mcopy", m.image(), quoted(m.dir / "x.bin") + " ::X.BIN").exitCode, 0);
    makeReadOnly(m.image());
    ASSERT_EQ(m.format(0, 720), format::format_result::WriteProtected);

    pc::Fat12Drive drive(m.bios, 0);
    auto f = drive.open({"X.BIN"}, pc::OpenMode::Read);
    ASSERT_TRUE(f.ok()) << static_cast<int>(f.error);
    std::vector<std::byte> back(40000);
    auto n = f.value->read(back);
    ASSERT_TRUE(n.ok());
    ASSERT_EQ(n.value, data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(std::to_integer<std::uint8_t>(back[i]), data[i]) << "byte " << i;
}

TEST(FormatFloppy, WritesTheFirstTableAndRootDirectoryWhereThe144LayoutPutsThem) {
    Machine m(Type::M1_44);
    m.blankImage();
    ASSERT_EQ(m.format(0, 1440), 0);
    auto img = readFile(m.image());
    // Sector n of head h on cylinder 0 lies at ((h x 18) + n - 1) x 512.
    auto at = [](int head, int sector) { return std::size_t((head * 18 + sector - 1) * 512); };
    EXPECT_EQ(img[at(0, 2)], 0xF0);
    EXPECT_EQ(img[at(0, 2) + 1], 0xFF);
    EXPECT_EQ(img[at(0, 2) + 2], 0xFF);
    EXPECT_EQ(img[at(0, 11)], 0xF0) << "second table from head 0 sector 11";
    for (std::size_t i = at(1, 2); i < at(1, 16); ++i) ASSERT_EQ(img[i], 0) << i;
    EXPECT_EQ(img[at(1, 16)], 0xF6) << "the data area starts at head 1 sector 16";
}

}  // namespace
