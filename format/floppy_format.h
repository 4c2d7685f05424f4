#pragma once
// FormatFloppy: makes the diskette in drive A or B a valid, empty, non-system DOS diskette of
// 360 KB, 1.2 MB, 720 KB or 1.44 MB through the BIOS diskette services. It formats and
// verifies every track, marks the clusters of later tracks that fail as unusable, writes both
// file allocation tables, an empty root directory and the boot record, and answers with a
// result code; it shows nothing itself.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/diskette.h"

namespace format {

inline constexpr std::size_t FormatBufferWords = 2340;  // 4680 bytes, what 1.44 MB needs

namespace format_result {
inline constexpr std::uint16_t Done = 0x00;
inline constexpr std::uint16_t WriteProtected = 0x03;
inline constexpr std::uint16_t NoSuchDrive = 0x05;
inline constexpr std::uint16_t CapacityRefused = 0x07;
inline constexpr std::uint16_t FirstCylinderFailed = 0x0A;
inline constexpr std::uint16_t BadTracksMarked = 0x0B;
inline constexpr std::uint16_t NotReady = 0x80;
// Any other value is the BIOS status of a failed media-type request or of a failed write.
}  // namespace format_result

// drive: 0 = A, 1 = B; capacity in kilobytes: 360, 1200, 720 or 1440. The buffer is the
// caller's work area (table image and address fields); the routine allocates nothing.
std::uint16_t FormatFloppy(pc::DisketteBios& bios, const std::int16_t& drive,
                           const std::int16_t& capacity,
                           std::span<std::uint16_t, FormatBufferWords> buffer);

}  // namespace format
