#include "pc/fat12/fat12_volume.h"

#include <algorithm>

namespace pc {
namespace {

namespace st = diskette_status;

std::uint16_t le16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      std::to_integer<unsigned>(b[at + 1]) << 8);
}

std::uint32_t le32(std::span<const std::byte> b, std::size_t at) {
    return le16(b, at) | std::uint32_t{le16(b, at + 2)} << 16;
}

bool powerOfTwo(unsigned v) {
    return v != 0 && (v & (v - 1)) == 0;
}

}  // namespace

DosResult<BiosParameterBlock> parseBootSector(std::span<const std::byte> s) {
    if (s.size() < Fat12SectorSize) return DosError::UnknownMedia;
    BiosParameterBlock b;
    b.sectorsPerCluster = std::to_integer<std::uint8_t>(s[13]);
    b.reservedSectors = le16(s, 14);
    b.fats = std::to_integer<std::uint8_t>(s[16]);
    b.rootEntries = le16(s, 17);
    b.totalSectors = le16(s, 19);
    if (b.totalSectors == 0) b.totalSectors = le32(s, 32);
    b.media = std::to_integer<std::uint8_t>(s[21]);
    b.sectorsPerFat = le16(s, 22);
    b.sectorsPerTrack = le16(s, 24);
    b.heads = le16(s, 26);

    bool sane = le16(s, 11) == Fat12SectorSize && powerOfTwo(b.sectorsPerCluster) &&
                b.sectorsPerCluster <= 64 && b.reservedSectors >= 1 && b.fats >= 1 && b.fats <= 2 &&
                b.rootEntries > 0 && b.rootEntries % 16 == 0 && b.media >= 0xF0 &&
                b.sectorsPerFat >= 1 && b.sectorsPerTrack >= 1 && b.sectorsPerTrack <= 63 &&
                b.heads >= 1 && b.heads <= 2 &&
                b.totalSectors <= 256u * b.heads * b.sectorsPerTrack;
    if (!sane || b.dataStart() >= b.totalSectors) return DosError::UnknownMedia;
    auto clusters = b.clusterCount();
    // FAT12 holds fewer than 4085 clusters; the table must have room for every entry.
    if (clusters < 1 || clusters >= 4085 ||
        std::uint32_t{b.sectorsPerFat} * Fat12SectorSize < (clusters + 2) * 3 / 2 + 1)
        return DosError::UnknownMedia;
    return b;
}

DosError dosErrorOfBiosStatus(std::uint8_t status, bool writing) {
    switch (status) {
        case st::Ok:
            return DosError::None;
        case st::WriteProtected:
            return DosError::WriteProtected;
        case st::Timeout:
            return DosError::DriveNotReady;
        case st::SectorNotFound:
        case st::AddressMarkNotFound:
            return DosError::SectorNotFound;
        case st::CrcError:
            return DosError::CrcError;
        case st::SeekFailed:
            return DosError::SeekError;
        case st::MediaTypeNotAvailable:
            return DosError::UnknownMedia;
        default:
            return writing ? DosError::WriteFault : DosError::ReadFault;
    }
}

DosError Fat12Volume::refresh() {
    // The boot sector and the first table copy in one request where the layout last seen
    // puts both on the first track; the fresh boot sector must show that same layout, or
    // they are read again one after the other.
    const BiosParameterBlock known = bpb_;
    const std::uint32_t head = std::uint32_t{known.reservedSectors} + known.sectorsPerFat;
    if (known.sectorsPerFat > 0 && known.reservedSectors > 0 && head <= known.sectorsPerTrack) {
        std::vector<std::byte> first(std::size_t{head} * Fat12SectorSize);
        if (bios_->readSectors(unit_, static_cast<std::uint8_t>(head), 0, 0, 1, first) == st::Ok) {
            auto parsed = parseBootSector(std::span(first).first(Fat12SectorSize));
            if (parsed && parsed.value == known) {
                fat_.assign(first.begin() + std::ptrdiff_t{known.reservedSectors} * 512,
                            first.end());
                dirty_.assign(known.sectorsPerFat, false);
                nextFree_ = 2;
                return DosError::None;
            }
        }
    }
    std::vector<std::byte> boot(Fat12SectorSize);
    if (auto status = bios_->readSectors(unit_, 1, 0, 0, 1, boot); status != st::Ok)
        return dosErrorOfBiosStatus(status, false);
    auto parsed = parseBootSector(boot);
    if (!parsed) return parsed.error;
    bpb_ = parsed.value;
    fat_.assign(std::size_t{bpb_.sectorsPerFat} * Fat12SectorSize, std::byte{0});
    dirty_.assign(bpb_.sectorsPerFat, false);
    nextFree_ = 2;
    return readSectors(bpb_.reservedSectors, bpb_.sectorsPerFat, fat_);
}

namespace {

// One BIOS request cannot cross a track, so a run of sectors goes a track at a time; the
// request gets the count, cylinder, head, first sector and its share of the bytes.
template <typename Bytes, typename Request>
DosError byTrack(const BiosParameterBlock& bpb, std::uint32_t lba, std::uint32_t count, Bytes bytes,
                 bool writing, Request request) {
    if (lba + count > bpb.totalSectors || bytes.size() < std::size_t{count} * Fat12SectorSize)
        return DosError::SectorNotFound;
    const std::uint32_t spt = bpb.sectorsPerTrack;
    while (count > 0) {
        auto sector = lba % spt;
        auto track = lba / spt;
        auto n = std::min(count, spt - sector);
        auto status = request(
            static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(track / bpb.heads),
            static_cast<std::uint8_t>(track % bpb.heads), static_cast<std::uint8_t>(sector + 1),
            bytes.first(std::size_t{n} * Fat12SectorSize));
        if (status != st::Ok) return dosErrorOfBiosStatus(status, writing);
        bytes = bytes.subspan(std::size_t{n} * Fat12SectorSize);
        lba += n;
        count -= n;
    }
    return DosError::None;
}

}  // namespace

DosError Fat12Volume::readSectors(std::uint32_t lba, std::uint32_t count,
                                  std::span<std::byte> out) {
    return byTrack(bpb_, lba, count, out, false,
                   [this](auto n, auto cyl, auto head, auto first, auto part) {
                       return bios_->readSectors(unit_, n, cyl, head, first, part);
                   });
}

DosError Fat12Volume::writeSectors(std::uint32_t lba, std::uint32_t count,
                                   std::span<const std::byte> data) {
    return byTrack(bpb_, lba, count, data, true,
                   [this](auto n, auto cyl, auto head, auto first, auto part) {
                       return bios_->writeSectors(unit_, n, cyl, head, first, part);
                   });
}

std::uint16_t Fat12Volume::entry(std::uint16_t cluster) const {
    std::size_t at = std::size_t{cluster} * 3 / 2;
    if (at + 1 >= fat_.size()) return fat_entry::Bad;
    auto pair = le16(fat_, at);
    return static_cast<std::uint16_t>(cluster % 2 ? pair >> 4 : pair & 0xFFF);
}

void Fat12Volume::setEntry(std::uint16_t cluster, std::uint16_t value) {
    std::size_t at = std::size_t{cluster} * 3 / 2;
    if (!validCluster(cluster) || at + 1 >= fat_.size()) return;
    unsigned pair = le16(fat_, at);
    value &= 0xFFF;
    pair = cluster % 2 ? (pair & 0x000F) | unsigned{value} << 4 : (pair & 0xF000) | value;
    fat_[at] = std::byte(pair & 0xFF);
    fat_[at + 1] = std::byte(pair >> 8);
    dirty_[at / Fat12SectorSize] = true;
    dirty_[(at + 1) / Fat12SectorSize] = true;
}

DosResult<std::vector<std::uint16_t>> Fat12Volume::chain(std::uint16_t first) const {
    std::vector<std::uint16_t> clusters;
    if (first == 0) return clusters;
    // A file written or read piece by piece would walk its whole chain at every request.
    if (first == known_.first && known_.bpb == bpb_ && known_.fat == fat_) return known_.clusters;
    std::uint16_t c = first;
    for (;;) {
        if (!validCluster(c) || clusters.size() >= bpb_.clusterCount()) return VolumeDamaged;
        clusters.push_back(c);
        auto next = entry(c);
        if (fat_entry::isEnd(next)) break;
        c = next;
    }
    keepChain(first, clusters);
    return clusters;
}

void Fat12Volume::keepChain(std::uint16_t first, std::span<const std::uint16_t> clusters) const {
    known_.bpb = bpb_;
    known_.fat = fat_;
    known_.first = first;
    known_.clusters.assign(clusters.begin(), clusters.end());
}

std::optional<std::uint16_t> Fat12Volume::allocate(std::uint16_t near) {
    const std::uint32_t last = bpb_.clusterCount() + 1;
    auto take = [this](std::uint32_t from, std::uint32_t to) -> std::optional<std::uint16_t> {
        for (std::uint32_t c = from; c <= to; ++c) {
            auto cluster = static_cast<std::uint16_t>(c);
            if (entry(cluster) == fat_entry::Free) {
                setEntry(cluster, fat_entry::EndOfChain);
                return cluster;
            }
        }
        return std::nullopt;
    };
    // Keeping a file's clusters together; below the first free cluster there is none.
    std::uint32_t from = std::max<std::uint32_t>(nextFree_, near + 1u);
    if (from <= last) {
        if (auto c = take(from, last)) return c;
    }
    if (auto c = take(nextFree_, std::min(from, last + 1) - 1)) {
        nextFree_ = *c;
        return c;
    }
    nextFree_ = static_cast<std::uint16_t>(last + 1);
    return std::nullopt;
}

void Fat12Volume::release(std::span<const std::uint16_t> clusters) {
    for (auto c : clusters) {
        setEntry(c, fat_entry::Free);
        nextFree_ = std::min(nextFree_, c);
    }
}

std::uint16_t Fat12Volume::freeClusters() const {
    unsigned n = 0;
    for (std::uint32_t c = 2; c <= bpb_.clusterCount() + 1; ++c)
        if (entry(static_cast<std::uint16_t>(c)) == fat_entry::Free) ++n;
    return static_cast<std::uint16_t>(n);
}

DosError Fat12Volume::sync() {
    if (auto status = bios_->syncMedia(unit_); status != 0)
        return dosErrorOfBiosStatus(status, true);
    return DosError::None;
}

DosError Fat12Volume::flush() {
    for (std::uint32_t i = 0; i < dirty_.size();) {
        if (!dirty_[i]) {
            ++i;
            continue;
        }
        std::uint32_t n = 1;
        while (i + n < dirty_.size() && dirty_[i + n]) ++n;
        auto sectors =
            std::span<const std::byte>(fat_).subspan(i * Fat12SectorSize, n * Fat12SectorSize);
        for (std::uint32_t copy = 0; copy < bpb_.fats; ++copy) {
            auto lba = bpb_.reservedSectors + copy * std::uint32_t{bpb_.sectorsPerFat} + i;
            if (auto e = writeSectors(lba, n, sectors); e != DosError::None) return e;
        }
        std::fill_n(dirty_.begin() + i, n, false);
        i += n;
    }
    return DosError::None;
}

}  // namespace pc
