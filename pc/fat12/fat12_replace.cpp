#include <algorithm>
#include <functional>
#include <string>

#include "pc/fat12/fat12_drive.h"

// Replacing a file whole on a diskette. The new contents go to a hidden temporary entry of
// the same directory; the swap then marks that entry deleted and points the target's entry at
// the new chain, and only then frees the old chain. Whatever write is the last to reach the
// diskette, the target's entry names the old chain or the new, each whole; the worst a cut
// leaves is lost clusters, never shared ones.
namespace pc {
namespace {

class Fat12Replacement final : public ForwardingReplacement {
  public:
    Fat12Replacement(std::unique_ptr<DriveFile> file, std::function<DosError(bool)> swap,
                     std::function<void()> discard, std::function<void()> ended)
        : ForwardingReplacement(std::move(file)),
          swap_(std::move(swap)),
          discard_(std::move(discard)),
          ended_(std::move(ended)) {}
    ~Fat12Replacement() override { close(); }
    Fat12Replacement(const Fat12Replacement&) = delete;
    Fat12Replacement& operator=(const Fat12Replacement&) = delete;

    DosError close() override {
        if (!open_) return DosError::InvalidHandle;
        open_ = false;
        file_->close();
        discard_();
        ended_();
        return DosError::None;
    }
    DosError commit() override {
        if (!open_) return DosError::InvalidHandle;
        open_ = false;
        file_->close();
        DosError e = swap_(flushNew_);
        if (e != DosError::None) discard_();
        ended_();
        return e;
    }
    void skipFlushForNewFile() override { flushNew_ = false; }

  private:
    std::function<DosError(bool)> swap_;
    bool flushNew_ = true;
    std::function<void()> discard_;
    std::function<void()> ended_;
    bool open_ = true;
};

// Whether an entry is the temporary of a replacement: a hidden file ZELNEW.nnn.
bool isTemporary(DirEntryView e) {
    const std::string name = displayName(e.name());
    return (e.attributes() & (attr::Hidden | attr::Directory)) == attr::Hidden &&
           name.size() == 10 && name.starts_with("ZELNEW.") &&
           std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// A writer killed part-way leaves its temporary behind, holding clusters. While none of this
// drive's own replacements is open, every temporary in the directory is such a one.
void Fat12Drive::removeAbandonedTemporaries(const DosPath& dir) {
    if (openReplacements_ > 0) return;
    auto parent = directory(dir);
    if (!parent) return;
    std::vector<std::string> left;
    for (auto i : parent.value.liveSlots())
        if (isTemporary(parent.value.slot(i)))
            left.push_back(displayName(parent.value.slot(i).name()));
    for (const auto& name : left) {
        DosPath path = dir;
        path.push_back(name);
        (void)remove(path);
    }
}

DosResult<std::unique_ptr<ReplacementFile>> Fat12Drive::createReplacement(const DosPath& target) {
    auto held = shared_->volume.hold();
    if (!target.empty()) removeAbandonedTemporaries(DosPath(target.begin(), target.end() - 1));
    auto found = lookup(target);
    if (!found) return found.error;
    auto& f = found.value;
    if (f.slot) {
        auto e = f.parent.slot(*f.slot);
        if ((e.attributes() & (attr::Directory | attr::ReadOnly)) != 0)
            return DosError::AccessDenied;
    }
    DosPath dir(target.begin(), target.end() - 1);
    std::optional<ShortName> temporary;
    for (int n = 0; n < 1000 && !temporary; ++n) {
        std::string digits = std::to_string(1000 + n).substr(1);
        auto candidate = toShortName("ZELNEW." + digits);
        if (candidate && !f.parent.find(*candidate)) temporary = candidate;
    }
    if (!temporary) return DosError::CannotMake;
    DosPath temporaryPath = dir;
    temporaryPath.push_back(displayName(*temporary));
    auto created = create(temporaryPath, attr::Hidden);
    if (!created) return created.error;
    const ShortName targetName = f.name;
    auto swap = [this, dir, tmp = *temporary, targetName](bool flushNew) {
        return swapIn(dir, tmp, targetName, flushNew);
    };
    auto discard = [this, temporaryPath] { remove(temporaryPath); };
    ++openReplacements_;
    return std::unique_ptr<ReplacementFile>(
        std::make_unique<Fat12Replacement>(std::move(created.value), std::move(swap),
                                           std::move(discard), [this] { --openReplacements_; }));
}

DosError Fat12Drive::swapIn(const DosPath& dir, const ShortName& temporary, const ShortName& target,
                            bool flushNew) {
    auto held = shared_->volume.hold();
    auto& volume = shared_->volume;
    if (auto e = volume.refresh(); e != DosError::None) return e;
    auto parent = directory(dir);
    if (!parent) return parent.error;
    auto& d = parent.value;
    auto fresh = d.find(temporary);
    if (!fresh) return DosError::FileNotFound;  // the diskette was changed meanwhile
    auto old = d.find(target);
    auto n = d.slot(*fresh);
    if (!old) {
        // A new file: renaming the entry in place is a single sector written. Like any new
        // file, one whose copy asked for no flush holds no old contents a cut could lose.
        if (flushNew) {
            if (auto e = volume.sync(); e != DosError::None) return e;
        }
        n.setName(target);
        n.setAttributes(attr::Archive);
        if (auto e = d.store(volume, *fresh); e != DosError::None) return e;
        return flushNew ? volume.sync() : DosError::None;
    }
    // The new contents and their chain reach the diskette before any entry names them.
    if (auto e = volume.sync(); e != DosError::None) return e;
    auto o = d.slot(*old);
    if ((o.attributes() & (attr::Directory | attr::ReadOnly)) != 0) return DosError::AccessDenied;
    auto oldChain = volume.chain(o.firstCluster());
    if (!oldChain) return oldChain.error;
    o.setFirstCluster(n.firstCluster());
    o.setSize(n.size());
    o.setWritten(n.written());
    o.setAttributes(static_cast<std::uint8_t>(o.attributes() | attr::Archive));
    n.markDeleted();
    // The temporary entry goes first when the two lie in different sectors: a cut between
    // the writes then loses the new clusters, never shares them between two entries.
    if (d.sectorOf(*fresh) != d.sectorOf(*old)) {
        if (auto e = d.store(volume, *fresh); e != DosError::None) return e;
    }
    if (auto e = d.store(volume, *old); e != DosError::None) return e;
    // The old chain is freed only once the entry that named it names the new one on the disk.
    if (auto e = volume.sync(); e != DosError::None) return e;
    volume.release(oldChain.value);
    if (auto e = volume.flush(); e != DosError::None) return e;
    return volume.sync();
}

}  // namespace pc
