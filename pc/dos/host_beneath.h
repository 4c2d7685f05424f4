#pragma once
// Opening host paths strictly beneath a drive's directory: the kernel resolves each request
// afresh from the drive's own directory and refuses any step (a "..", an absolute symbolic
// link, a link swapped in a moment ago) that would leave it. Where the kernel lacks that,
// a walk that follows no symbolic link at all does the same, more strictly.

#include <sys/types.h>

#include <string>

namespace pc {

// fd or -1 with errno; `relative` is below the directory rootFd ("SUB/FILE.TXT").
int openBeneath(int rootFd, const std::string& relative, int flags, mode_t mode = 0);

// The directory that holds the last component, opened beneath the root (O_PATH is not
// enough for unlinkat and friends, so it is opened for reading), and that component's name.
int openParentBeneath(int rootFd, const std::string& relative, std::string& lastName);

// An owned descriptor.
class HostFd {
  public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    ~HostFd();
    HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
    HostFd& operator=(HostFd&& other) noexcept;
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace pc
