#include "pc/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "pc/bios_data.h"
#include "pc/dos/dos_impl.h"
#include "pc/dos/dos_names.h"

// The DOS kernel's drive table and directory services. Drives are looked up by letter; each
// keeps its current directory as canonical components, so ".." and "." never reach a drive.
namespace pc {

std::uint32_t DiskTransferArea::size() const {
    return std::uint32_t{bytes[26]} | std::uint32_t{bytes[27]} << 8 |
           std::uint32_t{bytes[28]} << 16 | std::uint32_t{bytes[29]} << 24;
}

DosFileTime DiskTransferArea::written() const {
    return DosFileTime{static_cast<std::uint16_t>(bytes[24] | bytes[25] << 8),
                       static_cast<std::uint16_t>(bytes[22] | bytes[23] << 8)};
}

std::string DiskTransferArea::name() const {
    std::string out;
    for (std::size_t i = 30; i < bytes.size() && bytes[i] != 0; ++i) {
        out += static_cast<char>(bytes[i]);
    }
    return out;
}

std::string ResolvedPath::text() const {
    return dosPathText(drive, path);
}

DosResult<ResolvedPath> Dos::Impl::resolve(std::string_view text, bool wildcards) const {
    auto parsed = parseDosPath(text);
    if (!parsed) return parsed.error;
    int d = parsed.value.drive.value_or(current);
    if (!driveExists(d)) return DosError::InvalidDrive;
    auto path = normalize(currentDirs[d], parsed.value, wildcards);
    if (!path) return path.error;
    return ResolvedPath{d, std::move(path.value)};
}

Dos::Impl::OpenFile* Dos::Impl::handle(std::uint16_t h) {
    auto it = handles.find(h);
    return it == handles.end() ? nullptr : &it->second;
}

Dos::Dos(std::vector<std::unique_ptr<Drive>> drives, DosVersionNumber version, int currentDrive)
    : impl_(std::make_unique<Impl>()) {
    impl_->drives = std::move(drives);
    impl_->version = version;
    impl_->currentDirs.resize(impl_->drives.size());
    impl_->current = currentDrive;
    impl_->handler = [](const CriticalError&) { return CriticalAnswer::Fail; };
}

Dos::~Dos() = default;

DosVersionNumber Dos::version() const {
    return impl_->version;
}

int Dos::currentDrive() const {
    return impl_->current;
}

DosError Dos::setCurrentDrive(int drive) {
    if (!impl_->driveExists(drive)) return impl_->fail<DosError>(DosError::InvalidDrive);
    impl_->current = drive;
    return impl_->lastError = DosError::None;
}

bool Dos::driveExists(int drive) const {
    return impl_->driveExists(drive);
}

std::vector<int> Dos::drives() const {
    std::vector<int> out;
    for (int d = 0; d < static_cast<int>(impl_->drives.size()); ++d) {
        if (impl_->drives[d]) out.push_back(d);
    }
    return out;
}

Drive* Dos::drive(int drive) {
    return impl_->driveExists(drive) ? impl_->drives[drive].get() : nullptr;
}

std::unique_ptr<Drive> Dos::replaceDrive(int drive, std::unique_ptr<Drive> with) {
    if (drive < 0 || drive >= static_cast<int>(impl_->drives.size()))
        throw std::out_of_range("No drive letter " + std::to_string(drive));
    return std::exchange(impl_->drives[drive], std::move(with));
}

DosResult<std::string> Dos::currentDirectory(int drive) const {
    if (!impl_->driveExists(drive)) return DosError::InvalidDrive;
    return dosPathText(drive, impl_->currentDirs[drive]);
}

DosError Dos::changeDirectory(std::string_view path) {
    auto r = impl_->resolve(path, false);
    if (!r)
        return impl_->fail<DosError>(r.error == DosError::FileNotFound ? DosError::PathNotFound
                                                                       : r.error);
    Drive& d = *impl_->drives[r.value.drive];
    auto st = impl_->request(r.value.drive, false, [&] { return d.stat(r.value.path); });
    if (!st) {
        return impl_->fail<DosError>(st.error == DosError::FileNotFound ? DosError::PathNotFound
                                                                        : st.error);
    }
    if (!(st.value.attributes & attr::Directory)) {
        return impl_->fail<DosError>(DosError::PathNotFound);
    }
    impl_->currentDirs[r.value.drive] = r.value.path;
    return DosError::None;
}

DosResult<ResolvedPath> Dos::resolve(std::string_view path) const {
    return impl_->resolve(path, false);
}

DosResult<DiskFreeInfo> Dos::diskFree(int driveNumber) {
    int d = driveNumber == 0 ? impl_->current : driveNumber - 1;
    if (!impl_->driveExists(d)) return impl_->fail<DosResult<DiskFreeInfo>>(DosError::InvalidDrive);
    Drive& drive = *impl_->drives[d];
    return impl_->request(d, false, [&] { return drive.freeSpace(); });
}

CriticalErrorHandler Dos::criticalErrorHandler() const {
    return impl_->handler;
}

void Dos::setCriticalErrorHandler(CriticalErrorHandler h) {
    impl_->handler = std::move(h);
}

DosError Dos::extendedError() const {
    return impl_->lastError;
}

void Dos::attachBios(BiosDataArea& bios) {
    impl_->bios = &bios;
}

void Dos::flushTypeAhead() {
    if (impl_->bios) impl_->bios->flushKeyboard();
}

bool Dos::sameFile(std::string_view a, std::string_view b) {
    auto ra = impl_->resolve(a, false);
    auto rb = impl_->resolve(b, false);
    if (!ra || !rb) return false;
    if (ra.value.drive == rb.value.drive && ra.value.path == rb.value.path) return true;
    Drive& da = *impl_->drives[ra.value.drive];
    Drive& db = *impl_->drives[rb.value.drive];
    // A file inside a diskette's volume is never a host directory's file.
    if (da.kind() != db.kind()) return false;
    // The second path is most often a copy's destination that does not exist yet.
    auto ib = db.identity(rb.value.path);
    if (!ib) return false;
    auto ia = da.identity(ra.value.path);
    return ia && *ia == *ib;
}

}  // namespace pc
