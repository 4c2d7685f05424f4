#include "pc/fat12/fat12_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc {
namespace {

constexpr std::uint32_t MaxRunSectors = 64;

// Calls fn(lba, count, fileOffsetOfRun) for each run of neighbouring sectors that holds part
// of [offset, offset + length).
template <class Fn>
DosError forEachRun(Fat12Volume& volume, std::span<const std::uint16_t> chain, std::uint32_t offset,
                    std::size_t length, Fn fn) {
    if (length == 0) return DosError::None;
    const std::uint32_t spc = volume.bpb().sectorsPerCluster;
    const std::uint64_t first = offset / Fat12SectorSize;
    const std::uint64_t last = (std::uint64_t{offset} + length - 1) / Fat12SectorSize;
    std::uint32_t runLba = 0, runCount = 0;
    std::uint64_t runStart = 0;
    for (std::uint64_t k = first; k <= last; ++k) {
        auto index = k / spc;
        if (index >= chain.size()) return VolumeDamaged;
        auto lba = volume.clusterSector(chain[index]) + static_cast<std::uint32_t>(k % spc);
        if (runCount > 0 && lba == runLba + runCount && runCount < MaxRunSectors) {
            ++runCount;
            continue;
        }
        if (runCount > 0) {
            if (auto e = fn(runLba, runCount, runStart * Fat12SectorSize); e != DosError::None)
                return e;
        }
        runLba = lba;
        runCount = 1;
        runStart = k;
    }
    return fn(runLba, runCount, runStart * Fat12SectorSize);
}

}  // namespace

DosError readChain(Fat12Volume& volume, std::span<const std::uint16_t> chain, std::uint32_t offset,
                   std::span<std::byte> out) {
    const std::uint64_t end = std::uint64_t{offset} + out.size();
    std::vector<std::byte> buffer;
    return forEachRun(volume, chain, offset, out.size(),
                      [&](std::uint32_t lba, std::uint32_t count, std::uint64_t at) {
                          buffer.resize(std::size_t{count} * Fat12SectorSize);
                          if (auto e = volume.readSectors(lba, count, buffer); e != DosError::None)
                              return e;
                          auto from = std::max<std::uint64_t>(at, offset);
                          auto to = std::min<std::uint64_t>(at + buffer.size(), end);
                          std::memcpy(out.data() + (from - offset), buffer.data() + (from - at),
                                      to - from);
                          return DosError::None;
                      });
}

DosError writeChain(Fat12Volume& volume, std::span<const std::uint16_t> chain, std::uint32_t offset,
                    std::span<const std::byte> data) {
    const std::uint64_t end = std::uint64_t{offset} + data.size();
    std::vector<std::byte> buffer;
    return forEachRun(
        volume, chain, offset, data.size(),
        [&](std::uint32_t lba, std::uint32_t count, std::uint64_t at) {
            buffer.assign(std::size_t{count} * Fat12SectorSize, std::byte{0});
            const std::uint64_t runEnd = at + buffer.size();
            auto span = std::span<std::byte>(buffer);
            if (at < offset) {
                if (auto e = volume.readSectors(lba, 1, span.first(Fat12SectorSize));
                    e != DosError::None)
                    return e;
            }
            if (runEnd > end && (count > 1 || at >= offset)) {
                if (auto e = volume.readSectors(lba + count - 1, 1, span.last(Fat12SectorSize));
                    e != DosError::None)
                    return e;
            }
            auto from = std::max<std::uint64_t>(at, offset);
            auto to = std::min<std::uint64_t>(runEnd, end);
            std::memcpy(buffer.data() + (from - at), data.data() + (from - offset), to - from);
            return volume.writeSectors(lba, count, buffer);
        });
}

Fat12File::Fat12File(std::shared_ptr<Fat12Shared> shared, std::uint32_t entrySector,
                     std::size_t entryIndex, ShortName name, OpenMode mode)
    : shared_(std::move(shared)),
      entrySector_(entrySector),
      entryIndex_(entryIndex),
      name_(name),
      mode_(mode) {}

DosError Fat12File::begin(EntrySector& entry, bool table) {
    if (closed_) return DosError::InvalidHandle;
    auto& volume = shared_->volume;
    if (table) {
        if (auto e = volume.refresh(); e != DosError::None) return e;
    }
    if (auto e = volume.readSectors(entrySector_, 1, entry.bytes); e != DosError::None) return e;
    entry.index = entryIndex_;
    auto view = entry.view();
    // The entry was deleted or reused behind this handle's back.
    if (!view.isLive() || !view.hasName(name_) || (view.attributes() & attr::Directory))
        return DosError::AccessDenied;
    return DosError::None;
}

DosError Fat12File::storeEntry(EntrySector& entry) {
    return shared_->volume.writeSectors(entrySector_, 1, entry.bytes);
}

DosResult<std::size_t> Fat12File::read(std::span<std::byte> buffer) {
    auto held = shared_->volume.hold();
    if (mode_ == OpenMode::Write) return DosError::AccessDenied;
    EntrySector entry;
    // At the end (the read that ends every copy) the entry alone tells.
    if (auto e = begin(entry, false); e != DosError::None) return e;
    auto view = entry.view();
    auto size = view.size();
    if (position_ >= size || buffer.empty()) return std::size_t{0};
    if (auto e = shared_->volume.refresh(); e != DosError::None) return e;
    auto n = std::min<std::size_t>(buffer.size(), size - position_);
    auto chain = shared_->volume.chain(view.firstCluster());
    if (!chain) return chain.error;
    if (auto e = readChain(shared_->volume, chain.value, position_, buffer.first(n));
        e != DosError::None)
        return e;
    position_ += static_cast<std::uint32_t>(n);
    return n;
}

DosResult<std::size_t> Fat12File::writeAt(EntrySector& entry, std::uint32_t offset,
                                          std::span<const std::byte> data) {
    auto& volume = shared_->volume;
    auto view = entry.view();
    auto chain = volume.chain(view.firstCluster());
    if (!chain) return chain.error;
    auto& clusters = chain.value;
    const std::uint64_t cb = volume.clusterBytes();
    const std::uint64_t need = (std::uint64_t{offset} + data.size() + cb - 1) / cb;
    while (clusters.size() < need) {
        auto c = volume.allocate(clusters.empty() ? 0 : clusters.back());
        if (!c) break;
        if (!clusters.empty()) volume.setEntry(clusters.back(), *c);
        clusters.push_back(*c);
    }
    const std::uint64_t room = clusters.size() * cb;
    std::size_t n =
        offset >= room
            ? 0
            : static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), room - offset));
    if (n == 0) return std::size_t{0};
    if (auto e = writeChain(volume, clusters, offset, data.first(n)); e != DosError::None) return e;
    if (auto e = volume.flush(); e != DosError::None) return e;
    volume.keepChain(clusters.front(), clusters);
    if (view.firstCluster() == 0) view.setFirstCluster(clusters.front());
    view.setSize(std::max<std::uint32_t>(view.size(), offset + static_cast<std::uint32_t>(n)));
    view.setAttributes(view.attributes() | attr::Archive);
    if (!timeFixed_) view.setWritten(shared_->now());
    if (auto e = storeEntry(entry); e != DosError::None) return e;
    return n;
}

DosError Fat12File::truncateAt(EntrySector& entry, std::uint32_t length) {
    auto& volume = shared_->volume;
    auto view = entry.view();
    auto chain = volume.chain(view.firstCluster());
    if (!chain) return chain.error;
    auto keep = static_cast<std::size_t>((std::uint64_t{length} + volume.clusterBytes() - 1) /
                                         volume.clusterBytes());
    keep = std::min(keep, chain.value.size());
    view.setSize(length);
    if (keep == 0) view.setFirstCluster(0);
    view.setAttributes(view.attributes() | attr::Archive);
    if (!timeFixed_) view.setWritten(shared_->now());
    // The entry goes first: a failure in between leaves lost clusters, never shared ones.
    if (auto e = storeEntry(entry); e != DosError::None) return e;
    if (keep > 0) volume.setEntry(chain.value[keep - 1], fat_entry::EndOfChain);
    volume.release(std::span<const std::uint16_t>(chain.value).subspan(keep));
    return volume.flush();
}

DosResult<std::size_t> Fat12File::write(std::span<const std::byte> data) {
    auto held = shared_->volume.hold();
    if (mode_ == OpenMode::Read) return DosError::AccessDenied;
    EntrySector entry;
    if (auto e = begin(entry); e != DosError::None) return e;
    auto size = entry.view().size();
    // A write of nothing sets the end of the file at the position, as DOS does.
    if (data.empty() && position_ < size) {
        if (auto e = truncateAt(entry, position_); e != DosError::None) return e;
        return std::size_t{0};
    }
    // Writing past the end fills the gap with zeros first.
    std::vector<std::byte> zeros;
    while (size < position_) {
        zeros.assign(std::min<std::size_t>(position_ - size, 8192), std::byte{0});
        auto n = writeAt(entry, size, zeros);
        if (!n) return n.error;
        if (n.value < zeros.size()) return std::size_t{0};
        size += static_cast<std::uint32_t>(n.value);
    }
    if (data.empty()) return std::size_t{0};
    if (std::uint64_t{position_} + data.size() > 0xFFFFFFFFu)
        data = data.first(0xFFFFFFFFu - position_);
    auto n = writeAt(entry, position_, data);
    if (!n) return n.error;
    position_ += static_cast<std::uint32_t>(n.value);
    return n;
}

DosResult<std::uint32_t> Fat12File::seek(std::int64_t offset, SeekOrigin origin) {
    auto held = shared_->volume.hold();
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) base = position_;
    if (origin == SeekOrigin::End) {
        EntrySector entry;
        if (auto e = begin(entry); e != DosError::None) return e;
        base = entry.view().size();
    } else if (closed_) {
        return DosError::InvalidHandle;
    }
    auto target = base + offset;
    if (target < 0 || target > 0xFFFFFFFF) return DosError::InvalidFunction;
    position_ = static_cast<std::uint32_t>(target);
    return position_;
}

DosResult<DosFileTime> Fat12File::writtenTime() {
    auto held = shared_->volume.hold();
    EntrySector entry;
    if (auto e = begin(entry, false); e != DosError::None) return e;
    return entry.view().written();
}

DosError Fat12File::setWrittenTime(DosFileTime t) {
    auto held = shared_->volume.hold();
    EntrySector entry;
    if (auto e = begin(entry); e != DosError::None) return e;
    entry.view().setWritten(t);
    if (auto e = storeEntry(entry); e != DosError::None) return e;
    timeFixed_ = true;
    return DosError::None;
}

DosError Fat12File::close() {
    if (closed_) return DosError::InvalidHandle;
    closed_ = true;
    return DosError::None;
}

}  // namespace pc
