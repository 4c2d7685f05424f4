#pragma once
// What the host drive's files share: the lookups, checks and opens of host paths beneath the
// drive's directory, and how the host's facts about an entry read in DOS. Not for use
// outside pc/dos/host_drive*.cpp.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos_types.h"
#include "pc/dos/host_beneath.h"
#include "pc/dos/host_drive.h"

namespace pc {

namespace host_drive_parts {

struct Info {
    std::uint32_t mode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    bool immutable = false;
};

// What tells one state of a directory's names from another: the directory itself and the
// times, size and link count that every change of its entries moves.
struct DirStamp {
    std::uint64_t dev = 0, ino = 0, size = 0, links = 0;
    std::int64_t changedSec = 0, changedNsec = 0, modifiedSec = 0, modifiedNsec = 0;
    bool operator==(const DirStamp&) const = default;
};

bool stampOf(int fd, DirStamp& out);
bool stampOfPath(const std::string& dir, DirStamp& out);

// The names kept for the last few directories listed, shared by every host drive of the
// process (see host_drive_kept.cpp). A listing is kept as read, with the stamp read before
// it; `firm` when the directory had settled then, so that a later change cannot share its
// stamp, and the listing may be given again as a listing.
void keepListing(const std::string& hostDir, const DirStamp& stamp, bool firm,
                 std::shared_ptr<const std::vector<HostEntry>> entries);
// The kept listing of a directory that still stands at `stamp`, where it is firm.
std::shared_ptr<const std::vector<HostEntry>> keptListing(const std::string& hostDir,
                                                          const DirStamp& stamp);
// The host name of a short name by the names kept for a directory that still stands at
// `stamp`: nullopt when nothing is kept for it, an empty string when no entry has the name.
std::optional<std::string> keptHostName(const std::string& hostDir, const DirStamp& stamp,
                                        const std::string& shortName);
// The drive's own change to a directory whose names stood at `before`: the kept names follow
// it to the directory's stamp now, `added` (a name DOS gave, so its own short name) among
// them. A change that the names cannot follow, or that met another's, drops them.
// `swept`: the change may also have removed temporaries of replacements that were abandoned.
void keepOwnChange(const std::string& hostDir, const DirStamp& before, const std::string& added,
                   bool swept = false);
std::string parentOf(const std::string& host);

// The drive's directory, open, and a path below it relative to it.
struct Beneath {
    HostFd root;
    std::string relative;
};

std::string join(const std::string& dir, const std::string& name);
std::optional<std::string> realPath(const std::string& path);
bool within(const std::string& real, const std::string& root);
bool linkStaysInside(const std::string& link, const std::string& root);
bool openedInside(int fd, const std::string& root);
bool statAt(int dirfd, const char* path, Info& out);
bool inGroup(std::uint32_t gid);
bool refusesWriting(const Info& info);
bool parentRefusesEntries(const std::string& host);
bool isSystem(std::uint32_t mode);
DosDirEntry toEntry(std::string shortName, const std::string& hostName, const Info& info,
                    bool readOnlyMedia);
DosError lookupError(int err, bool last);
DosResult<Beneath> beneath(const std::string& root, const std::string& host);
std::optional<std::string> resolvedInside(const std::string& root, const std::string& host,
                                          bool whole);
std::string relativeTo(const std::string& root, const std::string& real);
int openInside(const Beneath& b, const std::string& root, const std::string& host, int flags,
               mode_t mode);
DosResult<HostFd> directoryBeneath(const std::string& root, const std::string& host);
DosResult<HostFd> parentBeneath(const std::string& root, const std::string& host,
                                std::string& name);
mode_t currentUmask();
int chmodBeneath(const Beneath& b, const std::string& root, const std::string& host, mode_t mode);

}  // namespace host_drive_parts

struct HostDrive::Located {
    std::string root;  // the drive's directory, resolved
    std::string host;
    bool exists = false;
    host_drive_parts::Info info;
    std::string name;  // the host name of the last component
    // The stamp the names of the last component's directory were looked up at, where they
    // were (the last component was not its own host name).
    std::optional<host_drive_parts::DirStamp> parentStamp;
};

struct HostDrive::Listing {
    Located at;
    HostFd dir;  // opened beneath the root
};

}  // namespace pc
