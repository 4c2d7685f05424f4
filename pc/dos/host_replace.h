#pragma once
// The host side of replacing a file whole: the new contents go to a temporary file in the
// target's directory, which is flushed to the disk, given the old file's permissions and
// owner, renamed over the target, and the directory flushed in turn. A kill or a power cut at
// any instant leaves the old file or the new one; a discarded replacement leaves no trace.
// A new file is written unnamed where the file system allows (O_TMPFILE) and takes its name
// when whole, so a kill leaves nothing at all and the directory changes once.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pc/dos/drive.h"

namespace pc {

struct HostOwnership {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Removes the temporaries of replacements in the directory that their writers abandoned (a
// killed process, a power cut): those no writer holds locked and that were last written
// before `before`. Gives how many went.
std::size_t removeAbandonedTemporaries(int dirfd, std::chrono::system_clock::time_point before);
std::size_t removeAbandonedTemporaries(const std::filesystem::path& dir,
                                       std::chrono::system_clock::time_point before);

// dirfd is the target's directory (the replacement owns it from now on); `old` is the
// ownership of the file being replaced, none for a new one.
DosResult<std::unique_ptr<ReplacementFile>> makeHostReplacement(int dirfd, std::string target,
                                                                std::optional<HostOwnership> old);

}  // namespace pc
