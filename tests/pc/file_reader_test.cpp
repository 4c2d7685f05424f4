// Readers of an open file's bytes at any offset, from several threads at once, apart from the
// handle they came from.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "diskette/image_tools.h"
#include "pc/bios_diskette.h"
#include "pc/dos_fixture.h"
#include "pc/fat12/fat12_drive.h"

namespace pc {
namespace {

std::string readAt(const FileReader& reader, std::uint64_t at, std::size_t n) {
    std::string out(n, '\0');
    auto got = reader.readAt(at, std::as_writable_bytes(std::span(out)));
    EXPECT_EQ(got.error, DosError::None);
    out.resize(got.value);
    return out;
}

using FileReaderOnHost = DosOverHostTest;

TEST_F(FileReaderOnHost, ReadsAnywhereFromThreadsAtOnceAndOutlivesItsHandle) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += std::to_string(i % 10);
    writeFile("C:\\BIG.DAT", text);
    auto h = dos->open("C:\\BIG.DAT", OpenMode::Read);
    ASSERT_EQ(h.error, DosError::None);
    std::array<std::byte, 4> first{};
    ASSERT_EQ(dos->read(h.value, first).value, 4u);
    auto reader = dos->fileReader(h.value);
    ASSERT_EQ(reader.error, DosError::None);
    EXPECT_EQ(reader.value->size().value, text.size());

    std::vector<std::string> parts(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t p = 0; p < parts.size(); ++p)
            threads.emplace_back([&, p] { parts[p] = readAt(*reader.value, p * 12500, 12500); });
    }
    std::string joined;
    for (const auto& p : parts) joined += p;
    EXPECT_EQ(joined, text);
    EXPECT_EQ(readAt(*reader.value, text.size() - 3, 10), text.substr(text.size() - 3));
    EXPECT_EQ(readAt(*reader.value, text.size() + 5, 10), "");

    // The handle's position is its own, and the reader stays when the handle goes.
    EXPECT_EQ(dos->seek(h.value, 0, SeekOrigin::Current).value, 4u);
    EXPECT_EQ(dos->close(h.value), DosError::None);
    EXPECT_EQ(readAt(*reader.value, 10, 5), text.substr(10, 5));
    EXPECT_EQ(dos->fileReader(h.value).error, DosError::InvalidHandle);
}

TEST(FileReaderOnDiskette, IsRefusedSoTheCallerReadsThroughTheHandle) {
    diskette_test::TempDir dir;
    ImageDisketteBios bios({DisketteDriveConfig{DisketteDriveType::M1_44, dir / "a.img"}, {}});
    ASSERT_EQ(diskette_test::mtool("mformat", dir / "a.img", "-C -f 1440 ::").exitCode, 0);
    std::vector<std::unique_ptr<Drive>> drives;
    drives.push_back(makeFat12Drive(bios, 0));
    Dos dos(std::move(drives), DosVersionNumber{}, 0);
    auto h = dos.create("A:\\NOTE.TXT", 0);
    ASSERT_EQ(h.error, DosError::None);
    EXPECT_EQ(dos.fileReader(h.value).error, DosError::InvalidFunction);
    EXPECT_EQ(dos.close(h.value), DosError::None);
}

}  // namespace
}  // namespace pc
