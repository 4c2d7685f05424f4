// The names a host drive keeps of the directories it read last, so that looking up one name
// (an alias, or a name spelled in another case on the host) does not read the whole
// directory again.
//
// Names and kinds change only with a directory's change stamp, so kept names are used only
// while the stamp they were read at stands. A listing read while the directory's change time
// is recent is kept for lookups only: a later change within the same tick of the file
// system's clock could share its stamp. The drive's own creates carry the kept names over to
// the stamp the directory has after them, so copying many files into one directory reads
// it once. The last few directories are kept for every host drive of the process alike
// (the directory and file lists of a window, or two panes, read the same directory one
// after the other); a kept listing met no links, so it reads the same from any drive's root.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "pc/dos/dos_names.h"
#include "pc/dos/host_drive_parts.h"

namespace pc::host_drive_parts {

namespace {

struct KeptNames {
    std::string host;
    DirStamp stamp;
    bool firm = false;
    bool temporaries = false;  // the listing held replacements' temporaries (".*.zelnew*")
    // The listing as read; gone once the drive's own changes have moved the names on.
    std::shared_ptr<const std::vector<HostEntry>> entries;
    // Short name to host name, made at the first lookup.
    std::unordered_map<std::string, std::string> byShort;
    bool indexed = false;

    bool holds() const { return entries || indexed; }
    void index() {
        if (indexed) return;
        byShort.reserve(entries->size());
        for (const auto& e : *entries) byShort.emplace(e.shortName, e.hostName);
        indexed = true;
    }
};

struct KeptListings {
    std::mutex m;
    std::array<KeptNames, 4> slots;
    std::size_t next = 0;

    KeptNames* find(const std::string& host, const DirStamp& stamp) {
        for (auto& k : slots)
            if (k.holds() && k.host == host && k.stamp == stamp) return &k;
        return nullptr;
    }
    KeptNames& slotFor(const std::string& host) {
        for (auto& k : slots)
            if (k.host == host) return k;
        KeptNames& k = slots[next];
        next = (next + 1) % slots.size();
        return k;
    }
};

KeptListings& kept() {
    static KeptListings listings;
    return listings;
}

DirStamp toStamp(const struct stat& st) {
    DirStamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.links = st.st_nlink;
    s.changedSec = st.st_ctim.tv_sec;
    s.changedNsec = st.st_ctim.tv_nsec;
    s.modifiedSec = st.st_mtim.tv_sec;
    s.modifiedNsec = st.st_mtim.tv_nsec;
    return s;
}

}  // namespace

bool stampOf(int fd, DirStamp& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    out = toStamp(st);
    return true;
}

bool stampOfPath(const std::string& dir, DirStamp& out) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return false;
    out = toStamp(st);
    return true;
}

std::string parentOf(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

void keepListing(const std::string& hostDir, const DirStamp& stamp, bool firm,
                 std::shared_ptr<const std::vector<HostEntry>> entries) {
    KeptListings& k = kept();
    std::lock_guard lock(k.m);
    KeptNames& slot = k.slotFor(hostDir);
    slot = KeptNames{};
    slot.host = hostDir;
    slot.stamp = stamp;
    slot.firm = firm;
    slot.temporaries = std::any_of(entries->begin(), entries->end(), [](const HostEntry& e) {
        return e.hostName.front() == '.' && e.hostName.find(".zelnew") != std::string::npos;
    });
    slot.entries = std::move(entries);
}

std::shared_ptr<const std::vector<HostEntry>> keptListing(const std::string& hostDir,
                                                          const DirStamp& stamp) {
    KeptListings& k = kept();
    std::lock_guard lock(k.m);
    KeptNames* slot = k.find(hostDir, stamp);
    return slot && slot->firm ? slot->entries : nullptr;
}

std::optional<std::string> keptHostName(const std::string& hostDir, const DirStamp& stamp,
                                        const std::string& shortName) {
    KeptListings& k = kept();
    std::lock_guard lock(k.m);
    KeptNames* slot = k.find(hostDir, stamp);
    if (!slot) return std::nullopt;
    slot->index();
    auto it = slot->byShort.find(shortName);
    return it == slot->byShort.end() ? std::string() : it->second;
}

void keepOwnChange(const std::string& hostDir, const DirStamp& before, const std::string& added,
                   bool swept) {
    // `added` empty: the change left the same names (a file replaced by its new contents).
    DirStamp now;
    const bool stamped = stampOfPath(hostDir, now);
    KeptListings& k = kept();
    std::lock_guard lock(k.m);
    KeptNames* slot = k.find(hostDir, before);
    if (!slot) return;
    // A name DOS gave that is valid and no entry's short name claims itself and moves no
    // alias (aliases go to names that no valid name claims); anything else, and a change
    // whose outcome cannot be read, leaves the names to be read again.
    const bool ownName =
        isValidShortName(added) && upperAscii(added) == added && !isDeviceName(added);
    // A temporary swept away frees its alias, and the aliases after it move.
    if (!stamped || (!added.empty() && !ownName) || (swept && slot->temporaries)) {
        *slot = KeptNames{};
        return;
    }
    if (!added.empty()) {
        slot->index();
        if (!slot->byShort.emplace(added, added).second) {
            *slot = KeptNames{};
            return;
        }
        slot->entries.reset();
    }
    slot->firm = false;
    slot->stamp = now;
}

}  // namespace pc::host_drive_parts
