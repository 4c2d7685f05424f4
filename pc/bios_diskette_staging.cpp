#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "pc/bios_diskette.h"
#include "pc/fat12/diskette_image.h"

// The stand-in lies beside the image, a hidden file of the same directory, so that putting it
// in place is one rename on one file system.
namespace pc {
namespace {

namespace st = diskette_status;

std::uint8_t statusOf(int err) {
    return err == ENOSPC || err == EDQUOT || err == EIO ? st::ControllerFailure
                                                        : st::WriteProtected;
}

// Writes `bytes` of `filler` from the start of the file: 0 or the errno of the failure.
int fillWith(int fd, std::uint64_t bytes, std::uint8_t filler) {
    std::vector<std::byte> chunk(std::min<std::uint64_t>(bytes, std::uint64_t{256} << 10),
                                 std::byte{filler});
    for (std::uint64_t at = 0; at < bytes;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - at));
        const ssize_t put = ::pwrite(fd, chunk.data(), n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        at += static_cast<std::uint64_t>(put);
    }
    return 0;
}

}  // namespace

DisketteBios::Staging ImageDisketteBios::beginStaging(int drive, std::uint64_t bytes,
                                                      std::uint8_t& status) {
    status = st::Ok;
    Unit* u = unit(drive);
    if (!u || !u->config || u->stagedFor) return Staging::NotPossible;
    const auto image = u->config->image;
    struct stat info {};
    if (::stat(image.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Staging::NotPossible;
    if (diskette_image::inspect(image).presence != diskette_image::Presence::Writable)
        return Staging::NotPossible;
    std::string pattern =
        (image.parent_path() / ("." + image.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        status = statusOf(errno);
        return Staging::Failed;
    }
    // Every track of the stand-in is formatted, so the old diskette's bytes need not be
    // copied; the room is taken at once all the same, by writing the filler a format leaves
    // (reserving it unwritten instead makes the flush at the end convert every extent).
    const std::uint8_t filler = table_.bytes[DisketteParameterTable::FormatFiller];
    int err = fillWith(fd, bytes, filler);
    if (!err && ::fchmod(fd, info.st_mode & 07777) != 0) err = errno;
    ::close(fd);
    if (err) {
        ::unlink(pattern.c_str());
        status = statusOf(err);
        return Staging::Failed;
    }
    u->stagedFor = image;
    u->standInFiller = filler;
    u->standInWritten.assign((bytes + 511) / 512, false);
    u->config->image = pattern;
    u->heldState.reset();
    return Staging::Staged;
}

std::uint8_t ImageDisketteBios::syncMedia(int drive) {
    Unit* u = unit(drive);
    if (!u || !u->config) return st::Ok;
    int err = u->held.sync(u->config->image);
    if (err < 0) return st::Ok;  // no diskette: nothing was written
    return err ? st::ControllerFailure : st::Ok;
}

std::uint8_t ImageDisketteBios::endStaging(int drive, bool keep) {
    Unit* u = unit(drive);
    if (!u || !u->config || !u->stagedFor) return st::Ok;
    const auto standIn = u->config->image;
    u->config->image = *u->stagedFor;
    u->stagedFor.reset();
    u->standInFiller.reset();
    u->standInWritten.clear();
    u->heldState.reset();
    u->media.reset();
    u->requested.reset();
    if (!keep) {
        u->held.release();
        ::unlink(standIn.c_str());
        return st::Ok;
    }
    int err = u->held.sync(standIn);
    u->held.release();
    if (!err && ::rename(standIn.c_str(), u->config->image.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(standIn.c_str());
        return st::ControllerFailure;
    }
    // The directory is not synced as well: the stand-in reached the disk whole before the
    // rename, so a power cut can only bring back the old diskette whole, never a torn one,
    // and syncing the directory too would add a second wait for the disk as long as the first.
    return st::Ok;
}

}  // namespace pc
