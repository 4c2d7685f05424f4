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
#include "pc/dos/host_drive_parts.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/host_file.h"
#include "pc/dos/host_replace.h"

namespace pc {

using namespace host_drive_parts;

namespace {

bool sameUpper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

// The DOS name of one entry of a host directory without naming the whole directory: a name
// that is valid 8.3 once upper-cased is its own, unless a listed spelling of it in another case
// sorts first and claims it. Empty when only the whole directory's names can tell. Finding
// the desktop's own directory at start-up then reads each directory above it once, briefly.
std::optional<std::string> ownShortName(const std::string& hostDir, const std::string& name,
                                        const std::string& root) {
    std::string upper = upperAscii(name);
    if (!isValidShortName(upper) || isDeviceName(upper)) return std::nullopt;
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

HostDrive::HostDrive(std::filesystem::path root) : root_(std::move(root)) {}

// A root whose path holds no link is its own real path, and one look tells that it is still
// there (a lookup below it tells that too, so it may skip the look); any other is resolved at
// every request (a link on the way may have moved). A link put on the way later leads the
// root's path elsewhere, and links inside the drive then count as leading out, which refuses
// more, never less.
DosResult<std::string> HostDrive::realRoot(bool look) const {
    if (!plainRoot_.empty() && !look) return plainRoot_;
    if (!plainRoot_.empty()) {
        struct stat st {};
        if (::stat(plainRoot_.c_str(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? DosError::DriveNotReady
                                                       : dosErrorFromErrno(errno, HostOp::Lookup);
        return S_ISDIR(st.st_mode) ? DosResult<std::string>(plainRoot_) : DosError::DriveNotReady;
    }
    auto real = realPath(root_.string());
    if (real && *real == root_.lexically_normal().string()) plainRoot_ = *real;
    if (!real) {
        return errno == ENOENT || errno == ENOTDIR ? DosError::DriveNotReady
                                                   : dosErrorFromErrno(errno, HostOp::Lookup);
    }
    return *real;
}

DosResult<std::vector<HostEntry>> HostDrive::listHost(const std::string& hostDir) {
    auto root = realRoot();
    if (!root) return root.error;
    auto dir = directoryBeneath(root.value, hostDir);
    if (!dir) return dir.error;
    return listAt(dir.value.get(), hostDir, root.value);
}

// The directory is read through a descriptor opened beneath the drive's directory, so a
// directory swapped for a link a moment ago never lists what lies outside.
DosResult<std::vector<HostEntry>> HostDrive::listAt(int dirfd, const std::string& hostDir,
                                                    const std::string& root) {
    int own = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return lookupError(errno, false);
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        int err = errno;
        ::close(own);
        return lookupError(err, false);
    }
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
            struct stat lst {};
            if (::fstatat(dirfd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(lst.st_mode) && !linkStaysInside(join(hostDir, std::string(name)), root))
                continue;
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

bool HostDrive::settled(const DirStamp& stamp) const {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto age = std::chrono::seconds(now.tv_sec - stamp.changedSec) +
               std::chrono::nanoseconds(now.tv_nsec - stamp.changedNsec);
    return age > settle_;
}

// Reads the open directory afresh and keeps what it read for the next lookup.
DosResult<std::shared_ptr<const std::vector<HostEntry>>> HostDrive::readAndKeep(
    int dirfd, const std::string& hostDir, const std::string& root, DirStamp* at) {
    DirStamp stamp;
    const bool stamped = stampOf(dirfd, stamp);
    const bool firm = stamped && settled(stamp);
    auto entries = listAt(dirfd, hostDir, root);
    if (!entries) return entries.error;
    auto shared = std::make_shared<const std::vector<HostEntry>>(std::move(entries.value));
    if (stamped && !sawLinks_) {
        keepListing(hostDir, stamp, firm, shared);
        if (at) *at = stamp;
    }
    return shared;
}

DosResult<std::shared_ptr<const std::vector<HostEntry>>> HostDrive::keptHost(
    int dirfd, const std::string& hostDir, const std::string& root) {
    DirStamp stamp;
    if (stampOf(dirfd, stamp)) {
        if (auto entries = keptListing(hostDir, stamp)) return entries;
    }
    return readAndKeep(dirfd, hostDir, root);
}

// `at` is the stamp of the kept names the answer came from, none when they were not kept.
DosResult<std::string> HostDrive::hostNameOf(const std::string& root, const std::string& hostDir,
                                             const std::string& shortName,
                                             std::optional<DirStamp>& at) {
    DirStamp stamp;
    if (stampOfPath(hostDir, stamp)) {
        if (auto name = keptHostName(hostDir, stamp, shortName)) {
            at = stamp;
            return *name;
        }
    }
    auto dir = directoryBeneath(root, hostDir);
    if (!dir) return dir.error;
    DirStamp kept;
    auto entries = readAndKeep(dir.value.get(), hostDir, root, &kept);
    if (entries && !sawLinks_) at = kept;
    if (!entries) return entries.error;
    for (const auto& e : *entries.value)
        if (e.shortName == shortName) return e.hostName;
    return std::string();
}

DosResult<HostDrive::Located> HostDrive::locate(const DosPath& path, bool lastMayBeMissing) {
    // A missing root shows in the first lookup below it: the names kept are read from it.
    auto root = realRoot(path.empty());
    if (!root) return root.error;
    Located loc;
    loc.root = root.value;
    loc.host = root.value;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& component = path[i];
        loc.parentStamp.reset();  // the stamp of this component's directory, if it is looked up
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
            auto found = hostNameOf(root.value, loc.host, component, loc.parentStamp);
            if (!found) return found.error;
            if (!found.value.empty()) hostName = std::move(found.value);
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

DosResult<HostDrive::Listing> HostDrive::openListing(const DosPath& dir) {
    auto loc = locate(dir, false);
    if (!loc) return notFoundAsPath(loc.error);
    if (!S_ISDIR(loc.value.info.mode)) return DosError::PathNotFound;
    auto dirfd = directoryBeneath(loc.value.root, loc.value.host);
    if (!dirfd) return dirfd.error;
    return Listing{std::move(loc.value), std::move(dirfd.value)};
}

namespace {

bool onReadOnlyMedia(int fd) {
    struct statvfs vfs {};
    return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

}  // namespace

DosResult<std::vector<DosDirEntry>> HostDrive::readDirectory(const DosPath& dir) {
    auto listing = openListing(dir);
    if (!listing) return listing.error;
    const Located& loc = listing.value.at;
    const int dirfd = listing.value.dir.get();
    auto entries = readAndKeep(dirfd, loc.host, loc.root);
    if (!entries) return entries.error;
    const bool readOnlyMedia = onReadOnlyMedia(dirfd);
    std::vector<DosDirEntry> out;
    out.reserve(entries.value->size() + 2);
    if (!dir.empty()) {
        out.push_back(toEntry(".", "", loc.info, readOnlyMedia));
        out.push_back(toEntry("..", "", loc.info, readOnlyMedia));
    }
    // Looking up each entry is most of a listing's time; a large directory shares the
    // lookups out among a few threads, each filling its own slots.
    const auto& hosts = *entries.value;
    std::vector<std::optional<DosDirEntry>> slots(hosts.size());
    auto lookUp = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Info info;
            if (statAt(dirfd, hosts[i].hostName.c_str(), info)) {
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

// The kind of most entries is in the directory itself; only links, file systems that do not
// say, and the read-only question (the user's permissions) need a lookup of the entry.
DosResult<std::vector<DosDirEntry>> HostDrive::readNames(const DosPath& dir, bool readOnly) {
    auto listing = openListing(dir);
    if (!listing) return listing.error;
    const int dirfd = listing.value.dir.get();
    auto entries = keptHost(dirfd, listing.value.at.host, listing.value.at.root);
    if (!entries) return entries.error;
    const bool readOnlyMedia = readOnly && onReadOnlyMedia(dirfd);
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
            if (!statAt(dirfd, h.hostName.c_str(), info)) continue;  // gone meanwhile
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
            auto dir = directoryBeneath(root.value, current);
            if (!dir) return std::nullopt;
            auto entries = keptHost(dir.value.get(), current, root.value);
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
