// The host drive's requests that change the disk: opening, replacing, removing, renaming,
// new attributes and directories, each resolved beneath the drive's directory.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "pc/dos/dos_names.h"
#include "pc/dos/host_beneath.h"
#include "pc/dos/host_drive.h"
#include "pc/dos/host_drive_parts.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/host_file.h"
#include "pc/dos/host_replace.h"

namespace pc {

using namespace host_drive_parts;

namespace {

// A replacement whose commit the kept names of its directory follow: the temporary it wrote
// is gone by then, and a new target is one name more. Anyone else's change to the directory
// while it was written shows in the directory's stamp, and the names are read again; so do
// temporaries that killed writers left and that making this one swept away.
class KeptReplacement final : public ForwardingReplacement {
  public:
    KeptReplacement(std::unique_ptr<ReplacementFile> inner, std::string dir, DirStamp before,
                    std::string added)
        : ForwardingReplacement(std::move(inner)),
          dir_(std::move(dir)),
          before_(before),
          added_(std::move(added)) {
        written_ = stampOfPath(dir_, afterTemporary_);
    }

    DosError close() override { return file_->close(); }
    void skipFlushForNewFile() override {
        static_cast<ReplacementFile&>(*file_).skipFlushForNewFile();
    }

    DosError commit() override {
        DirStamp now;
        const bool untouched = written_ && stampOfPath(dir_, now) && now == afterTemporary_;
        DosError e = static_cast<ReplacementFile&>(*file_).commit();
        if (e != DosError::None || !untouched) return e;
        keepOwnChange(dir_, before_, added_, true);
        return e;
    }

  private:
    std::string dir_;
    DirStamp before_;
    DirStamp afterTemporary_;
    bool written_ = false;
    std::string added_;
};

}  // namespace

DosResult<std::unique_ptr<DriveFile>> HostDrive::open(const DosPath& file, OpenMode mode) {
    if (file.empty()) return DosError::AccessDenied;
    auto loc = locate(file, false);
    if (!loc) return loc.error;
    const Info& info = loc.value.info;
    if (!S_ISREG(info.mode)) return DosError::AccessDenied;
    if (mode != OpenMode::Read && refusesWriting(info)) return DosError::AccessDenied;
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    auto b = beneath(loc.value.root, loc.value.host);
    if (!b) return b.error;
    int fd = openInside(b.value, loc.value.root, loc.value.host, flags, 0);
    if (fd < 0) {
        if (errno == EXDEV || errno == ELOOP) return DosError::FileNotFound;
        return dosErrorFromErrno(errno, mode == OpenMode::Read ? HostOp::Read : HostOp::Write);
    }
    if (!openedInside(fd, loc.value.root)) {
        ::close(fd);
        return DosError::FileNotFound;
    }
    return makeHostFile(fd);
}

DosResult<std::unique_ptr<DriveFile>> HostDrive::create(const DosPath& file,
                                                        std::uint8_t attributes) {
    if (file.empty()) return DosError::AccessDenied;
    auto loc = locate(file, true);
    if (!loc) return loc.error;
    int flags = O_RDWR | O_CLOEXEC;
    if (loc.value.exists) {
        const Info& info = loc.value.info;
        if (!S_ISREG(info.mode) || refusesWriting(info)) return DosError::AccessDenied;
    } else {
        if (parentRefusesEntries(loc.value.host)) return DosError::AccessDenied;
        flags |= O_CREAT | O_EXCL;
    }
    auto b = beneath(loc.value.root, loc.value.host);
    if (!b) return b.error;
    const std::string dir = parentOf(loc.value.host);
    DirStamp before;
    if (loc.value.parentStamp) before = *loc.value.parentStamp;
    const bool stamped = !loc.value.exists && (loc.value.parentStamp || stampOfPath(dir, before));
    int fd = openInside(b.value, loc.value.root, loc.value.host, flags, 0666);
    if (fd < 0) {
        if (errno == EXDEV || errno == ELOOP) return DosError::PathNotFound;
        return dosErrorFromErrno(errno, HostOp::Write);
    }
    if (stamped) keepOwnChange(dir, before, loc.value.name);
    // Cut only once the file is known to be the drive's own.
    if (!openedInside(fd, loc.value.root)) {
        ::close(fd);
        return DosError::PathNotFound;
    }
    if (loc.value.exists && ::ftruncate(fd, 0) != 0) {
        DosError e = dosErrorFromErrno(errno, HostOp::Write);
        ::close(fd);
        return e;
    }
    if (attributes & attr::ReadOnly) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    return makeHostFile(fd);
}

DosResult<std::unique_ptr<ReplacementFile>> HostDrive::createReplacement(const DosPath& target) {
    if (target.empty()) return DosError::AccessDenied;
    auto loc = locate(target, true);
    if (!loc) return notFoundAsPath(loc.error);
    std::string host = loc.value.host;
    std::optional<HostOwnership> old;
    if (loc.value.exists) {
        const Info& info = loc.value.info;
        if (!S_ISREG(info.mode) || refusesWriting(info)) return DosError::AccessDenied;
        old = HostOwnership{static_cast<mode_t>(info.mode), info.uid, info.gid};
        // A link inside the drive keeps pointing where it did: its file is the one replaced.
        auto real = realPath(host);
        if (!real || !within(*real, loc.value.root)) return DosError::AccessDenied;
        host = *real;
    }
    if (parentRefusesEntries(host)) return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, host, name);
    if (!parent) return parent.error;
    const std::string dir = parentOf(host);
    DirStamp before;
    if (!old && loc.value.parentStamp) before = *loc.value.parentStamp;
    const bool stamped = (!old && loc.value.parentStamp) || stampOf(parent.value.get(), before);
    auto made = makeHostReplacement(parent.value.release(), name, old);
    if (!made || !stamped) return made;
    return std::unique_ptr<ReplacementFile>(std::make_unique<KeptReplacement>(
        std::move(made.value), dir, before, old ? std::string() : name));
}

// A file's identity on the host, from a descriptor opened beneath the drive's directory.
std::optional<HostDrive::Identity> HostDrive::identity(const DosPath& path) {
    auto loc = locate(path, false);
    if (!loc || path.empty()) return std::nullopt;
    auto b = beneath(loc.value.root, loc.value.host);
    if (!b) return std::nullopt;
    HostFd fd(openInside(b.value, loc.value.root, loc.value.host, O_PATH, 0));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

DosError HostDrive::remove(const DosPath& file) {
    if (file.empty()) return DosError::AccessDenied;
    auto loc = locate(file, false);
    if (!loc) return loc.error;
    const Info& info = loc.value.info;
    if (S_ISDIR(info.mode) || refusesWriting(info) || parentRefusesEntries(loc.value.host))
        return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, loc.value.host, name);
    if (!parent) return parent.error;
    if (::unlinkat(parent.value.get(), name.c_str(), 0) != 0)
        return dosErrorFromErrno(errno, HostOp::Write);
    return DosError::None;
}

// Read-only lives in the host's write permissions. Hidden (a leading dot in the name) and
// system (the kind of entry) cannot change, the archive bit has no place on the host and is
// taken without effect, and so is a directory's read-only: without write permission the
// directory would take no new files, which read-only never meant for one.
DosError HostDrive::setAttributes(const DosPath& path, std::uint8_t attributes) {
    if (path.empty()) return DosError::AccessDenied;
    auto loc = locate(path, false);
    if (!loc) return loc.error;
    const Info& info = loc.value.info;
    const bool hidden = !loc.value.name.empty() && loc.value.name.front() == '.';
    if (((attributes & attr::Hidden) != 0) != hidden ||
        ((attributes & attr::System) != 0) != isSystem(info.mode))
        return DosError::AccessDenied;
    if (S_ISDIR(info.mode)) return DosError::None;
    struct statvfs vfs {};
    const bool readOnlyMedia =
        ::statvfs(loc.value.host.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    const bool wanted = (attributes & attr::ReadOnly) != 0;
    if (wanted == (readOnlyMedia || refusesWriting(info))) return DosError::None;
    const mode_t mode = static_cast<mode_t>(info.mode & 07777);
    const mode_t changed =
        wanted ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR | (0222 & ~currentUmask());
    auto b = beneath(loc.value.root, loc.value.host);
    if (!b) return b.error;
    if (chmodBeneath(b.value, loc.value.root, loc.value.host, changed) != 0) {
        if (errno == EXDEV || errno == ELOOP) return DosError::FileNotFound;
        return dosErrorFromErrno(errno, HostOp::Write);
    }
    return DosError::None;
}

DosError HostDrive::rename(const DosPath& from, const DosPath& to) {
    if (from.empty() || to.empty()) return DosError::AccessDenied;
    auto source = locate(from, false);
    if (!source) return source.error;
    auto target = locate(to, true);
    if (!target) return notFoundAsPath(target.error);
    if (target.value.exists) return DosError::AccessDenied;
    if (parentRefusesEntries(source.value.host) || parentRefusesEntries(target.value.host))
        return DosError::AccessDenied;
    std::string a, b;
    auto from_ = parentBeneath(source.value.root, source.value.host, a);
    if (!from_) return from_.error;
    auto to_ = parentBeneath(target.value.root, target.value.host, b);
    if (!to_) return to_.error;
    const int fa = from_.value.get(), fb = to_.value.get();
    if (::renameat2(fa, a.c_str(), fb, b.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL || ::renameat(fa, a.c_str(), fb, b.c_str()) != 0)
            return dosErrorFromErrno(errno, HostOp::Write);
    }
    return DosError::None;
}

DosError HostDrive::makeDirectory(const DosPath& dir) {
    if (dir.empty()) return DosError::AccessDenied;
    auto loc = locate(dir, true);
    if (!loc) return notFoundAsPath(loc.error);
    if (loc.value.exists || parentRefusesEntries(loc.value.host)) return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, loc.value.host, name);
    if (!parent) return parent.error;
    const std::string hostDir = parentOf(loc.value.host);
    DirStamp before;
    const bool stamped = stampOf(parent.value.get(), before);
    if (::mkdirat(parent.value.get(), name.c_str(), 0777) != 0)
        return dosErrorFromErrno(errno, HostOp::Write);
    if (stamped) keepOwnChange(hostDir, before, name);
    return DosError::None;
}

DosError HostDrive::removeDirectory(const DosPath& dir) {
    if (dir.empty()) return DosError::AccessDenied;
    auto loc = locate(dir, false);
    if (!loc) return notFoundAsPath(loc.error);
    if (!S_ISDIR(loc.value.info.mode)) return DosError::PathNotFound;
    if (parentRefusesEntries(loc.value.host)) return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, loc.value.host, name);
    if (!parent) return parent.error;
    if (::unlinkat(parent.value.get(), name.c_str(), AT_REMOVEDIR) != 0)
        return dosErrorFromErrno(errno, HostOp::Write);
    return DosError::None;
}

}  // namespace pc
