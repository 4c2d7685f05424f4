#pragma once
// The host side of replacing a file whole: the new contents go to a temporary file in the
// target's directory, which is flushed to the disk, given the old file's permissions and
// owner, renamed over the target, and the directory flushed in turn. A kill or a power cut at
// any instant leaves the old file or the new one; a discarded replacement leaves no trace.

#include <sys/types.h>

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

// dirfd is the target's directory (the replacement owns it from now on); `old` is the
// ownership of the file being replaced, none for a new one.
DosResult<std::unique_ptr<ReplacementFile>> makeHostReplacement(int dirfd, std::string target,
                                                                std::optional<HostOwnership> old);

}  // namespace pc
