#include "pc/dos/host_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {

bool kernelLacksOpenat2 = false;

int walkWithoutLinks(int rootFd, const std::string& relative, int flags, mode_t mode) {
    int current = ::dup(rootFd);
    if (current < 0) return -1;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part == "..") {
            ::close(current);
            errno = EXDEV;
            return -1;
        }
        int next =
            slash == std::string::npos
                ? ::openat(current, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                : ::openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        ::close(current);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        if (slash == std::string::npos) return next;
        current = next;
        start = slash + 1;
    }
}

}  // namespace

int openBeneath(int rootFd, const std::string& relative, int flags, mode_t mode) {
    if (relative.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (!kernelLacksOpenat2) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        long fd = ::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
        kernelLacksOpenat2 = true;
    }
    return walkWithoutLinks(rootFd, relative, flags, mode);
}

int openParentBeneath(int rootFd, const std::string& relative, std::string& lastName) {
    std::size_t slash = relative.rfind('/');
    lastName = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (lastName.empty() || lastName == "." || lastName == "..") {
        errno = EINVAL;
        return -1;
    }
    if (slash == std::string::npos) return ::dup(rootFd);
    return openBeneath(rootFd, relative.substr(0, slash), O_RDONLY | O_DIRECTORY);
}

HostFd::~HostFd() {
    if (fd_ >= 0) ::close(fd_);
}

HostFd& HostFd::operator=(HostFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

}  // namespace pc
