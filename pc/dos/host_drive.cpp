#include "pc/dos/host_drive.h"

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

namespace pc {

namespace {

struct Info {
    std::uint32_t mode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    bool immutable = false;
};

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

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The drive's directory, open, and a path below it relative to it.
struct Beneath {
    HostFd root;
    std::string relative;
};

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

}  // namespace

namespace {

bool sameUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (x != y) return false;
    }
    return true;
}

// The DOS name of one entry of a host directory without naming the whole directory: a name
// that is valid 8.3 once upper-cased is its own, unless a listed spelling of it in another case
// sorts first and claims it. Empty when only the whole directory's names can tell. Finding
// the desktop's own directory at start-up then reads each directory above it once, briefly.
std::optional<std::string> ownShortName(const std::string& hostDir, const std::string& name,
                                        const std::string& root) {
    std::string upper = upperAscii(name);
    if (!isValidShortName(upper)) return std::nullopt;
    // Claims nothing: missing, or a link that leads out and so is not listed.
    auto claimsNothing = [&](std::string_view other, bool mayBeLink) {
        if (!mayBeLink) return false;
        std::string full = join(hostDir, std::string(other));
        struct stat lst {};
        if (::lstat(full.c_str(), &lst) != 0) return true;
        return S_ISLNK(lst.st_mode) && !linkStaysInside(full, root);
    };
    // A short name has few spellings in other cases; looking each up beats reading a large
    // directory (a file system that ignores case finds the name itself, and the whole listing
    // decides then).
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i]))) letters.push_back(i);
    if (letters.size() <= 5) {
        for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
            std::string other = name;
            for (std::size_t b = 0; b < letters.size(); ++b) {
                char& ch = other[letters[b]];
                ch = static_cast<char>((mask >> b) & 1
                                           ? std::toupper(static_cast<unsigned char>(ch))
                                           : std::tolower(static_cast<unsigned char>(ch)));
            }
            if (other < name && !claimsNothing(other, true)) return std::nullopt;
        }
        return upper;
    }
    DIR* dir = ::opendir(hostDir.c_str());
    if (!dir) return std::nullopt;
    bool claimed = false;
    while (struct dirent* e = ::readdir(dir)) {
        std::string_view other = e->d_name;
        if (!(other < name) || !sameUpper(other, name)) continue;
        if (claimsNothing(other, e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)) continue;
        claimed = true;
        break;
    }
    ::closedir(dir);
    if (claimed) return std::nullopt;
    return upper;
}

}  // namespace

struct HostDrive::Located {
    std::string root;  // the drive's directory, resolved
    std::string host;
    bool exists = false;
    Info info;
    std::string name;  // the host name of the last component
};

HostDrive::HostDrive(std::filesystem::path root) : root_(std::move(root)) {}

DosResult<std::string> HostDrive::realRoot() const {
    auto real = realPath(root_.string());
    if (!real) {
        return errno == ENOENT || errno == ENOTDIR ? DosError::DriveNotReady
                                                   : dosErrorFromErrno(errno, HostOp::Lookup);
    }
    return *real;
}

DosResult<std::vector<HostEntry>> HostDrive::listHost(const std::string& hostDir) {
    auto root = realRoot();
    if (!root) return root.error;
    DIR* dir = ::opendir(hostDir.c_str());
    if (!dir) return lookupError(errno, false);
    // The names go into one buffer and are sorted as offsets into it: a large directory
    // then costs no allocation per name, and the sort moves small records, not strings.
    struct Found {
        std::uint64_t head;  // the first eight bytes, big-endian: most comparisons end there
        std::uint32_t at;
        std::uint32_t length;
        unsigned char type;
    };
    std::string text;
    std::vector<Found> found;
    sawLinks_ = false;
    std::size_t read = 0;
    while (struct dirent* e = ::readdir(dir)) {
        if (++read % ListingStep == 0) reportListing(read);
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            sawLinks_ = true;
            std::string full = join(hostDir, std::string(name));
            struct stat lst {};
            if (::lstat(full.c_str(), &lst) != 0) continue;
            if (S_ISLNK(lst.st_mode) && !linkStaysInside(full, root.value)) continue;
            type = DT_UNKNOWN;  // what a link leads to is for a lookup to say
        }
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i)
            head = (head << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
        found.push_back(Found{head, static_cast<std::uint32_t>(text.size()),
                              static_cast<std::uint32_t>(name.size()), type});
        text += name;
    }
    ::closedir(dir);
    auto view = [&](const Found& f) { return std::string_view(text).substr(f.at, f.length); };
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        return a.head != b.head ? a.head < b.head : view(a) < view(b);
    });
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& f : found) names.emplace_back(view(f));
    auto shortNames = assignShortNames(names);
    std::vector<HostEntry> out;
    out.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        out.push_back(HostEntry{std::move(names[i]), std::move(shortNames[i]), found[i].type});
    }
    return out;
}

DosResult<HostDrive::Located> HostDrive::locate(const DosPath& path, bool lastMayBeMissing) {
    auto root = realRoot();
    if (!root) return root.error;
    Located loc;
    loc.root = root.value;
    loc.host = root.value;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& component = path[i];
        bool last = i + 1 == path.size();
        std::optional<std::string> hostName;
        // A host name that is already the DOS name claims it before any other, so a direct
        // look saves listing the whole directory.
        std::string exact = join(loc.host, component);
        struct stat lst {};
        if (::lstat(exact.c_str(), &lst) == 0) {
            if (!S_ISLNK(lst.st_mode) || linkStaysInside(exact, root.value)) hostName = component;
        } else if (errno != ENOENT) {
            return lookupError(errno, last);
        }
        if (!hostName) {
            auto entries = keptHost(loc.host);
            if (!entries) return entries.error;
            for (const auto& e : *entries.value) {
                if (e.shortName == component) {
                    hostName = e.hostName;
                    break;
                }
            }
        }
        if (!hostName) {
            if (last && lastMayBeMissing) {
                loc.host = exact;
                loc.name = component;
                loc.exists = false;
                return loc;
            }
            return last ? DosError::FileNotFound : DosError::PathNotFound;
        }
        std::string next = join(loc.host, *hostName);
        Info info;
        if (!statAt(AT_FDCWD, next.c_str(), info)) return lookupError(errno, last);
        if (!last && !S_ISDIR(info.mode)) return DosError::PathNotFound;
        loc.host = std::move(next);
        loc.info = info;
        loc.name = std::move(*hostName);
    }
    if (path.empty() && !statAt(AT_FDCWD, loc.host.c_str(), loc.info)) {
        return DosError::DriveNotReady;
    }
    loc.exists = true;
    return loc;
}

DosResult<std::vector<DosDirEntry>> HostDrive::readDirectory(const DosPath& dir) {
    auto loc = locate(dir, false);
    if (!loc) return loc.error == DosError::FileNotFound ? DosError::PathNotFound : loc.error;
    if (!S_ISDIR(loc.value.info.mode)) return DosError::PathNotFound;
    auto entries = listHost(loc.value.host);
    if (!entries) return entries.error;
    Fd dirfd(::open(loc.value.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirfd.get() < 0) return lookupError(errno, false);
    struct statvfs vfs {};
    bool readOnlyMedia = ::fstatvfs(dirfd.get(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    std::vector<DosDirEntry> out;
    out.reserve(entries.value.size() + 2);
    if (!dir.empty()) {
        out.push_back(toEntry(".", "", loc.value.info, readOnlyMedia));
        out.push_back(toEntry("..", "", loc.value.info, readOnlyMedia));
    }
    // Looking up each entry is most of a listing's time; a large directory shares the
    // lookups out among a few threads, each filling its own slots.
    const auto& hosts = entries.value;
    std::vector<std::optional<DosDirEntry>> slots(hosts.size());
    auto lookUp = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Info info;
            if (statAt(dirfd.get(), hosts[i].hostName.c_str(), info)) {
                slots[i] = toEntry(hosts[i].shortName, hosts[i].hostName, info, readOnlyMedia);
            }
        }
    };
    std::size_t workers = hosts.size() < 2048
                              ? 1
                              : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::size_t chunk = (hosts.size() + workers - 1) / workers;
    {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t w = 1; w < workers; ++w) {
                helpers.emplace_back(lookUp, w * chunk, std::min(hosts.size(), (w + 1) * chunk));
            }
        } catch (const std::system_error&) {
            lookUp(std::min(hosts.size(), (helpers.size() + 1) * chunk), hosts.size());
        }
        lookUp(0, std::min(hosts.size(), chunk));
    }
    for (auto& slot : slots) {
        if (slot) out.push_back(std::move(*slot));  // an entry gone meanwhile is left out
    }
    return out;
}

namespace {

// The kind an entry's directory gives it, as a mode; 0 when it does not say.
std::uint32_t modeOfType(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return S_IFDIR;
        case DT_REG:
            return S_IFREG;
        case DT_FIFO:
            return S_IFIFO;
        case DT_SOCK:
            return S_IFSOCK;
        case DT_CHR:
            return S_IFCHR;
        case DT_BLK:
            return S_IFBLK;
        default:
            return 0;
    }
}

}  // namespace

// Names and kinds change only with the directory's own change time, so a listing is given
// again while that stands. Links are the exception (where one leads can change elsewhere,
// and with it whether it is listed): a listing that met one is never kept; nor one read while the
// directory's change time is too recent to tell a later change within the same tick of the file
// system's clock.
//
// The last few listings (the directory and file lists of a window, or two panes, read the same
// directory one after the other) are kept for every host drive of the process alike, each with
// the change stamps of the directory it was read from: a kept listing met no links, so it
// reads the same from any drive's root. The desktop's own directory is looked up through each
// drive at start-up and then listed through one of them, and that reading is the one kept.
namespace {

struct KeptNames {
    std::string host;
    std::uint64_t stamp[5] = {};
    std::shared_ptr<const std::vector<HostEntry>> entries;
};

struct KeptListings {
    std::mutex m;
    std::array<KeptNames, 4> slots;
    std::size_t next = 0;
};

KeptListings& keptListings() {
    static KeptListings kept;
    return kept;
}

}  // namespace

DosResult<std::shared_ptr<const std::vector<HostEntry>>> HostDrive::keptHost(
    const std::string& hostDir) {
    KeptListings& kept = keptListings();
    Fd dirfd(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat self {};
    bool keepable = dirfd.get() >= 0 && ::fstat(dirfd.get(), &self) == 0;
    std::uint64_t stamp[5] = {static_cast<std::uint64_t>(self.st_dev),
                              static_cast<std::uint64_t>(self.st_ino),
                              static_cast<std::uint64_t>(self.st_ctim.tv_sec),
                              static_cast<std::uint64_t>(self.st_ctim.tv_nsec),
                              static_cast<std::uint64_t>(self.st_mtim.tv_nsec) ^
                                  static_cast<std::uint64_t>(self.st_mtim.tv_sec) << 30};
    if (keepable) {
        std::lock_guard lock(kept.m);
        for (const auto& k : kept.slots)
            if (k.entries && k.host == hostDir && std::equal(stamp, stamp + 5, k.stamp))
                return k.entries;
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto age = std::chrono::seconds(now.tv_sec - self.st_ctim.tv_sec) +
                   std::chrono::nanoseconds(now.tv_nsec - self.st_ctim.tv_nsec);
        keepable = age > settle_;
    }
    auto entries = listHost(hostDir);
    if (!entries) return entries.error;
    auto shared = std::make_shared<const std::vector<HostEntry>>(std::move(entries.value));
    if (keepable && !sawLinks_) {
        std::lock_guard lock(kept.m);
        auto same = std::find_if(kept.slots.begin(), kept.slots.end(),
                                 [&](const auto& k) { return k.host == hostDir; });
        auto& k = same != kept.slots.end() ? *same : kept.slots[kept.next];
        if (same == kept.slots.end()) kept.next = (kept.next + 1) % kept.slots.size();
        k.host = hostDir;
        std::copy(stamp, stamp + 5, k.stamp);
        k.entries = shared;
    }
    return shared;
}

// The kind of most entries is in the directory itself; only links, file systems that do not
// say, and the read-only question (the user's permissions) need a lookup of the entry.
DosResult<std::vector<DosDirEntry>> HostDrive::readNames(const DosPath& dir, bool readOnly) {
    auto loc = locate(dir, false);
    if (!loc) return loc.error == DosError::FileNotFound ? DosError::PathNotFound : loc.error;
    if (!S_ISDIR(loc.value.info.mode)) return DosError::PathNotFound;
    auto entries = keptHost(loc.value.host);
    if (!entries) return entries.error;
    Fd dirfd(::open(loc.value.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirfd.get() < 0) return lookupError(errno, false);
    struct statvfs vfs {};
    bool readOnlyMedia =
        readOnly && ::fstatvfs(dirfd.get(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    std::vector<DosDirEntry> out;
    out.reserve(entries.value->size() + 2);
    if (!dir.empty()) {
        out.push_back(DosDirEntry{".", attr::Directory, 0, {}});
        out.push_back(DosDirEntry{"..", attr::Directory, 0, {}});
    }
    for (const auto& h : *entries.value) {
        DosDirEntry e;
        std::uint32_t mode = modeOfType(h.type);
        Info info;
        if (mode == 0 || (readOnly && !S_ISDIR(mode))) {
            if (!statAt(dirfd.get(), h.hostName.c_str(), info)) continue;  // gone meanwhile
            mode = info.mode;
        }
        if (S_ISDIR(mode)) {
            e.attributes |= attr::Directory;
        } else if (readOnly && (readOnlyMedia || refusesWriting(info))) {
            e.attributes |= attr::ReadOnly;
        }
        if (h.hostName.front() == '.') e.attributes |= attr::Hidden;
        if (isSystem(mode)) e.attributes |= attr::System;
        e.name = h.shortName;
        out.push_back(std::move(e));
    }
    return out;
}

DosResult<DosDirEntry> HostDrive::stat(const DosPath& path) {
    auto loc = locate(path, false);
    if (!loc) return loc.error;
    struct statvfs vfs {};
    bool readOnlyMedia =
        ::statvfs(loc.value.host.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    return toEntry(path.empty() ? "" : path.back(), loc.value.name, loc.value.info, readOnlyMedia);
}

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
    int fd = openInside(b.value, loc.value.root, loc.value.host, flags, 0666);
    if (fd < 0) {
        if (errno == EXDEV || errno == ELOOP) return DosError::PathNotFound;
        return dosErrorFromErrno(errno, HostOp::Write);
    }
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
    if (!loc) return loc.error == DosError::FileNotFound ? DosError::PathNotFound : loc.error;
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
    return makeHostReplacement(parent.value.release(), name, old);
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
    if (!target)
        return target.error == DosError::FileNotFound ? DosError::PathNotFound : target.error;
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
    if (!loc) return loc.error == DosError::FileNotFound ? DosError::PathNotFound : loc.error;
    if (loc.value.exists || parentRefusesEntries(loc.value.host)) return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, loc.value.host, name);
    if (!parent) return parent.error;
    if (::mkdirat(parent.value.get(), name.c_str(), 0777) != 0)
        return dosErrorFromErrno(errno, HostOp::Write);
    return DosError::None;
}

DosError HostDrive::removeDirectory(const DosPath& dir) {
    if (dir.empty()) return DosError::AccessDenied;
    auto loc = locate(dir, false);
    if (!loc) return loc.error == DosError::FileNotFound ? DosError::PathNotFound : loc.error;
    if (!S_ISDIR(loc.value.info.mode)) return DosError::PathNotFound;
    if (parentRefusesEntries(loc.value.host)) return DosError::AccessDenied;
    std::string name;
    auto parent = parentBeneath(loc.value.root, loc.value.host, name);
    if (!parent) return parent.error;
    if (::unlinkat(parent.value.get(), name.c_str(), AT_REMOVEDIR) != 0)
        return dosErrorFromErrno(errno, HostOp::Write);
    return DosError::None;
}

DosResult<DiskFreeInfo> HostDrive::freeSpace() {
    auto root = realRoot();
    if (!root) return root.error;
    struct statvfs vfs {};
    if (::statvfs(root.value.c_str(), &vfs) != 0) return dosErrorFromErrno(errno, HostOp::Read);
    return dosFreeSpace(std::uint64_t{vfs.f_bavail} * vfs.f_frsize,
                        std::uint64_t{vfs.f_blocks} * vfs.f_frsize);
}

std::optional<std::filesystem::path> HostDrive::hostPath(const DosPath& path) {
    auto loc = locate(path, false);
    if (!loc) return std::nullopt;
    return std::filesystem::path(loc.value.host);
}

std::optional<DosPath> HostDrive::dosPathOf(const std::filesystem::path& host) {
    auto root = realRoot();
    auto real = realPath(host.string());
    if (!root || !real || !within(*real, root.value)) return std::nullopt;
    DosPath out;
    std::string current = root.value;
    std::string rest = real->substr(root.value == "/" ? 1 : root.value.size());
    for (const auto& part : std::filesystem::path(rest)) {
        std::string name = part.string();
        if (name.empty() || name == "/") continue;
        auto own = ownShortName(current, name, root.value);
        if (!own) {
            auto entries = keptHost(current);
            if (!entries) return std::nullopt;
            auto it = std::find_if(entries.value->begin(), entries.value->end(),
                                   [&](const HostEntry& e) { return e.hostName == name; });
            if (it == entries.value->end()) return std::nullopt;
            own = it->shortName;
        }
        out.push_back(std::move(*own));
        current = join(current, name);
    }
    return out;
}

DiskFreeInfo dosFreeSpace(std::uint64_t availableBytes, std::uint64_t totalBytes) {
    std::uint64_t perCluster = 512;
    std::uint16_t sectors = 1;
    while (sectors < 64 && availableBytes / perCluster > 65535) {
        sectors = static_cast<std::uint16_t>(sectors * 2);
        perCluster *= 2;
    }
    DiskFreeInfo info;
    info.bytesPerSector = 512;
    info.sectorsPerCluster = sectors;
    info.availableClusters =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(availableBytes / perCluster, 65535));
    info.totalClusters =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(totalBytes / perCluster, 65535));
    return info;
}

}  // namespace pc
