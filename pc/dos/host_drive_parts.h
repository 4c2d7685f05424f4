#pragma once
// What the host drive's files share: the lookups, checks and opens of host paths beneath the
// drive's directory, and how the host's facts about an entry read in DOS. Not for use
// outside pc/dos/host_drive*.cpp.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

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
};

}  // namespace pc
