#include "pc/fat12/fat12_drive.h"

namespace pc {
namespace {

constexpr std::uint8_t FileAttributes =
    attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;

bool isDirectory(DirEntryView e) {
    return (e.attributes() & attr::Directory) != 0;
}

// A listed name must open again: garbage in a damaged directory is left out.
bool listable(DirEntryView e) {
    auto again = toShortName(displayName(e.name()));
    return again && e.hasName(*again);
}

}  // namespace

Fat12Drive::Fat12Drive(DisketteBios& bios, int unit)
    : shared_(std::make_shared<Fat12Shared>(bios, unit)) {}

void Fat12Drive::setClock(std::function<DosFileTime()> now) {
    shared_->now = std::move(now);
}

DosResult<Fat12Directory> Fat12Drive::directory(const DosPath& dir) {
    auto& volume = shared_->volume;
    auto current = Fat12Directory::load(volume, 0);
    for (const auto& component : dir) {
        if (!current) return current.error;
        auto name = toShortName(component);
        if (!name) return DosError::PathNotFound;
        auto slot = current.value.find(*name);
        if (!slot) return DosError::PathNotFound;
        auto e = current.value.slot(*slot);
        if (!isDirectory(e)) return DosError::PathNotFound;
        if (!volume.validCluster(e.firstCluster())) return VolumeDamaged;
        current = Fat12Directory::load(volume, e.firstCluster());
    }
    return current;
}

DosResult<Fat12Drive::Found> Fat12Drive::lookup(const DosPath& path) {
    if (path.empty()) return DosError::AccessDenied;
    if (auto e = shared_->volume.refresh(); e != DosError::None) return e;
    auto parent = directory(DosPath(path.begin(), path.end() - 1));
    if (!parent) return parent.error;
    auto name = toShortName(path.back());
    if (!name || path.back() == "." || path.back() == "..") return DosError::BadFileName;
    Found found{std::move(parent.value), std::nullopt, *name};
    found.slot = found.parent.find(*name);
    return found;
}

DosResult<Fat12Drive::Found> Fat12Drive::existing(const DosPath& path, DosError missing) {
    auto found = lookup(path);
    if (found && !found.value.slot) return missing;
    return found;
}

// A damaged chain is left as it is: freeing it could free another file's clusters. The entry
// goes first: a failure in between leaves lost clusters, never shared ones.
DosError Fat12Drive::eraseWithChain(Found& found, std::uint16_t firstCluster) {
    auto& volume = shared_->volume;
    auto chain = volume.chain(firstCluster);
    if (!chain) return chain.error;
    if (auto err = found.parent.erase(volume, *found.slot); err != DosError::None) return err;
    volume.release(chain.value);
    return volume.flush();
}

std::unique_ptr<DriveFile> Fat12Drive::handle(Found& found, OpenMode mode) {
    return std::make_unique<Fat12File>(shared_, found.parent.sectorOf(*found.slot),
                                       *found.slot % 16, found.name, mode);
}

// The root directory lists the volume label too, where it lies, so that a search for the
// label (attribute 08h) finds it; searches for files pass it over.
DosResult<std::vector<DosDirEntry>> Fat12Drive::readDirectory(const DosPath& dir) {
    auto held = shared_->volume.hold();
    if (auto e = shared_->volume.refresh(); e != DosError::None) return e;
    auto d = directory(dir);
    if (!d) return d.error;
    std::vector<DosDirEntry> entries;
    bool labelListed = false;
    for (std::size_t i = 0; i < d.value.slots(); ++i) {
        auto e = d.value.slot(i);
        if (e.isEnd()) break;
        if (dir.empty() && !labelListed && !e.isDeleted() && e.isVolumeLabel()) {
            labelListed = true;
            auto label = e.toDosEntry();
            label.size = 0;
            entries.push_back(std::move(label));
            continue;
        }
        if (!e.isLive() || !listable(e)) continue;
        auto entry = e.toDosEntry();
        if (dir.empty() && (entry.name == "." || entry.name == "..")) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

DosResult<DosDirEntry> Fat12Drive::stat(const DosPath& path) {
    auto held = shared_->volume.hold();
    if (path.empty()) {
        if (auto e = shared_->volume.refresh(); e != DosError::None) return e;
        return DosDirEntry{"", attr::Directory, 0, {}};
    }
    auto found = existing(path, DosError::FileNotFound);
    if (!found) return found.error;
    return found.value.parent.slot(*found.value.slot).toDosEntry();
}

DosResult<std::unique_ptr<DriveFile>> Fat12Drive::open(const DosPath& file, OpenMode mode) {
    auto held = shared_->volume.hold();
    auto found = existing(file, DosError::FileNotFound);
    if (!found) return found.error;
    auto e = found.value.parent.slot(*found.value.slot);
    if (isDirectory(e)) return DosError::AccessDenied;
    if ((e.attributes() & attr::ReadOnly) && mode != OpenMode::Read) return DosError::AccessDenied;
    return handle(found.value, mode);
}

DosResult<std::unique_ptr<DriveFile>> Fat12Drive::create(const DosPath& file,
                                                         std::uint8_t attributes) {
    auto held = shared_->volume.hold();
    auto found = lookup(file);
    if (!found) return found.error;
    auto& f = found.value;
    auto& volume = shared_->volume;
    const auto now = shared_->now();
    const auto newAttributes =
        static_cast<std::uint8_t>((attributes & FileAttributes) | attr::Archive);
    if (f.slot) {
        auto e = f.parent.slot(*f.slot);
        if (isDirectory(e) || (e.attributes() & attr::ReadOnly)) return DosError::AccessDenied;
        auto chain = volume.chain(e.firstCluster());
        if (!chain) return chain.error;
        e.setFirstCluster(0);
        e.setSize(0);
        e.setAttributes(newAttributes);
        e.setWritten(now);
        if (auto err = f.parent.store(volume, *f.slot); err != DosError::None) return err;
        volume.release(chain.value);
        if (auto err = volume.flush(); err != DosError::None) return err;
        return handle(f, OpenMode::ReadWrite);
    }
    auto slot = f.parent.freeSlot(volume);
    if (!slot) return slot.error;
    f.slot = slot.value;
    auto e = f.parent.slot(*f.slot);
    e.clear();
    e.setName(f.name);
    e.setAttributes(newAttributes);
    e.setWritten(now);
    if (auto err = f.parent.store(volume, *f.slot); err != DosError::None) return err;
    return handle(f, OpenMode::ReadWrite);
}

DosError Fat12Drive::remove(const DosPath& file) {
    auto held = shared_->volume.hold();
    auto found = existing(file, DosError::FileNotFound);
    if (!found) return found.error;
    auto e = found.value.parent.slot(*found.value.slot);
    if (isDirectory(e)) return DosError::FileNotFound;
    if (e.attributes() & attr::ReadOnly) return DosError::AccessDenied;
    return eraseWithChain(found.value, e.firstCluster());
}

// Only the attribute byte changes; the directory sector is written even when it stays the
// same, so a write-protected diskette answers as it does to any other write.
DosError Fat12Drive::setAttributes(const DosPath& path, std::uint8_t attributes) {
    auto held = shared_->volume.hold();
    auto found = existing(path, DosError::FileNotFound);
    if (!found) return found.error;
    auto& f = found.value;
    auto e = f.parent.slot(*f.slot);
    const std::uint8_t kept = e.attributes() & static_cast<std::uint8_t>(~FileAttributes);
    e.setAttributes(static_cast<std::uint8_t>(kept | (attributes & FileAttributes)));
    return f.parent.store(shared_->volume, *f.slot);
}

DosError Fat12Drive::rename(const DosPath& from, const DosPath& to) {
    auto held = shared_->volume.hold();
    if (to.empty()) return DosError::AccessDenied;
    auto source = existing(from, DosError::FileNotFound);
    if (!source) return source.error;
    auto& s = source.value;
    auto& volume = shared_->volume;
    auto name = toShortName(to.back());
    if (!name || to.back() == "." || to.back() == "..") return DosError::BadFileName;

    const bool sameParent =
        DosPath(from.begin(), from.end() - 1) == DosPath(to.begin(), to.end() - 1);
    if (sameParent) {
        if (s.parent.find(*name)) return DosError::AccessDenied;
        s.parent.slot(*s.slot).setName(*name);
        if (auto e = s.parent.store(volume, *s.slot); e != DosError::None) return e;
        return s.parent.dropLongName(volume, *s.slot);
    }
    // Only files move to another directory; a directory's ".." would need rewriting.
    if (isDirectory(s.parent.slot(*s.slot))) return DosError::AccessDenied;
    auto target = directory(DosPath(to.begin(), to.end() - 1));
    if (!target) return target.error;
    if (target.value.find(*name)) return DosError::AccessDenied;
    auto slot = target.value.freeSlot(volume);
    if (!slot) return slot.error;
    auto source32 = s.parent.slot(*s.slot);
    auto moved = target.value.slot(slot.value);
    moved.clear();
    moved.setName(*name);
    moved.setAttributes(source32.attributes());
    moved.setFirstCluster(source32.firstCluster());
    moved.setSize(source32.size());
    moved.setWritten(source32.written());
    // The new entry is written before the old one goes, so the file is never lost.
    if (auto e = target.value.store(volume, slot.value); e != DosError::None) return e;
    return s.parent.erase(volume, *s.slot);
}

DosError Fat12Drive::makeDirectory(const DosPath& dir) {
    auto held = shared_->volume.hold();
    auto found = lookup(dir);
    if (!found) return found.error;
    auto& f = found.value;
    if (f.slot) return DosError::AccessDenied;
    auto& volume = shared_->volume;
    auto slot = f.parent.freeSlot(volume);
    if (!slot) return slot.error;
    auto cluster = volume.allocate();
    if (!cluster) return DosError::AccessDenied;

    const auto now = shared_->now();
    const auto perCluster = volume.bpb().sectorsPerCluster;
    std::vector<std::byte> content(std::size_t{perCluster} * Fat12SectorSize, std::byte{0});
    auto dotEntry = [&](std::size_t i, const char* name, std::uint16_t first) {
        DirEntryView e(std::span<std::byte, 32>(content.data() + i * 32, 32));
        e.setName(*toShortName(name));
        e.setAttributes(attr::Directory);
        e.setFirstCluster(first);
        e.setWritten(now);
    };
    dotEntry(0, ".", *cluster);
    dotEntry(1, "..", f.parent.firstCluster());
    if (auto e = volume.writeSectors(volume.clusterSector(*cluster), perCluster, content);
        e != DosError::None)
        return e;
    if (auto e = volume.flush(); e != DosError::None) return e;

    auto e = f.parent.slot(slot.value);
    e.clear();
    e.setName(f.name);
    e.setAttributes(attr::Directory);
    e.setFirstCluster(*cluster);
    e.setWritten(now);
    return f.parent.store(volume, slot.value);
}

DosError Fat12Drive::removeDirectory(const DosPath& dir) {
    auto held = shared_->volume.hold();
    auto found = existing(dir, DosError::PathNotFound);
    if (!found) return found.error;
    auto e = found.value.parent.slot(*found.value.slot);
    if (!isDirectory(e)) return DosError::PathNotFound;
    auto& volume = shared_->volume;
    if (!volume.validCluster(e.firstCluster())) return VolumeDamaged;
    auto content = Fat12Directory::load(volume, e.firstCluster());
    if (!content) return content.error;
    for (auto i : content.value.liveSlots()) {
        auto name = displayName(content.value.slot(i).name());
        if (name != "." && name != "..") return DosError::AccessDenied;
    }
    // Any entry but the dot entries, a volume label or a long name included, keeps it.
    for (std::size_t i = 0; i < content.value.slots(); ++i) {
        auto c = content.value.slot(i);
        if (c.isEnd()) break;
        if (!c.isDeleted() && !c.isLive()) return DosError::AccessDenied;
    }
    return eraseWithChain(found.value, e.firstCluster());
}

DosResult<DiskFreeInfo> Fat12Drive::freeSpace() {
    auto held = shared_->volume.hold();
    auto& volume = shared_->volume;
    if (auto e = volume.refresh(); e != DosError::None) return e;
    DiskFreeInfo info;
    info.sectorsPerCluster = volume.bpb().sectorsPerCluster;
    info.bytesPerSector = Fat12SectorSize;
    info.availableClusters = volume.freeClusters();
    info.totalClusters = static_cast<std::uint16_t>(volume.bpb().clusterCount());
    return info;
}

std::unique_ptr<Drive> makeFat12Drive(DisketteBios& bios, int unit) {
    return std::make_unique<Fat12Drive>(bios, unit);
}

}  // namespace pc
