#include "format/floppy_format.h"

#include <algorithm>
#include <optional>

#include "format/boot_templates.h"

namespace format {
namespace {

namespace st = pc::diskette_status;
using Table = pc::DisketteParameterTable;

// Answers 0 for no drive. If the BIOS reports parameters but no type, the type is worked out from
// cx; if it cannot report parameters at all, the older disk type call decides, and a failure there
// counts as type 1, which takes only 360 KB.
int driveTypeOf(pc::DisketteBios& bios, int d) {
    auto p = bios.readDriveParameters(d);
    if (p.status == st::Ok) {
        if (p.cx == 0) return 0;
        if (p.driveType != 0) return p.driveType;
        switch (p.cx) {
            // The high byte is the last cylinder and the low byte the sectors per track: 0x4F12 is
            // cylinder 79 with 18 sectors, the geometry of Template1440.
            case 0x4F24:
                return 5;
            case 0x4F12:
                return 4;
            case 0x4F09:
                return 3;
            case 0x4F0F:
                return 2;
            default:
                return 1;
        }
    }
    auto answer = bios.readDiskType(d);
    if (answer.status != st::Ok) return 1;
    return answer.type;
}

// A null answer becomes CapacityRefused in FormatFloppy. That also covers a capacity of 0, which
// the panel passes when no option is set.
const BootTemplate* templateFor(int driveType, int capacity) {
    switch (driveType) {
        case 1:
            return capacity == 360 ? &Template360 : nullptr;
        case 2:
            return capacity == 1200 ? &Template1200 : capacity == 360 ? &Template360 : nullptr;
        case 3:
            return capacity == 720 ? &Template720 : nullptr;
        case 4:
        case 5:
            return capacity == 1440 ? &Template1440 : capacity == 720 ? &Template720 : nullptr;
        default:
            return nullptr;
    }
}

// Puts the two changed bytes of the diskette parameter table back on every way out.
class ParameterTableChange {
  public:
    // The initialisers save both bytes before the body overwrites them. The table must outlive
    // this object, which holds a reference to it.
    ParameterTableChange(Table& table, const BootTemplate& t)
        : table_(table),
          sectors_(table.bytes[Table::SectorsPerTrack]),
          gap_(table.bytes[Table::FormatGapLength]) {
        table.bytes[Table::SectorsPerTrack] = static_cast<std::uint8_t>(t.sectorsPerTrack());
        table.bytes[Table::FormatGapLength] = t.gapLength();
    }
    ~ParameterTableChange() {
        table_.bytes[Table::SectorsPerTrack] = sectors_;
        table_.bytes[Table::FormatGapLength] = gap_;
    }
    ParameterTableChange(const ParameterTableChange&) = delete;
    ParameterTableChange& operator=(const ParameterTableChange&) = delete;

  private:
    Table& table_;
    std::uint8_t sectors_;
    std::uint8_t gap_;
};

// Sectors count from 1, cylinders and heads from 0, as in the BIOS calls.
struct Position {
    std::uint8_t cylinder = 0;
    std::uint8_t head = 0;
    std::uint8_t sector = 1;
};

class Formatter {
  public:
    Formatter(pc::DisketteBios& bios, int drive, int driveType, const BootTemplate& t,
              std::span<std::byte> buffer)
        : bios_(bios), d_(drive), type_(driveType), t_(t), buffer_(buffer) {}

    std::uint16_t run();

  private:
    std::uint16_t setMediaType();
    std::uint16_t trackOperation(bool formatting, std::uint8_t cylinder, std::uint8_t head,
                                 int attempts);
    void markUnusable(std::uint8_t cylinder, std::uint8_t head);
    std::uint16_t writeSectors(unsigned count, Position& at);

    std::size_t tableBytes() const { return std::size_t{t_.sectorsPerTable()} * 512; }
    std::span<std::byte> addressFields() {
        return buffer_.subspan(tableBytes(), std::size_t{t_.sectorsPerTrack()} * 4);
    }
    std::uint8_t spt() const { return static_cast<std::uint8_t>(t_.sectorsPerTrack()); }

    pc::DisketteBios& bios_;
    int d_;
    int type_;
    const BootTemplate& t_;
    std::span<std::byte> buffer_;
};

// Tells the BIOS which medium to expect, and answers 0 when the format may go on. BadCommand means
// the BIOS lacks the call, so the older setDiskType is tried; it has no value for 1.44 MB, so that
// capacity is refused first. If both calls are missing, only 360 KB goes ahead. Any other status
// is passed up unchanged.
std::uint16_t Formatter::setMediaType() {
    auto status = bios_.setMediaType(d_, static_cast<std::uint8_t>(t_.cylinders() - 1), spt());
    if (status == st::Ok) return 0;
    if (status != st::BadCommand) return status;
    if (&t_ == &Template1440) return format_result::CapacityRefused;
    int diskType = type_;
    if (type_ == 3) diskType = 4;
    // A 1.2 MB drive needs different values for its two media: 3 for a 1.2 MB diskette, while 360
    // KB keeps 2.
    if (type_ == 2 && &t_ == &Template1200) diskType = 3;
    status = bios_.setDiskType(d_, static_cast<std::uint8_t>(diskType));
    if (status == st::Ok) return 0;
    if (status != st::BadCommand) return status;
    return &t_ == &Template360 ? 0 : format_result::CapacityRefused;
}

// Formats or verifies one track, trying up to the given number of times, and answers 0 or the last
// BIOS status. A media-type failure between tries ends it at once with that status instead.
std::uint16_t Formatter::trackOperation(bool formatting, std::uint8_t cylinder, std::uint8_t head,
                                        int attempts) {
    auto fields = addressFields();
    for (std::uint8_t r = 1; r <= spt(); ++r) {
        auto entry = fields.subspan((r - 1u) * 4, 4);
        entry[0] = std::byte{cylinder};
        entry[1] = std::byte{head};
        entry[2] = std::byte{r};
        // Size code 2 means 512-byte sectors (128 shifted left by 2).
        entry[3] = std::byte{2};
    }
    for (int made = 0;;) {
        auto status = formatting ? bios_.formatTrack(d_, spt(), cylinder, head, fields)
                                 : bios_.verifySectors(d_, spt(), cylinder, head, 1);
        if (status == st::Ok) return 0;
        // The media type is set again after each reset, before the next try. This happens after
        // the last failed try too, so the next track starts from a reset drive.
        bios_.reset(d_);
        if (auto media = setMediaType(); media != 0) return media;
        if (++made >= attempts) return status;
    }
}

// Marks the clusters of a failed track in the table image. It must not be called for cylinder 0:
// there the first sector can lie before dataStart and the unsigned subtraction would wrap. On 360
// KB, cylinder 1 head 0 starts at sector 18 and data at 12, so the first cluster is (18 - 12) / 2
// + 2 = 5.
void Formatter::markUnusable(std::uint8_t cylinder, std::uint8_t head) {
    const unsigned track = 2u * cylinder + head;
    const unsigned first = track * t_.sectorsPerTrack();
    const unsigned dataStart =
        t_.reservedSectors() + t_.tables() * t_.sectorsPerTable() + t_.rootDirectorySectors();
    const unsigned spc = t_.sectorsPerCluster();
    unsigned cluster = (first - dataStart) / spc + 2;
    // Adding 1 rounds up when 9 sectors are split into two-sector clusters: 10 / 2 = 5 clusters.
    const unsigned count = (t_.sectorsPerTrack() + 1u) / spc;
    for (unsigned i = 0; i < count; ++i, ++cluster) {
        std::size_t at = std::size_t{cluster} * 3 / 2;
        if (at + 1 >= tableBytes()) break;
        unsigned word = std::to_integer<unsigned>(buffer_[at]) |
                        std::to_integer<unsigned>(buffer_[at + 1]) << 8;
        // Entries are 12 bits, so two share three bytes. Cluster 5 starts at byte 7 and takes the
        // word's upper 12 bits; cluster 6 starts at byte 9 and takes the lower 12. The OR keeps
        // the neighbour's bits, and marking a cluster twice leaves it at FF7h.
        word |= cluster % 2 == 0 ? 0x0FF7u : 0xFF70u;
        buffer_[at] = std::byte(word & 0xFF);
        buffer_[at + 1] = std::byte(word >> 8);
    }
}

// Writes from the front of the buffer and leaves the position on the sector after the last one
// written. Each BIOS call stays within one track: with 18 sectors, 9 sectors from sector 11 become
// 8 on head 0 and 1 on head 1.
std::uint16_t Formatter::writeSectors(unsigned count, Position& at) {
    std::size_t data = 0;
    while (count > 0) {
        unsigned n = std::min<unsigned>(count, spt() - at.sector + 1u);
        Position from = at;
        unsigned r = at.sector + n;
        while (r > spt()) {
            r -= spt();
            if (at.head == 1) {
                at.head = 0;
                ++at.cylinder;
            } else {
                at.head = 1;
            }
        }
        at.sector = static_cast<std::uint8_t>(r);
        auto status = bios_.writeSectors(d_, static_cast<std::uint8_t>(n), from.cylinder, from.head,
                                         from.sector, buffer_.subspan(data, n * 512u));
        if (status != st::Ok) return status;
        data += n * 512u;
        count -= n;
    }
    return 0;
}

std::uint16_t Formatter::run() {
    bool badTrack = false;
    ParameterTableChange change(bios_.parameterTable(), t_);
    bios_.reset(d_);
    if (auto media = setMediaType(); media != 0) return media;
    std::fill_n(buffer_.begin(), tableBytes(), std::byte{0});

    // The boot record, both tables and the root directory all fit on cylinder 0 in every layout
    // (33 of 36 sectors on 1.44 MB), so a failure here ends the format instead of being marked.
    for (std::uint8_t head = 0; head < 2; ++head) {
        for (bool formatting : {true, false}) {
            auto status = trackOperation(formatting, 0, head, 5);
            if (status == st::WriteProtected) return format_result::WriteProtected;
            if (status == st::Timeout) return format_result::NotReady;
            if (status != 0) return format_result::FirstCylinderFailed;
        }
    }
    for (std::uint8_t cylinder = 1; cylinder < t_.cylinders(); ++cylinder) {
        for (std::uint8_t head = 0; head < 2; ++head) {
            auto status = trackOperation(true, cylinder, head, 3);
            if (status == 0) status = trackOperation(false, cylinder, head, 3);
            if (status != 0) {
                markUnusable(cylinder, head);
                badTrack = true;
            }
        }
    }

    // These three bytes are the entries of clusters 0 and 1. markUnusable never reaches them, so
    // no mark is lost.
    buffer_[0] = std::byte{t_.mediaDescriptor()};
    buffer_[1] = std::byte{0xFF};
    buffer_[2] = std::byte{0xFF};
    Position at{0, 0, 2};
    for (unsigned copy = 0; copy < 2; ++copy)
        if (auto status = writeSectors(t_.sectorsPerTable(), at); status != 0) return status;
    // Only one sector is cleared, so the root directory goes out one sector per call. The table
    // image is gone from here on, which is why both copies are written first.
    std::fill_n(buffer_.begin(), 512, std::byte{0});
    for (unsigned i = 0; i < t_.rootDirectorySectors(); ++i)
        if (auto status = writeSectors(1, at); status != 0) return status;
    buildBootRecord(t_, buffer_);
    at = Position{0, 0, 1};
    if (auto status = writeSectors(1, at); status != 0) return status;
    return badTrack ? format_result::BadTracksMarked : format_result::Done;
}

}  // namespace

std::uint16_t FormatFloppy(pc::DisketteBios& bios, const std::int16_t& drive,
                           const std::int16_t& capacity,
                           std::span<std::uint16_t, FormatBufferWords> buffer) {
    const int d = drive & 0xFF;
    const int type = driveTypeOf(bios, d);
    if (type == 0) return format_result::NoSuchDrive;
    const BootTemplate* t = templateFor(type, capacity);
    if (!t) return format_result::CapacityRefused;
    // The format works on a stand-in where the drive can make one: a format that fails, or a
    // disk that fills up under it, then leaves the diskette as it was.
    std::uint8_t standIn = 0;
    const auto staging = bios.beginStaging(d, std::uint64_t{t->totalSectors()} * 512, standIn);
    if (staging == pc::DisketteBios::Staging::Failed) return standIn;
    // The inner block ends the hold before endStaging is called.
    std::uint16_t result = 0;
    {
        // Nobody else writes to the stand-in: it is looked at once, not at every track.
        std::optional<pc::MediaHold> hold;
        if (staging == pc::DisketteBios::Staging::Staged) hold.emplace(bios, d);
        result =
            Formatter(bios, d, type, *t, std::as_writable_bytes(std::span<std::uint16_t>(buffer)))
                .run();
    }
    if (staging == pc::DisketteBios::Staging::Staged) {
        const bool done = result == format_result::Done || result == format_result::BadTracksMarked;
        // A failure to finish the staging replaces only a successful result; after a failed
        // format, the format's own code is returned.
        if (std::uint8_t kept = bios.endStaging(d, done); done && kept != 0) return kept;
    }
    return result;
}

}  // namespace format
