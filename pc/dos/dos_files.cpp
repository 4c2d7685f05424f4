#include "pc/dos/dos.h"
#include "pc/dos/dos_impl.h"
#include "pc/dos/host_file.h"

// File handles and the directory-changing services (3Ch-42h, 39h-3Ah, 41h, 43h, 56h, 57h).
// Handles count from 5, after the five DOS opens for every program.
namespace pc {

namespace {

DosError notFoundAsPath(DosError e) {
    return e == DosError::FileNotFound ? DosError::PathNotFound : e;
}

}  // namespace

DosResult<std::uint16_t> Dos::create(std::string_view path, std::uint8_t attributes) {
    using R = DosResult<std::uint16_t>;
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<R>(notFoundAsPath(r.error));
    if (r.value.path.empty()) return impl_->fail<R>(DosError::AccessDenied);
    if (impl_->handles.size() >= Impl::MaxHandles)
        return impl_->fail<R>(DosError::TooManyOpenFiles);
    Drive& drive = *impl_->drives[r.value.drive];
    auto file =
        impl_->request(r.value.drive, true, [&] { return drive.create(r.value.path, attributes); });
    if (!file) return impl_->fail<R>(notFoundAsPath(file.error));
    std::uint16_t h = Impl::FirstHandle;
    while (impl_->handles.count(h)) ++h;
    impl_->handles.emplace(h, Impl::OpenFile{r.value.drive, std::move(file.value)});
    return h;
}

DosResult<std::uint16_t> Dos::open(std::string_view path, OpenMode mode) {
    using R = DosResult<std::uint16_t>;
    if (static_cast<std::uint8_t>(mode) > 2) return impl_->fail<R>(DosError::InvalidAccess);
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<R>(r.error);
    if (r.value.path.empty()) return impl_->fail<R>(DosError::AccessDenied);
    if (impl_->handles.size() >= Impl::MaxHandles)
        return impl_->fail<R>(DosError::TooManyOpenFiles);
    Drive& drive = *impl_->drives[r.value.drive];
    auto file = impl_->request(r.value.drive, mode != OpenMode::Read,
                               [&] { return drive.open(r.value.path, mode); });
    if (!file) return file.error;
    std::uint16_t h = Impl::FirstHandle;
    while (impl_->handles.count(h)) ++h;
    impl_->handles.emplace(h, Impl::OpenFile{r.value.drive, std::move(file.value)});
    return h;
}

DosError Dos::close(std::uint16_t handle) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosError>(DosError::InvalidHandle);
    // The handle is gone whatever the drive answers; a second close is an invalid handle.
    auto file = std::move(f->file);
    int drive = f->drive;
    impl_->handles.erase(handle);
    return impl_->request(drive, true, [&] { return file->close(); });
}

void Dos::closeAllHandles() {
    while (!impl_->handles.empty()) close(impl_->handles.begin()->first);
}

DosResult<std::size_t> Dos::read(std::uint16_t handle, std::span<std::byte> buffer) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosResult<std::size_t>>(DosError::InvalidHandle);
    return impl_->request(f->drive, false, [&] { return f->file->read(buffer); });
}

DosResult<std::shared_ptr<const FileReader>> Dos::fileReader(std::uint16_t handle) {
    using R = DosResult<std::shared_ptr<const FileReader>>;
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<R>(DosError::InvalidHandle);
    auto reader = hostFileReader(*f->file);
    if (!reader) return impl_->fail<R>(DosError::InvalidFunction);
    return reader;
}

DosResult<std::size_t> Dos::write(std::uint16_t handle, std::span<const std::byte> data) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosResult<std::size_t>>(DosError::InvalidHandle);
    return impl_->request(f->drive, true, [&] { return f->file->write(data); });
}

DosResult<std::size_t> Dos::copyData(std::uint16_t from, std::uint16_t to, std::size_t max,
                                     bool& full) {
    auto* in = impl_->handle(from);
    auto* out = impl_->handle(to);
    if (!in || !out) return impl_->fail<DosResult<std::size_t>>(DosError::InvalidHandle);
    full = false;
    return impl_->request(out->drive, true,
                          [&] { return in->file->copyTo(out->file->dataFile(), max, full); });
}

DosResult<std::uint32_t> Dos::seek(std::uint16_t handle, std::int64_t offset, SeekOrigin origin) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosResult<std::uint32_t>>(DosError::InvalidHandle);
    return impl_->request(f->drive, false, [&] { return f->file->seek(offset, origin); });
}

DosResult<DosFileTime> Dos::fileTime(std::uint16_t handle) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosResult<DosFileTime>>(DosError::InvalidHandle);
    return impl_->request(f->drive, false, [&] { return f->file->writtenTime(); });
}

int Dos::handleDrive(std::uint16_t handle) {
    auto* f = impl_->handle(handle);
    return f ? f->drive : -1;
}

DosError Dos::setFileTime(std::uint16_t handle, DosFileTime t) {
    auto* f = impl_->handle(handle);
    if (!f) return impl_->fail<DosError>(DosError::InvalidHandle);
    return impl_->request(f->drive, true, [&] { return f->file->setWrittenTime(t); });
}

DosError Dos::deleteFile(std::string_view path) {
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<DosError>(r.error);
    Drive& drive = *impl_->drives[r.value.drive];
    return impl_->request(r.value.drive, true, [&] { return drive.remove(r.value.path); });
}

DosError Dos::rename(std::string_view from, std::string_view to) {
    auto a = impl_->resolve(from, false);
    if (!a) return impl_->fail<DosError>(a.error);
    auto b = impl_->resolve(to, false);
    if (!b)
        return impl_->fail<DosError>(b.error == DosError::InvalidDrive ? b.error
                                                                       : notFoundAsPath(b.error));
    if (a.value.drive != b.value.drive) return impl_->fail<DosError>(DosError::NotSameDevice);
    Drive& drive = *impl_->drives[a.value.drive];
    return impl_->request(a.value.drive, true,
                          [&] { return drive.rename(a.value.path, b.value.path); });
}

DosError Dos::makeDirectory(std::string_view path) {
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<DosError>(notFoundAsPath(r.error));
    Drive& drive = *impl_->drives[r.value.drive];
    return impl_->request(r.value.drive, true, [&] { return drive.makeDirectory(r.value.path); });
}

DosError Dos::removeDirectory(std::string_view path) {
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<DosError>(notFoundAsPath(r.error));
    const DosPath& current = impl_->currentDirs[r.value.drive];
    const DosPath& target = r.value.path;
    if (!target.empty() && target.size() <= current.size() &&
        std::equal(target.begin(), target.end(), current.begin())) {
        return impl_->fail<DosError>(DosError::RemoveCurrentDirectory);
    }
    Drive& drive = *impl_->drives[r.value.drive];
    return impl_->request(r.value.drive, true, [&] { return drive.removeDirectory(target); });
}

DosResult<std::uint8_t> Dos::attributes(std::string_view path) {
    using R = DosResult<std::uint8_t>;
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<R>(r.error);
    Drive& drive = *impl_->drives[r.value.drive];
    auto st = impl_->request(r.value.drive, false, [&] { return drive.stat(r.value.path); });
    if (!st) return st.error;
    return st.value.attributes;
}

DosError Dos::setAttributes(std::string_view path, std::uint16_t attributes) {
    constexpr std::uint16_t settable = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;
    auto r = impl_->resolve(path, false);
    if (!r) return impl_->fail<DosError>(r.error);
    if (attributes & ~settable) return impl_->fail<DosError>(DosError::AccessDenied);
    Drive& drive = *impl_->drives[r.value.drive];
    return impl_->request(r.value.drive, true, [&] {
        return drive.setAttributes(r.value.path, static_cast<std::uint8_t>(attributes));
    });
}

}  // namespace pc
