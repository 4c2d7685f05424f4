#include "pc/dos/host_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "pc/dos/host_errors.h"
#include "pc/dos/host_file.h"

namespace pc {

namespace {

class HostReplacement final : public ForwardingReplacement {
  public:
    HostReplacement(int dirfd, int fd, std::string temporary, std::string target,
                    std::optional<HostOwnership> old)
        : ForwardingReplacement(makeHostFile(fd)),
          dirfd_(dirfd),
          syncFd_(::dup(fd)),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          old_(old) {}
    ~HostReplacement() override { discard(); }
    HostReplacement(const HostReplacement&) = delete;
    HostReplacement& operator=(const HostReplacement&) = delete;

    DosError close() override {
        discard();
        return DosError::None;
    }

    DosError commit() override {
        if (dirfd_ < 0) return DosError::InvalidHandle;
        DosError e = swapIn();
        if (e != DosError::None) discard();
        closeAll();
        return e;
    }

  private:
    DosError swapIn() {
        if (syncFd_ < 0) return dosErrorFromErrno(EBADF, HostOp::Write);
        if (old_) {
            // The owner first: a change of owner may clear the set-id bits the mode restores.
            // Only the superuser may give a file away, so a failure there is expected.
            if (::fchown(syncFd_, old_->uid, old_->gid) != 0) {
                (void)::fchown(syncFd_, static_cast<uid_t>(-1), old_->gid);
            }
            if (::fchmod(syncFd_, old_->mode & 07777) != 0)
                return dosErrorFromErrno(errno, HostOp::Write);
        }
        if (::fsync(syncFd_) != 0) return syncError(errno);
        if (DosError e = file_->close(); e != DosError::None) return e;
        if (::renameat(dirfd_, temporary_.c_str(), dirfd_, target_.c_str()) != 0)
            return dosErrorFromErrno(errno, HostOp::Write);
        temporary_.clear();  // it is the target now
        // The rename is done; a directory that cannot be flushed (some file systems refuse)
        // still holds the new file.
        (void)::fsync(dirfd_);
        return DosError::None;
    }

    static DosError syncError(int err) {
        return err == ENOSPC || err == EDQUOT ? DosError::DiskFull
                                              : dosErrorFromErrno(err, HostOp::Write);
    }

    void discard() {
        if (dirfd_ >= 0 && !temporary_.empty()) ::unlinkat(dirfd_, temporary_.c_str(), 0);
        temporary_.clear();
        closeAll();
    }

    void closeAll() {
        if (file_) file_->close();
        if (syncFd_ >= 0) ::close(syncFd_);
        if (dirfd_ >= 0) ::close(dirfd_);
        syncFd_ = -1;
        dirfd_ = -1;
    }

    int dirfd_;
    int syncFd_;
    std::string temporary_;
    std::string target_;
    std::optional<HostOwnership> old_;
};

std::atomic<unsigned> counter{0};

// The usual temporary of a target, ".NAME.zelnew", held locked while it is written. One that
// is found unlocked was left by a writer that was killed, and is taken over; one that is
// locked belongs to a writer at work, and a name of this process's own is used instead.
int openUsualTemporary(int dirfd, const std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd =
            ::openat(dirfd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
            ::close(fd);
            return -1;
        }
        if (errno != EEXIST) return -1;
        int left = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (left < 0) continue;
        const bool abandoned = ::flock(left, LOCK_EX | LOCK_NB) == 0;
        if (abandoned) ::unlinkat(dirfd, name.c_str(), 0);
        ::close(left);
        if (!abandoned) return -1;
    }
    return -1;
}

}  // namespace

DosResult<std::unique_ptr<ReplacementFile>> makeHostReplacement(int dirfd, std::string target,
                                                                std::optional<HostOwnership> old) {
    // A dot-file is hidden from DOS listings while it is written. Until the commit only the
    // user may read it: the old file may be private.
    const mode_t mode = old ? 0600 : 0666;
    std::string usual = "." + target + ".zelnew";
    if (int fd = openUsualTemporary(dirfd, usual, mode); fd >= 0) {
        return std::unique_ptr<ReplacementFile>(
            std::make_unique<HostReplacement>(dirfd, fd, std::move(usual), std::move(target), old));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".zelnew-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1)) + ".tmp";
        int fd =
            ::openat(dirfd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return std::unique_ptr<ReplacementFile>(std::make_unique<HostReplacement>(
                dirfd, fd, std::move(name), std::move(target), old));
        }
        if (errno != EEXIST) {
            DosError e = dosErrorFromErrno(errno, HostOp::Write);
            ::close(dirfd);
            return e;
        }
    }
    ::close(dirfd);
    return DosError::CannotMake;
}

}  // namespace pc
