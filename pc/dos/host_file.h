#pragma once
// An open host file behind a DOS handle. A write that runs out of room (a full disk or the
// process's file-size limit) returns the bytes it did write, as DOS does; read-only media and
// I/O failures are device errors.

#include <memory>

#include "pc/dos/dos.h"
#include "pc/dos/drive.h"

namespace pc {

std::unique_ptr<DriveFile> makeHostFile(int fd);

// A reader of a host file's bytes on a descriptor of its own; nullptr when `file` is no host
// file or the process is out of descriptors.
std::shared_ptr<const FileReader> hostFileReader(DriveFile& file);

}  // namespace pc
