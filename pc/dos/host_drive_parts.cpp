#include "pc/dos/host_drive_parts.h"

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
#include "pc/dos/host_errors.h"
#include "pc/dos/host_file.h"
#include "pc/dos/host_replace.h"

namespace pc::host_drive_parts {

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::optional<std::string> realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
}

bool within(const std::string& real, const std::string& root) {
    if (root == "/") return true;
    return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                            real[root.size()] == '/');
}

// A symbolic link counts only when it leads to something inside the drive. The requests
// themselves resolve beneath the drive's directory again (host_beneath.h), so a link swapped
// in after this check leads nowhere.
bool linkStaysInside(const std::string& link, const std::string& root) {
    auto target = realPath(link);
    return target && within(*target, root);
}

// What an open reached, checked after the fact, so a link swapped in after the lookup
// cannot lead a handle out of the drive. Without /proc there is nothing to check against.
bool openedInside(int fd, const std::string& root) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[4096];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n < 0) return true;
    return within(std::string(target, static_cast<std::size_t>(n)), root);
}

bool statAt(int dirfd, const char* path, Info& out) {
    struct statx sx {};
    constexpr unsigned wanted =
        STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_SIZE;
    if (::statx(dirfd, path, AT_STATX_SYNC_AS_STAT, wanted, &sx) != 0) return false;
    out.mode = sx.stx_mode;
    out.size = sx.stx_size;
    out.mtime = sx.stx_mtime.tv_sec;
    out.uid = sx.stx_uid;
    out.gid = sx.stx_gid;
    out.immutable = (sx.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
    return true;
}

bool inGroup(std::uint32_t gid) {
    if (gid == ::getegid()) return true;
    gid_t groups[256];
    int n = ::getgroups(256, groups);
    return std::find(groups, groups + std::max(n, 0), static_cast<gid_t>(gid)) !=
           groups + std::max(n, 0);
}

// DOS's read-only attribute: the user may not write the file (the superuser only when it is
// immutable or carries no write permission for anyone).
bool refusesWriting(const Info& info) {
    if (info.immutable || (info.mode & 0222) == 0) return true;
    static const uid_t euid = ::geteuid();  // the desktop never changes its user
    if (euid == 0) return false;
    if (info.uid == euid) return (info.mode & S_IWUSR) == 0;
    if (inGroup(info.gid)) return (info.mode & S_IWGRP) == 0;
    return (info.mode & S_IWOTH) == 0;
}

// The same rule for the directory that holds an entry: one that nobody may write takes no
// new entries and loses none, whoever asks (the host already refuses ordinary users).
bool parentRefusesEntries(const std::string& host) {
    std::size_t slash = host.rfind('/');
    std::string parent = slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
    Info info;
    if (!statAt(AT_FDCWD, parent.c_str(), info)) return false;  // the request itself will tell
    return info.immutable || (info.mode & 0222) == 0;
}

bool isSystem(std::uint32_t mode) {
    return S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode);
}

DosDirEntry toEntry(std::string shortName, const std::string& hostName, const Info& info,
                    bool readOnlyMedia) {
    DosDirEntry e;
    e.name = std::move(shortName);
    if (S_ISDIR(info.mode)) {
        e.attributes |= attr::Directory;
    } else {
        e.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(info.size, 0x7FFFFFFF));
        if (readOnlyMedia || refusesWriting(info)) e.attributes |= attr::ReadOnly;
    }
    if (!hostName.empty() && hostName.front() == '.') e.attributes |= attr::Hidden;
    if (isSystem(info.mode)) e.attributes |= attr::System;
    // Files of one directory often share their second of writing; the conversion to local
    // time is the dearest step of a listing after the host's own lookup.
    static thread_local std::int64_t lastMtime = INT64_MIN;
    static thread_local DosFileTime lastWritten;
    if (info.mtime != lastMtime) {
        lastWritten = dosTimeFromHost(static_cast<std::time_t>(info.mtime));
        lastMtime = info.mtime;
    }
    e.written = lastWritten;
    return e;
}

DosError lookupError(int err, bool last) {
    if (err == ENOENT || err == ENOTDIR)
        return last ? DosError::FileNotFound : DosError::PathNotFound;
    return dosErrorFromErrno(err, HostOp::Lookup);
}

DosResult<Beneath> beneath(const std::string& root, const std::string& host) {
    Beneath b;
    b.root = HostFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!b.root) return errno == ENOENT ? DosError::DriveNotReady : lookupError(errno, false);
    if (!within(host, root) || host == root) return DosError::AccessDenied;
    b.relative = host.substr(root == "/" ? 1 : root.size() + 1);
    return b;
}

// The same path with its links resolved, where they all stay inside: the kernel refuses an
// absolute link even when it leads back in. `whole` resolves the last component too.
std::optional<std::string> resolvedInside(const std::string& root, const std::string& host,
                                          bool whole) {
    std::optional<std::string> real;
    if (whole) {
        real = realPath(host);
    } else {
        std::size_t slash = host.rfind('/');
        auto dir = realPath(slash == 0 ? "/" : host.substr(0, slash));
        if (dir) real = join(*dir, host.substr(slash + 1));
    }
    if (!real || !within(*real, root) || *real == root) return std::nullopt;
    return real;
}

std::string relativeTo(const std::string& root, const std::string& real) {
    return real.substr(root == "/" ? 1 : root.size() + 1);
}

// Opens `host` beneath the root; a path through absolute links that stay inside is resolved
// first and opened beneath the root all the same.
int openInside(const Beneath& b, const std::string& root, const std::string& host, int flags,
               mode_t mode) {
    int fd = openBeneath(b.root.get(), b.relative, flags, mode);
    if (fd >= 0 || errno != EXDEV) return fd;
    auto real = resolvedInside(root, host, (flags & O_EXCL) == 0);
    if (!real) {
        errno = EXDEV;
        return -1;
    }
    return openBeneath(b.root.get(), relativeTo(root, *real), flags, mode);
}

// A directory of the drive (its root included), opened for reading beneath the root.
DosResult<HostFd> directoryBeneath(const std::string& root, const std::string& host) {
    constexpr int flags = O_RDONLY | O_DIRECTORY;
    if (host == root) {
        HostFd dir(::open(root.c_str(), flags | O_CLOEXEC));
        if (!dir) return errno == ENOENT ? DosError::DriveNotReady : lookupError(errno, false);
        return dir;
    }
    auto b = beneath(root, host);
    if (!b) return b.error;
    HostFd dir(openInside(b.value, root, host, flags, 0));
    if (!dir)
        return errno == EXDEV || errno == ELOOP ? DosError::PathNotFound
                                                : lookupError(errno, false);
    return dir;
}

// The directory holding `host`, opened beneath the root, and the entry's name in it.
DosResult<HostFd> parentBeneath(const std::string& root, const std::string& host,
                                std::string& name) {
    auto b = beneath(root, host);
    if (!b) return b.error;
    HostFd parent(openParentBeneath(b.value.root.get(), b.value.relative, name));
    if (!parent && errno == EXDEV) {
        auto real = resolvedInside(root, host, false);
        if (real)
            parent = HostFd(openParentBeneath(b.value.root.get(), relativeTo(root, *real), name));
        else
            errno = EXDEV;
    }
    if (!parent)
        return errno == EXDEV || errno == ELOOP ? DosError::PathNotFound
                                                : lookupError(errno, false);
    return parent;
}

// The process's umask, read without changing it (umask() itself would, for a moment, for
// every thread); 022 where the kernel does not tell.
mode_t currentUmask() {
    static const mode_t mask = [] {
        mode_t m = 022;
        if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    m = static_cast<mode_t>(value & 0777);
                    break;
                }
            }
            std::fclose(f);
        }
        return m;
    }();
    return mask;
}

// chmod of the file a descriptor opened beneath the root holds: an O_PATH descriptor through
// its /proc name (the kernel gives fchmod none on it), else one opened for reading.
int chmodBeneath(const Beneath& b, const std::string& root, const std::string& host, mode_t mode) {
    HostFd fd(openInside(b, root, host, O_PATH, 0));
    if (!fd) return -1;
    if (!openedInside(fd.get(), root)) {
        errno = EXDEV;
        return -1;
    }
    std::string proc = "/proc/self/fd/" + std::to_string(fd.get());
    if (::chmod(proc.c_str(), mode) == 0) return 0;
    if (errno != ENOENT) return -1;
    HostFd readable(openInside(b, root, host, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0));
    if (!readable) return -1;
    return ::fchmod(readable.get(), mode);
}

}  // namespace pc::host_drive_parts
