#include "pc/bios_diskette.h"

#include <gtest/gtest.h>

#include "diskette/image_tools.h"

namespace {

using namespace diskette_test;
using Type = pc::DisketteDriveType;
namespace st = pc::diskette_status;

struct Bios {
    explicit Bios(Type a = Type::M1_44, std::optional<Type> b = std::nullopt)
        : bios({pc::DisketteDriveConfig{a, dir / "a.img"},
                b ? std::optional(pc::DisketteDriveConfig{*b, dir / "b.img"}) : std::nullopt}) {}
    fs::path image() const { return dir / "a.img"; }

    TempDir dir;
    pc::ImageDisketteBios bios;
};

std::vector<std::byte> addressFields(std::uint8_t cylinder, std::uint8_t head, int sectors) {
    std::vector<std::byte> f;
    for (int r = 1; r <= sectors; ++r)
        for (int v : {int{cylinder}, int{head}, r, 2}) f.push_back(std::byte(v));
    return f;
}

std::vector<std::byte> bytes(const std::vector<std::uint8_t>& v) {
    std::vector<std::byte> out(v.size());
    std::transform(v.begin(), v.end(), out.begin(), [](std::uint8_t b) { return std::byte{b}; });
    return out;
}

TEST(DisketteBios, ReportsEachDriveTypeWithItsLargestGeometry) {
    const struct {
        Type type;
        std::uint8_t bl;
        std::uint16_t cx;
        std::uint8_t diskType;
    } cases[] = {
        {Type::K360, 1, 0x2709, 1},  {Type::M1_2, 2, 0x4F0F, 2},  {Type::K720, 3, 0x4F09, 2},
        {Type::M1_44, 4, 0x4F12, 2}, {Type::M2_88, 5, 0x4F24, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("drive type " + std::to_string(c.bl));
        Bios b(c.type, Type::K360);
        auto p = b.bios.readDriveParameters(0);
        EXPECT_EQ(p.status, st::Ok);
        EXPECT_EQ(p.driveType, c.bl);
        EXPECT_EQ(p.cx, c.cx);
        EXPECT_EQ(p.lastHead, 1);
        EXPECT_EQ(p.drives, 2);
        auto t = b.bios.readDiskType(0);
        EXPECT_EQ(t.status, st::Ok);
        EXPECT_EQ(t.type, c.diskType);
    }
}

TEST(DisketteBios, ShowsNoDriveWhereNoneIsConfiguredOrTheDriveIsMissing) {
    Bios b(Type::M1_44);
    for (int drive : {1, 2, -1}) {
        SCOPED_TRACE("drive " + std::to_string(drive));
        auto p = b.bios.readDriveParameters(drive);
        EXPECT_EQ(p.status, st::Ok);
        EXPECT_EQ(p.cx, 0);
        EXPECT_EQ(p.driveType, 0);
        EXPECT_EQ(p.drives, 1);
        EXPECT_EQ(b.bios.readDiskType(drive).type, 0);
    }
    b.bios.faults(0).driveMissing = true;
    EXPECT_EQ(b.bios.readDriveParameters(0).cx, 0);
    EXPECT_EQ(b.bios.readDriveParameters(0).drives, 0);
    b.bios.faults(0).driveMissing = false;
    b.bios.faults(0).noDriveParameters = true;
    EXPECT_EQ(b.bios.readDriveParameters(0).status, st::BadCommand);
    EXPECT_EQ(b.bios.readDiskType(0).type, 2) << "function 15h still answers";
}

TEST(DisketteBios, ChecksSectorAddressesAgainstTheMediaGeometry) {
    Bios b(Type::M1_44);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0));
    std::vector<std::byte> buf(512 * 36);
    const struct {
        std::uint8_t count, cylinder, head, sector, expected;
    } cases[] = {
        {1, 0, 0, 1, st::Ok},
        {18, 79, 1, 1, st::Ok},
        {1, 79, 1, 18, st::Ok},
        {1, 80, 0, 1, st::SectorNotFound},
        {1, 0, 2, 1, st::SectorNotFound},
        {1, 0, 0, 0, st::SectorNotFound},
        {1, 0, 0, 19, st::SectorNotFound},
        {2, 0, 0, 18, st::SectorNotFound},
        {0, 0, 0, 1, st::SectorNotFound},
        {19, 0, 0, 1, st::SectorNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " at " + std::to_string(c.cylinder) +
                     "/" + std::to_string(c.head) + "/" + std::to_string(c.sector));
        EXPECT_EQ(b.bios.readSectors(0, c.count, c.cylinder, c.head, c.sector, buf), c.expected);
        EXPECT_EQ(b.bios.writeSectors(0, c.count, c.cylinder, c.head, c.sector, buf), c.expected);
        EXPECT_EQ(b.bios.verifySectors(0, c.count, c.cylinder, c.head, c.sector), c.expected);
    }
    EXPECT_EQ(readFile(b.image()).size(), 1474560u) << "nothing was written past the end";
    EXPECT_EQ(b.bios.formatTrack(0, 18, 80, 0, addressFields(80, 0, 18)), st::SectorNotFound);
    EXPECT_EQ(readFile(b.image()).size(), 1474560u);
}

TEST(DisketteBios, MapsCylinderHeadAndSectorToTheImageOffset) {
    Bios b(Type::M1_44);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0));
    auto data = bytes(pattern(3 * 512, 5));
    ASSERT_EQ(b.bios.writeSectors(0, 3, 12, 1, 16, data), st::Ok);
    auto img = readFile(b.image());
    const std::size_t at = ((12 * 2 + 1) * 18 + 15) * 512;
    EXPECT_TRUE(std::equal(data.begin(), data.end(),
                           bytes({img.begin() + at, img.begin() + at + 1536}).begin()));
    std::vector<std::byte> back(3 * 512);
    ASSERT_EQ(b.bios.readSectors(0, 3, 12, 1, 16, back), st::Ok);
    EXPECT_EQ(back, data);
}

TEST(DisketteBios, AnEmptyDriveIsNotReadyAndAProtectedImageRefusesWriting) {
    Bios b(Type::M1_44);
    std::vector<std::byte> buf(512);
    auto fields = addressFields(0, 0, 18);
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Timeout);
    EXPECT_EQ(b.bios.writeSectors(0, 1, 0, 0, 1, buf), st::Timeout);
    EXPECT_EQ(b.bios.verifySectors(0, 1, 0, 0, 1), st::Timeout);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 0, 0, fields), st::Timeout);
    EXPECT_EQ(b.bios.setMediaType(0, 79, 18), st::Timeout);
    EXPECT_EQ(b.bios.setDiskType(0, 4), st::Timeout);
    EXPECT_FALSE(fs::exists(b.image()));

    auto before = pattern(1474560, 9);
    writeFile(b.image(), before);
    makeReadOnly(b.image());
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
    EXPECT_EQ(b.bios.verifySectors(0, 18, 0, 0, 1), st::Ok);
    EXPECT_EQ(b.bios.writeSectors(0, 1, 0, 0, 1, buf), st::WriteProtected);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 0, 0, fields), st::WriteProtected);
    EXPECT_EQ(readFile(b.image()), before);
}

// Descriptors of this process open on a file.
int descriptorsOn(const fs::path& file) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == file) ++n;
    }
    return n;
}

TEST(DisketteBios, KeepsTheImageOpenWhileItIsTheSameFileAndFollowsASwapByRename) {
    Bios b(Type::M1_44);
    std::vector<std::byte> buf(512);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0x11));
    auto fields = addressFields(3, 1, 18);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
        ASSERT_EQ(b.bios.writeSectors(0, 1, 1, 0, 1, buf), st::Ok);
        ASSERT_EQ(b.bios.formatTrack(0, 18, 3, 1, fields), st::Ok);
    }
    EXPECT_EQ(descriptorsOn(fs::canonical(b.image())), 1);

    writeFile(b.dir / "new.img", std::vector<std::uint8_t>(1474560, 0x44));
    fs::rename(b.dir / "new.img", b.image());
    ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x44}) << "the file now at the path";
    ASSERT_EQ(b.bios.writeSectors(0, 1, 0, 0, 2, buf), st::Ok);
    EXPECT_EQ(readFile(b.image())[512], 0x44);
    makeReadOnly(b.image());
    EXPECT_EQ(b.bios.writeSectors(0, 1, 0, 0, 1, buf), st::WriteProtected)
        << "protected while held open";
}

TEST(DisketteBios, AnImageSwappedBetweenRequestsIsReadAtOnce) {
    Bios b(Type::M1_44);
    std::vector<std::byte> buf(512);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0x11));
    ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x11});
    fs::remove(b.image());
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Timeout);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0x22));
    ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x22});

    writeFile(b.dir / "other.img", std::vector<std::uint8_t>(737280, 0x33));
    b.bios.insert(0, b.dir / "other.img");
    ASSERT_EQ(b.bios.readSectors(0, 1, 79, 1, 9, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x33});
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 10, buf), st::SectorNotFound) << "a 720 KB diskette";
}

// One DOS call holds the diskette: it is looked at once, and a swap shows at the next call.
TEST(DisketteBios, AHeldDisketteIsLookedAtOnceAndASwapShowsOnceItIsLetGo) {
    Bios b(Type::M1_44);
    std::vector<std::byte> buf(512);
    writeFile(b.image(), std::vector<std::uint8_t>(1474560, 0x11));
    {
        pc::MediaHold hold(b.bios, 0);
        ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
        writeFile(b.dir / "new.img", std::vector<std::uint8_t>(737280, 0x22));
        fs::rename(b.dir / "new.img", b.image());
        buf.assign(512, std::byte{0x55});
        ASSERT_EQ(b.bios.writeSectors(0, 1, 79, 1, 18, buf), st::Ok) << "still the 1.44 MB one";
        ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
        EXPECT_EQ(buf[0], std::byte{0x11});
    }
    ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 1, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x22});
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 10, buf), st::SectorNotFound) << "a 720 KB diskette";
    EXPECT_EQ(readFile(b.image()), std::vector<std::uint8_t>(737280, 0x22));

    // What this program writes while holding it, another sees once it is let go.
    {
        pc::MediaHold hold(b.bios, 0);
        buf.assign(512, std::byte{0x66});
        ASSERT_EQ(b.bios.writeSectors(0, 1, 0, 0, 2, buf), st::Ok);
    }
    writeFile(b.image(), std::vector<std::uint8_t>(737280, 0x77));
    ASSERT_EQ(b.bios.readSectors(0, 1, 0, 0, 2, buf), st::Ok);
    EXPECT_EQ(buf[0], std::byte{0x77});
}

TEST(DisketteBios, TakesTheMediaGeometryFromTheBootSectorThenTheSize) {
    const struct {
        std::string name;
        Type drive;
        std::string mformat;  // how the image is made; empty: a blank file of `size`
        std::size_t size;
        pc::DisketteGeometry expected;
    } cases[] = {
        {"720 KB volume in a 1.44 MB drive", Type::M1_44, "-f 720", 0, {80, 2, 9}},
        {"1.44 MB volume", Type::M1_44, "-f 1440", 0, {80, 2, 18}},
        {"360 KB volume in a 1.2 MB drive", Type::M1_2, "-f 360", 0, {40, 2, 9}},
        {"blank 720 KB image", Type::M2_88, "", 737280, {80, 2, 9}},
        {"blank image of odd size", Type::M1_44, "", 1000, {80, 2, 18}},
        {"1.44 MB volume in a 720 KB drive", Type::K720, "-f 1440", 0, {80, 2, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bios b(c.drive);
        if (c.mformat.empty())
            writeFile(b.image(), std::vector<std::uint8_t>(c.size, 0));
        else
            ASSERT_EQ(mtool("mformat", b.image(), "-C " + c.mformat + " ::").exitCode, 0);
        auto g = b.bios.mediaGeometry(0);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(*g, c.expected);
    }
}

TEST(DisketteBios, SetsTheMediaTypeOnlyToWhatTheDriveTakes) {
    const struct {
        Type drive;
        bool byDiskType;    // function 17h, else 18h
        std::uint8_t a, b;  // 17h: disk type; 18h: last cylinder, sectors per track
        std::uint8_t expected;
        pc::DisketteGeometry geometry;
    } cases[] = {
        {Type::M1_44, false, 79, 18, st::Ok, {80, 2, 18}},
        {Type::M1_44, false, 79, 9, st::Ok, {80, 2, 9}},
        {Type::M1_44, false, 79, 15, st::MediaTypeNotAvailable, {}},
        {Type::M1_44, false, 39, 9, st::MediaTypeNotAvailable, {}},
        {Type::M1_2, false, 39, 9, st::Ok, {40, 2, 9}},
        {Type::M1_2, false, 79, 15, st::Ok, {80, 2, 15}},
        {Type::K360, false, 79, 9, st::MediaTypeNotAvailable, {}},
        {Type::M2_88, false, 79, 36, st::Ok, {80, 2, 36}},
        {Type::K360, true, 1, 0, st::Ok, {40, 2, 9}},
        {Type::M1_2, true, 2, 0, st::Ok, {40, 2, 9}},
        {Type::M1_2, true, 3, 0, st::Ok, {80, 2, 15}},
        {Type::K720, true, 4, 0, st::Ok, {80, 2, 9}},
        {Type::M1_44, true, 4, 0, st::Ok, {80, 2, 9}},
        {Type::M1_44, true, 3, 0, st::BadCommand, {}},
        {Type::K360, true, 2, 0, st::BadCommand, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.byDiskType ? "17h " : "18h ") + std::to_string(c.a) + "," +
                     std::to_string(c.b) + " on drive type " +
                     std::to_string(static_cast<int>(c.drive)));
        Bios b(c.drive);
        writeFile(b.image(), {});
        auto status = c.byDiskType ? b.bios.setDiskType(0, c.a) : b.bios.setMediaType(0, c.a, c.b);
        EXPECT_EQ(status, c.expected);
        if (status == st::Ok) {
            // Formatting lays the media down; reading and writing follow it from then on.
            EXPECT_EQ(b.bios.formatTrack(0, c.geometry.sectorsPerTrack, 0, 0,
                                         addressFields(0, 0, c.geometry.sectorsPerTrack)),
                      st::Ok);
            EXPECT_EQ(b.bios.mediaGeometry(0), c.geometry);
        }
    }
}

TEST(DisketteBios, AMediaTypeSetButNeverFormattedLeavesTheDisketteAsItWas) {
    Bios b(Type::M1_44);
    ASSERT_EQ(mtool("mformat", b.image(), "-C -f 1440 ::").exitCode, 0);
    makeReadOnly(b.image());
    ASSERT_EQ(b.bios.setMediaType(0, 79, 9), st::Ok);
    EXPECT_EQ(b.bios.formatTrack(0, 9, 0, 0, addressFields(0, 0, 9)), st::WriteProtected);
    std::vector<std::byte> buf(512);
    EXPECT_EQ(b.bios.readSectors(0, 1, 0, 0, 18, buf), st::Ok) << "still an 18-sector diskette";
    EXPECT_EQ(b.bios.mediaGeometry(0), (pc::DisketteGeometry{80, 2, 18}));
}

TEST(DisketteBios, FormatsATrackWithTheFillerByteAndGrowsTheImageToItsCapacity) {
    Bios b(Type::M1_44);
    writeFile(b.image(), {});
    ASSERT_EQ(b.bios.setMediaType(0, 79, 9), st::Ok);
    ASSERT_EQ(b.bios.formatTrack(0, 9, 3, 1, addressFields(3, 1, 9)), st::Ok);
    auto img = readFile(b.image());
    ASSERT_EQ(img.size(), 737280u);
    const std::size_t at = (3 * 2 + 1) * 9 * 512;
    for (std::size_t i = 0; i < img.size(); ++i)
        ASSERT_EQ(img[i], i >= at && i < at + 9 * 512 ? 0xF6 : 0x00) << "byte " << i;
    EXPECT_EQ(b.bios.verifySectors(0, 9, 3, 1, 1), st::Ok);

    const struct {
        std::string name;
        std::vector<std::byte> fields;
        std::uint8_t count;
    } bad[] = {
        {"wrong cylinder", addressFields(4, 1, 9), 9},
        {"wrong head", addressFields(3, 0, 9), 9},
        {"count not the track's", addressFields(3, 1, 8), 8},
        {"too few fields", addressFields(3, 1, 5), 9},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(b.bios.formatTrack(0, c.count, 3, 1, c.fields), st::BadCommand);
    }
    auto twice = addressFields(3, 1, 9);
    twice[4 * 8 + 2] = std::byte{1};  // sector 1 twice, sector 9 missing
    EXPECT_EQ(b.bios.formatTrack(0, 9, 3, 1, twice), st::BadCommand);
}

// A format on a stand-in: the stand-in starts out holding the filler, and what a track holds
// afterwards is what formatting it writes, whether the filler changed meanwhile or the track
// was written before it was formatted.
TEST(DisketteBios, AStagedFormatLeavesEveryTrackAsFormattingItWrites) {
    Bios b(Type::M1_44);
    ASSERT_EQ(mtool("mformat", b.image(), "-C -f 1440 ::").exitCode, 0);
    std::uint8_t status = 0xFF;
    ASSERT_EQ(b.bios.beginStaging(0, 1474560, status), pc::DisketteBios::Staging::Staged);
    EXPECT_EQ(status, st::Ok);
    ASSERT_EQ(b.bios.setMediaType(0, 79, 18), st::Ok);
    auto& filler = b.bios.parameterTable().bytes[pc::DisketteParameterTable::FormatFiller];
    std::vector<std::byte> written(512, std::byte{0x11});
    ASSERT_EQ(b.bios.writeSectors(0, 1, 2, 0, 5, written), st::Ok);
    for (std::uint8_t cylinder = 0; cylinder < 80; ++cylinder) {
        filler = cylinder == 7 ? 0xE5 : 0xF6;
        for (std::uint8_t head = 0; head < 2; ++head)
            ASSERT_EQ(b.bios.formatTrack(0, 18, cylinder, head, addressFields(cylinder, head, 18)),
                      st::Ok);
    }
    filler = 0xF6;
    EXPECT_EQ(b.bios.endStaging(0, true), st::Ok);
    auto img = readFile(b.image());
    ASSERT_EQ(img.size(), 1474560u);
    const std::size_t track = 18 * 512;
    for (std::size_t i = 0; i < img.size(); ++i) {
        const bool seventh = i / track / 2 == 7;
        ASSERT_EQ(img[i], seventh ? 0xE5 : 0xF6) << "byte " << i;
    }
}

TEST(DisketteBios, InjectedBadTracksFailTheirOperationsAsOftenAsAsked) {
    Bios b(Type::M1_44);
    writeFile(b.image(), {});
    auto& faults = b.bios.faults(0);
    faults.badTracks.push_back({5, 0, true, 0x20, 2});
    faults.badTracks.push_back({6, 1, false, 0x10, -1});
    auto f5 = addressFields(5, 0, 18);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 5, 0, f5), 0x20);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 5, 0, f5), 0x20);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 5, 0, f5), st::Ok);
    EXPECT_EQ(b.bios.verifySectors(0, 18, 5, 0, 1), st::Ok);
    EXPECT_EQ(b.bios.formatTrack(0, 18, 6, 1, addressFields(6, 1, 18)), st::Ok);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.bios.verifySectors(0, 18, 6, 1, 1), 0x10);
    std::vector<std::byte> buf(512);
    EXPECT_EQ(b.bios.readSectors(0, 1, 6, 1, 3, buf), 0x10);

    faults.noSetMediaType = true;
    EXPECT_EQ(b.bios.setMediaType(0, 79, 18), st::BadCommand);
    faults.noSetDiskType = true;
    EXPECT_EQ(b.bios.setDiskType(0, 4), st::BadCommand);
    faults.writeStatus = 0x20;
    EXPECT_EQ(b.bios.writeSectors(0, 1, 0, 0, 1, buf), 0x20);
}

}  // namespace
