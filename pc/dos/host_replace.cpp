#include "pc/dos/host_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/dos/host_errors.h"
#include "pc/dos/host_file.h"

namespace pc {

namespace {

std::atomic<unsigned> counter{0};

// A name of this process's own for a temporary: ".zelnew-PID-N.tmp".
std::string ownTemporaryName() {
    return ".zelnew-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
           ".tmp";
}

// Gives an unnamed file (O_TMPFILE) a name in the directory, failing with EEXIST where the
// name is taken. The file's own descriptor names it where the kernel lets its opener do so;
// elsewhere its entry in /proc does.
bool linkUnnamed(int fd, int dirfd, const char* name) {
    if (::linkat(fd, "", dirfd, name, AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dirfd, name, AT_SYMLINK_FOLLOW) == 0;
}

class HostReplacement final : public ForwardingReplacement {
  public:
    // `temporary` empty: the file is unnamed until the commit (a new file written through
    // O_TMPFILE), so a kill at any instant leaves no trace of it.
    HostReplacement(int dirfd, int fd, std::string temporary, std::string target,
                    std::optional<HostOwnership> old)
        : ForwardingReplacement(makeHostFile(fd)),
          dirfd_(dirfd),
          syncFd_(::dup(fd)),
          unnamed_(temporary.empty()),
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

    void skipFlushForNewFile() override { flush_ = old_.has_value(); }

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
        if (flush_ && ::fsync(syncFd_) != 0) return syncError(errno);
        if (unnamed_) {
            if (DosError e = nameUnnamed(); e != DosError::None) return e;
        } else {
            if (DosError e = file_->close(); e != DosError::None) return e;
        }
        if (!temporary_.empty()) {
            if (::renameat(dirfd_, temporary_.c_str(), dirfd_, target_.c_str()) != 0)
                return dosErrorFromErrno(errno, HostOp::Write);
            temporary_.clear();  // it is the target now
        }
        // The rename is done; a directory that cannot be flushed (some file systems refuse)
        // still holds the new file.
        if (flush_) (void)::fsync(dirfd_);
        return DosError::None;
    }

    // The unnamed file takes the target's name: one entry added, nothing renamed. Where
    // another program made a file of that name meanwhile, it is replaced as a create
    // replaces one, through a name of its own that is renamed over it.
    DosError nameUnnamed() {
        if (linkUnnamed(syncFd_, dirfd_, target_.c_str())) return file_->close();
        if (errno != EEXIST) return dosErrorFromErrno(errno, HostOp::Write);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = ownTemporaryName();
            if (linkUnnamed(syncFd_, dirfd_, name.c_str())) {
                temporary_ = std::move(name);
                return file_->close();
            }
            if (errno != EEXIST) return dosErrorFromErrno(errno, HostOp::Write);
        }
        return DosError::CannotMake;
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
    bool unnamed_;
    std::string temporary_;
    std::string target_;
    std::optional<HostOwnership> old_;
    bool flush_ = true;
};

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

// The names this file gives temporaries: ".NAME.zelnew" and ".zelnew-PID-N.tmp".
bool isTemporaryName(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return false;
    return name.ends_with(".zelnew") || (name.starts_with(".zelnew-") && name.ends_with(".tmp"));
}

// Removes one temporary that no writer holds and that is older than `before`. The lock is
// taken on the file found by the name, and the name must still be that file when it goes.
bool removeIfAbandoned(int dirfd, const char* name, std::chrono::system_clock::time_point before) {
    int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held {};
    bool gone = false;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        std::chrono::system_clock::from_time_t(held.st_mtim.tv_sec) < before &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        if (::fstatat(dirfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            gone = ::unlinkat(dirfd, name, 0) == 0;
    }
    ::close(fd);
    return gone;
}

// Whether the directory has not been swept for leftovers lately: many files replaced in one
// large directory (a copy of many files) read it once, not once each.
bool dueForSweep(int dirfd) {
    struct stat st {};
    if (::fstat(dirfd, &st) != 0) return false;
    static std::mutex guard;
    static std::map<std::pair<dev_t, ino_t>, std::chrono::steady_clock::time_point> swept;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(guard);
    auto& last = swept[{st.st_dev, st.st_ino}];
    if (last != std::chrono::steady_clock::time_point{} && now - last < std::chrono::minutes(1))
        return false;
    last = now;
    return true;
}

}  // namespace

std::size_t removeAbandonedTemporaries(int dirfd, std::chrono::system_clock::time_point before) {
    int listing = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        if (isTemporaryName(e->d_name)) found.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::size_t removed = 0;
    for (const auto& name : found) removed += removeIfAbandoned(dirfd, name.c_str(), before);
    return removed;
}

std::size_t removeAbandonedTemporaries(const std::filesystem::path& dir,
                                       std::chrono::system_clock::time_point before) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t removed = removeAbandonedTemporaries(fd, before);
    ::close(fd);
    return removed;
}

DosResult<std::unique_ptr<ReplacementFile>> makeHostReplacement(int dirfd, std::string target,
                                                                std::optional<HostOwnership> old) {
    // A dot-file is hidden from DOS listings while it is written. Until the commit only the
    // user may read it: the old file may be private.
    const mode_t mode = old ? 0600 : 0666;
    // What killed writers left in this directory goes first; a temporary younger than a
    // second may be one that another writer has just made and not yet locked.
    if (dueForSweep(dirfd))
        removeAbandonedTemporaries(dirfd,
                                   std::chrono::system_clock::now() - std::chrono::seconds(1));
    // A new file needs no name until it is whole: nothing else can see it, so it needs no lock
    // either. File systems without unnamed files take the named temporary below.
    if (!old) {
        int fd = ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) {
            return std::unique_ptr<ReplacementFile>(std::make_unique<HostReplacement>(
                dirfd, fd, std::string(), std::move(target), old));
        }
    }
    std::string usual = "." + target + ".zelnew";
    if (int fd = openUsualTemporary(dirfd, usual, mode); fd >= 0) {
        return std::unique_ptr<ReplacementFile>(
            std::make_unique<HostReplacement>(dirfd, fd, std::move(usual), std::move(target), old));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ownTemporaryName();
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
