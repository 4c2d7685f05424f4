#include "pc/dos/dos.h"
#include "pc/dos/dos_impl.h"

// Replacing a file whole: the handle of a replacement is an ordinary handle for writing, and
// only commitReplacement makes its contents the file's.
namespace pc {

DosResult<std::uint16_t> Dos::createReplacement(std::string_view path) {
    using R = DosResult<std::uint16_t>;
    auto r = impl_->newHandleTarget(path);
    if (!r) return impl_->fail<R>(notFoundAsPath(r.error));
    Drive& drive = *impl_->drives[r.value.drive];
    auto file =
        impl_->request(r.value.drive, true, [&] { return drive.createReplacement(r.value.path); });
    if (!file) return impl_->fail<R>(file.error);
    ReplacementFile* replacement = file.value.get();
    return impl_->addHandle({r.value.drive, std::move(file.value), replacement});
}

DosError Dos::commitReplacement(std::uint16_t handle) {
    auto* f = impl_->handle(handle);
    if (!f || !f->replacement) return impl_->fail<DosError>(DosError::InvalidHandle);
    auto file = std::move(f->file);
    auto* replacement = f->replacement;
    int drive = f->drive;
    impl_->handles.erase(handle);
    // No Retry here: a commit that failed has already discarded the new contents.
    DosError e = replacement->commit();
    impl_->lastError = e;
    if (isDeviceError(e) && impl_->handler) {
        impl_->handler(CriticalError{e, criticalCode(e), drive, true});
        impl_->lastError = e;
    }
    return e;
}

DosError Dos::commitFile(std::uint16_t handle) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosError>(DosError::InvalidHandle);
    return impl_->request(f->drive, true, [&] { return f->file->flush(); });
}

namespace {

std::uint64_t clustersFor(std::uint64_t bytes, std::uint64_t cluster) {
    return cluster == 0 ? bytes : (bytes + cluster - 1) / cluster;
}

}  // namespace

DosResult<Dos::WholeFile> Dos::createWhole(std::string_view path,
                                           const std::function<std::uint64_t()>& size) {
    using R = DosResult<WholeFile>;
    auto r = impl_->resolve(path, false);
    Drive* drive = r ? impl_->drives[r.value.drive].get() : nullptr;
    bool tight = false;
    if (drive && drive->kind() == DriveKind::Diskette && !r.value.path.empty()) {
        // A diskette is small enough to run out of room for two copies of one file, and its
        // free clusters are exact: the copy is planned before anything is written.
        auto free = impl_->request(r.value.drive, true, [&] { return drive->freeSpace(); });
        if (!free) return free.error;
        std::uint64_t cluster =
            std::uint64_t{free.value.bytesPerSector} * free.value.sectorsPerCluster;
        std::uint64_t needed = clustersFor(size(), cluster);
        if (needed > free.value.availableClusters) {
            auto old =
                impl_->request(r.value.drive, false, [&] { return drive->stat(r.value.path); });
            if (!old && isDeviceError(old.error)) return old.error;
            std::uint64_t reusable = old && !(old.value.attributes & attr::Directory)
                                         ? clustersFor(old.value.size, cluster)
                                         : 0;
            if (needed > free.value.availableClusters + reusable)
                return impl_->fail<R>(DosError::DiskFull);
            tight = true;
        }
    }
    if (!tight) {
        // A copy that creates its file holds nothing back that a cut could lose: like any new
        // file it is not flushed before it takes its name.
        auto h = createReplacement(path);
        if (h) {
            impl_->handles.at(h.value).replacement->skipFlushForNewFile();
            return WholeFile{h.value, false};
        }
        // A full disk or a device error is the copy's answer. A drive that cannot replace, a
        // directory without a free entry for the new file beside the old, or a host
        // directory that refuses new names while its file may be written, is written in place.
        if (h.error != DosError::InvalidFunction && h.error != DosError::AccessDenied &&
            h.error != DosError::CannotMake)
            return h.error;
    }
    auto plain = create(path, 0);
    if (!plain) return plain.error;
    return WholeFile{plain.value, true};
}

DosError Dos::finishWhole(const WholeFile& file) {
    return file.inPlace ? close(file.handle) : commitReplacement(file.handle);
}

DosError Dos::replaceFile(std::string_view path, std::span<const std::byte> contents) {
    auto h = createReplacement(path);
    if (!h) return h.error;
    if (!contents.empty()) {
        auto n = write(h.value, contents);
        if (!n || n.value < contents.size()) {
            close(h.value);
            return impl_->fail<DosError>(n ? DosError::DiskFull : n.error);
        }
    }
    return commitReplacement(h.value);
}

}  // namespace pc
