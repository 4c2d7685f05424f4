/*
 * Builds what a diskette's first sector holds. makeTemplate turns each Layout row into a 35-byte
 * template, and buildBootRecord later joins the last 32 bytes of one template with the code,
 * message and note that all four layouts share. The parts go to fixed offsets that follow from
 * their lengths, so changing a length means changing the offsets after it.
 */
#include "format/boot_templates.h"

#include <algorithm>
#include <string_view>

namespace format {
namespace {

// The values of a row must agree: totalSectors is cylinders × 2 heads × sectorsPerTrack (80 × 2 ×
// 18 = 2880), and rootDirectorySectors is rootEntries × 32 / 512 (224 entries give 14).
struct Layout {
    std::uint8_t gapLength;
    std::uint8_t cylinders;
    std::uint8_t rootDirectorySectors;
    std::uint8_t sectorsPerCluster;
    std::uint16_t rootEntries;
    std::uint16_t totalSectors;
    std::uint8_t media;
    std::uint16_t sectorsPerTable;
    std::uint16_t sectorsPerTrack;
};

constexpr BootTemplate makeTemplate(std::uint16_t capacity, Layout l) {
    BootTemplate t{capacity, {}};
    auto& b = t.bytes;
    // Stores a word low byte first, as the boot record needs. Offsets count from the start of the
    // boot record, hence the 3 bytes skipped: 2880 (0x0B40) at offset 19 puts 0x40 in b[22] and
    // 0x0B in b[23].
    auto put16 = [&b](std::size_t bootOffset, std::uint16_t v) {
        b[3 + bootOffset] = static_cast<std::uint8_t>(v & 0xFF);
        b[4 + bootOffset] = static_cast<std::uint8_t>(v >> 8);
    };
    b[0] = l.gapLength;
    b[1] = l.cylinders;
    b[2] = l.rootDirectorySectors;
    b[3] = 0xEB;  // short jump to the boot code at 30h, then a no-operation
    b[4] = 0x2E;
    b[5] = 0x90;
    constexpr std::string_view oem = "BRAXOLTE";
    for (std::size_t i = 0; i < oem.size(); ++i) b[6 + i] = static_cast<std::uint8_t>(oem[i]);
    put16(11, 512);
    b[3 + 13] = l.sectorsPerCluster;
    put16(14, 1);   // reserved sectors
    b[3 + 16] = 2;  // file allocation tables
    put16(17, l.rootEntries);
    put16(19, l.totalSectors);
    b[3 + 21] = l.media;
    put16(22, l.sectorsPerTable);
    put16(24, l.sectorsPerTrack);
    put16(26, 2);  // heads; the four hidden-sector bytes stay zero
    return t;
}

constexpr std::string_view Message =
    "\r\nYou cannot boot from this disk; it does\r\nnot contain the DOS system files.\r\n"
    "Replace or remove the diskette and \r\npress Enter \x11\xD9 to reboot.\r\n";
// bytesOf cuts or zero-pads a text of the wrong length silently, so the length is pinned here.
static_assert(Message.size() == 142);

constexpr std::string_view Note = "ZEL Desktop: a non-system diskette";
static_assert(Note.size() <= 36);

template <std::size_t N>
constexpr std::array<std::uint8_t, N> bytesOf(std::string_view s) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < s.size() && i < N; ++i) out[i] = static_cast<std::uint8_t>(s[i]);
    return out;
}

}  // namespace

// clang-format off
const BootTemplate Template360  = makeTemplate(360,  {0x50, 40,  7, 2, 112,  720, 0xFD, 2,  9});
const BootTemplate Template1200 = makeTemplate(1200, {0x54, 80, 14, 1, 224, 2400, 0xF9, 7, 15});
const BootTemplate Template720  = makeTemplate(720,  {0x50, 80,  7, 2, 112, 1440, 0xF9, 3,  9});
const BootTemplate Template1440 = makeTemplate(1440, {0x6C, 80, 14, 1, 224, 2880, 0xF0, 9, 18});

// From 30h these 43 bytes end just before the message at 5Bh, whose 142 bytes end just before the
// note at E9h.
const std::array<std::uint8_t, 43> BootCode = {
    0xFA, 0x2B, 0xC0, 0x8E, 0xD0, 0xBC, 0x00, 0x7C, 0x8E, 0xD8, 0xBE, 0x5B, 0x7C, 0xB9, 0x8E,
    0x00, 0x90, 0xFC, 0xAC, 0xB4, 0x0E, 0xBB, 0x07, 0x00, 0xCD, 0x10, 0xE2, 0xF6, 0x2B, 0xC0,
    0xCD, 0x16, 0xC7, 0x06, 0x72, 0x04, 0x34, 0x12, 0xEA, 0x00, 0x00, 0xFF, 0xFF};
// clang-format on

const std::array<std::uint8_t, 142> BootMessage = bytesOf<142>(Message);
const std::array<std::uint8_t, 36> BootNote = bytesOf<36>(Note);

void buildBootRecord(const BootTemplate& t, std::span<std::byte> out) {
    auto record = out.first(BootRecordSize);
    // Clears the gaps between the parts, such as 20h to 2Fh, whatever the buffer held before.
    std::fill(record.begin(), record.end(), std::byte{0});
    auto copy = [&record](std::size_t at, std::span<const std::uint8_t> from) {
        std::transform(from.begin(), from.end(), record.begin() + static_cast<std::ptrdiff_t>(at),
                       [](std::uint8_t v) { return std::byte{v}; });
    };
    copy(0, t.bootRecordStart());
    copy(BootCodeOffset, BootCode);
    copy(BootMessageOffset, BootMessage);
    copy(BootNoteOffset, BootNote);
    // A PC BIOS looks for this signature in the sector's last two bytes.
    record[0x1FE] = std::byte{0x55};
    record[0x1FF] = std::byte{0xAA};
}

}  // namespace format
