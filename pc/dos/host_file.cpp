#include "pc/dos/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "pc/dos/host_errors.h"

namespace pc {

namespace {

// Copies that move at least this much at a time start their bytes for the disk as they go.
constexpr ssize_t WritebackStep = ssize_t{8} << 20;

// Reads until the buffer is full or the file ends, going on after a signal; readSome(rest,
// done) reads into what is left of the buffer, `done` bytes being in already.
template <class ReadSome>
DosResult<std::size_t> readFully(std::span<std::byte> buffer, ReadSome readSome) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = readSome(buffer.subspan(done), done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return dosErrorFromErrno(errno, HostOp::Read);
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

class HostFile final : public DriveFile {
  public:
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    DosResult<std::size_t> read(std::span<std::byte> buffer) override {
        return readFully(buffer, [this](std::span<std::byte> rest, std::size_t) {
            return ::read(fd_, rest.data(), rest.size());
        });
    }

    DosResult<std::size_t> write(std::span<const std::byte> data) override {
        // A write of nothing sets the end of the file at the position, as DOS does.
        if (data.empty()) {
            // The position may lie past the end, in which case ftruncate lengthens the file with
            // zeros instead of cutting it.
            off_t at = ::lseek(fd_, 0, SEEK_CUR);
            if (at < 0 || ::ftruncate(fd_, at) != 0) return dosErrorFromErrno(errno, HostOp::Write);
            return std::size_t{0};
        }
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                // Running out of room is not an error here: the caller gets a short count,
                // possibly 0, and must compare it with what it asked for.
                if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
                // Bytes already written have moved the position, so their count is returned in
                // place of the error.
                if (done > 0) break;
                return dosErrorFromErrno(errno, HostOp::Write);
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    DosResult<std::uint32_t> seek(std::int64_t offset, SeekOrigin origin) override {
        int whence = origin == SeekOrigin::Start     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
        off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
        // A seek to before the start of the file fails in lseek with EINVAL, which reads in DOS as
        // AccessDenied.
        if (at < 0) return dosErrorFromErrno(errno, HostOp::Read);
        // DOS positions are 32 bits wide, so a larger offset cannot be returned.
        if (at > static_cast<off_t>(UINT32_MAX)) return DosError::AccessDenied;
        return static_cast<std::uint32_t>(at);
    }

    DosResult<DosFileTime> writtenTime() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return dosErrorFromErrno(errno, HostOp::Read);
        return dosTimeFromHost(st.st_mtime);
    }

    DosError setWrittenTime(DosFileTime t) override {
        struct timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time as it is; only the modification time is set.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = hostTimeFromDos(t);
        times[1].tv_nsec = 0;
        if (::futimens(fd_, times) != 0) return dosErrorFromErrno(errno, HostOp::Write);
        return DosError::None;
    }

    DosResult<std::size_t> copyTo(DriveFile& to, std::size_t max, bool& full) override {
        auto* out = dynamic_cast<HostFile*>(&to);
        if (!out) return copyInWrites(to, max, full);
        std::size_t done = 0;
        while (done < max) {
            ssize_t n = kernelCopy_
                            ? ::copy_file_range(fd_, nullptr, out->fd_, nullptr, max - done, 0)
                            : bufferedCopy(*out, max - done);
            if (n == 0) break;
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                // The bytes of a large copy start for the disk while it goes on, so that a
                // flush at the end (a replacement's) finds most of them there.
                if (n >= WritebackStep)
                    (void)::sync_file_range(out->fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
                continue;
            }
            if (errno == EINTR) continue;
            if (kernelCopy_ && done == 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                 errno == EBADF)) {
                // File systems or kernels that cannot copy between these two files.
                kernelCopy_ = false;
                continue;
            }
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
                full = true;
                break;
            }
            if (done > 0) break;  // the next call meets the failure again and reports it
            return dosErrorFromErrno(errno, HostOp::Write);
        }
        return done;
    }

    DosError flush() override {
        if (::fsync(fd_) == 0) return DosError::None;
        return errno == ENOSPC || errno == EDQUOT ? DosError::DiskFull
                                                  : dosErrorFromErrno(errno, HostOp::Write);
    }

    DosError close() override {
        int fd = fd_;
        // Cleared before the close, so a second call or the destructor does nothing. EINTR is not
        // retried, because on Linux the descriptor is already released by then.
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
            return dosErrorFromErrno(errno, HostOp::Write);
        }
        return DosError::None;
    }

    int descriptor() const { return fd_; }

  private:
    // One large read and its write, for when the kernel cannot copy: -1 with errno set on a
    // failure before anything was written.
    // Another drive's file (a diskette's) is given the bytes in large writes: each write costs
    // it a look at its table and directory, whatever its length. A short write is a full disk.
    DosResult<std::size_t> copyInWrites(DriveFile& to, std::size_t max, bool& full) {
        constexpr std::size_t Chunk = std::size_t{256} << 10;
        if (buffer_.size() < Chunk) buffer_.resize(Chunk);
        std::size_t done = 0;
        while (done < max) {
            auto room =
                std::as_writable_bytes(std::span(buffer_)).first(std::min(max - done, Chunk));
            auto got = read(room);
            if (!got) return got.error;
            if (got.value == 0) break;
            auto put = to.write(room.first(got.value));
            if (!put) return put.error;
            done += put.value;
            if (put.value < got.value) {
                full = true;
                break;
            }
        }
        return done;
    }

    // One large read and its write, for when the kernel cannot copy: -1 with errno set on a
    // failure before anything was written.
    ssize_t bufferedCopy(HostFile& out, std::size_t max) {
        constexpr std::size_t Chunk = std::size_t{1} << 20;
        // The 1 MiB buffer is allocated on the first fallback and kept for later calls.
        if (buffer_.empty()) buffer_.resize(Chunk);
        auto want = std::min(max, Chunk);
        ssize_t got;
        do got = ::read(fd_, buffer_.data(), want);
        while (got < 0 && errno == EINTR);
        // Passes on 0 at the end of the source, or -1 with read's errno still set.
        if (got <= 0) return got;
        std::size_t put = 0;
        int err = 0;
        while (put < static_cast<std::size_t>(got)) {
            ssize_t n = ::write(out.fd_, buffer_.data() + put, static_cast<std::size_t>(got) - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes nothing without an error is treated as a full disk, which
                // also ends the loop.
                err = n < 0 ? errno : ENOSPC;
                break;
            }
            put += static_cast<std::size_t>(n);
        }
        if (put < static_cast<std::size_t>(got)) {
            // Bytes read but not written go back to the source, so a retry loses none.
            ::lseek(fd_, -static_cast<off_t>(static_cast<std::size_t>(got) - put), SEEK_CUR);
            // lseek may have changed errno, and copyTo decides by it when -1 is returned. With
            // 1000 bytes read and 600 written, the source steps back 400 and 600 is returned; the
            // next call starts at the first unwritten byte.
            errno = err;
            return put > 0 ? static_cast<ssize_t>(put) : -1;
        }
        return got;
    }

    int fd_;
    // Goes false for good once the kernel has refused a copy from this file, so later calls skip
    // the attempt.
    bool kernelCopy_ = true;
    std::vector<std::byte> buffer_;
};

class HostFileReader final : public FileReader {
  public:
    explicit HostFileReader(int fd) : fd_(fd) {}
    ~HostFileReader() override { ::close(fd_); }
    HostFileReader(const HostFileReader&) = delete;
    HostFileReader& operator=(const HostFileReader&) = delete;

    // Asked of the host on each call, so growth or truncation through the DOS handle shows at
    // once.
    DosResult<std::uint64_t> size() const override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return dosErrorFromErrno(errno, HostOp::Read);
        return static_cast<std::uint64_t>(st.st_size);
    }

    DosResult<std::size_t> readAt(std::uint64_t offset,
                                  std::span<std::byte> buffer) const override {
        return readFully(buffer, [this, offset](std::span<std::byte> rest, std::size_t done) {
            return ::pread(fd_, rest.data(), rest.size(), static_cast<off_t>(offset + done));
        });
    }

  private:
    int fd_;
};

}  // namespace

// The returned file takes over the descriptor, and the caller must not close it.
std::unique_ptr<DriveFile> makeHostFile(int fd) {
    return std::make_unique<HostFile>(fd);
}

std::shared_ptr<const FileReader> hostFileReader(DriveFile& file) {
    auto* host = dynamic_cast<HostFile*>(&file);
    if (!host) return nullptr;
    // A descriptor of its own: the handle may be closed, and its position moved, meanwhile.
    int fd = ::fcntl(host->descriptor(), F_DUPFD_CLOEXEC, 0);
    // Also the outcome for a HostFile already closed, whose descriptor is -1.
    if (fd < 0) return nullptr;
    return std::make_shared<HostFileReader>(fd);
}

}  // namespace pc
