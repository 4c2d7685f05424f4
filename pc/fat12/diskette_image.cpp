#include "pc/fat12/diskette_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace pc::diskette_image {
namespace {

namespace st = diskette_status;

// Closes the image again when the access is done.
class ImageFile {
  public:
    ImageFile(const std::filesystem::path& path, int flags) : fd_(::open(path.c_str(), flags)) {
        if (fd_ < 0) error_ = errno;
    }
    ~ImageFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

std::uint8_t statusOfOpenError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
            return st::Timeout;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return st::WriteProtected;
        default:
            return st::ControllerFailure;
    }
}

std::uint16_t le16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) |
                                      std::to_integer<unsigned>(b[at + 1]) << 8);
}

ImageState stateOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return {};
    ImageState state;
    state.size = static_cast<std::uint64_t>(info.st_size);
    // A file without any write permission counts as protected even for the superuser; other
    // files the user may not write show it when they are opened for writing.
    state.presence = (info.st_mode & 0222) != 0 ? Presence::Writable : Presence::WriteProtected;
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          state.size, static_cast<std::uint64_t>(info.st_mtim.tv_sec),
          static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
          static_cast<std::uint64_t>(info.st_ctim.tv_sec),
          static_cast<std::uint64_t>(info.st_ctim.tv_nsec)}) {
        h = (h ^ part) * 1099511628211ULL;
    }
    state.identity = h;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.changed =
        std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec);
    return state;
}

std::uint8_t preadAll(int fd, std::uint64_t offset, std::span<std::byte> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        auto n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return st::CrcError;
        if (n == 0) return st::SectorNotFound;
        done += static_cast<std::size_t>(n);
    }
    return st::Ok;
}

std::uint8_t pwriteAll(int fd, std::uint64_t offset, std::span<const std::byte> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        auto n =
            ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return st::ControllerFailure;
        done += static_cast<std::size_t>(n);
    }
    return st::Ok;
}

}  // namespace

ImageState inspect(const std::filesystem::path& image) {
    struct stat info {};
    if (::stat(image.c_str(), &info) != 0) return {};
    return stateOf(info);
}

std::uint8_t readAt(const std::filesystem::path& image, std::uint64_t offset,
                    std::span<std::byte> out) {
    ImageFile file(image, O_RDONLY | O_CLOEXEC);
    if (!file.ok())
        return file.error() == EACCES ? st::ControllerFailure : statusOfOpenError(file.error());
    return preadAll(file.fd(), offset, out);
}

std::uint8_t writeAt(const std::filesystem::path& image, const ImageState& known,
                     std::uint64_t offset, std::span<const std::byte> data, ImageState& after) {
    if (known.presence == Presence::Absent) return st::Timeout;
    if (known.presence == Presence::WriteProtected) return st::WriteProtected;
    if (offset + data.size() > known.size) return st::SectorNotFound;
    ImageFile file(image, O_WRONLY | O_CLOEXEC);
    if (!file.ok()) return statusOfOpenError(file.error());
    if (auto status = pwriteAll(file.fd(), offset, data); status != st::Ok) return status;
    struct stat info {};
    after = ::fstat(file.fd(), &info) == 0 ? stateOf(info) : ImageState{};
    return st::Ok;
}

HeldImage::~HeldImage() {
    release();
}

void HeldImage::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    dropKept();
}

void HeldImage::dropKept() {
    keptFor_ = 0;
    keptSize_ = 0;
    kept_.reset();
    known_.clear();
}

bool HeldImage::readKept(int fd, const ImageState& state, std::uint64_t offset,
                         std::span<std::byte> out, std::uint8_t& status) {
    constexpr std::uint64_t Sector = 512;
    if (state.identity != keptFor_ || state.size != keptSize_) {
        dropKept();
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto age = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) -
                         state.changed;
        if (state.identity == 0 || age <= settle_ || state.size % Sector != 0 ||
            state.size > (std::uint64_t{8} << 20))
            return false;
        kept_ = std::make_unique_for_overwrite<std::byte[]>(state.size);
        known_.assign(state.size / Sector, false);
        keptFor_ = state.identity;
        keptSize_ = state.size;
    }
    if (offset % Sector != 0 || out.size() % Sector != 0 || offset + out.size() > keptSize_)
        return false;
    // Runs of sectors not read yet are read in one request each.
    const std::uint64_t first = offset / Sector, end = first + out.size() / Sector;
    for (std::uint64_t s = first; s < end;) {
        if (known_[s]) {
            ++s;
            continue;
        }
        std::uint64_t run = s;
        while (run < end && !known_[run]) ++run;
        auto into = std::span(kept_.get() + s * Sector, (run - s) * Sector);
        if (status = preadAll(fd, s * Sector, into); status != st::Ok) return true;
        std::fill(known_.begin() + static_cast<std::ptrdiff_t>(s),
                  known_.begin() + static_cast<std::ptrdiff_t>(run), true);
        s = run;
    }
    std::copy_n(kept_.get() + offset, out.size(), out.data());
    status = st::Ok;
    return true;
}

int HeldImage::descriptor(const std::filesystem::path& image, const ImageState& state, bool writing,
                          std::uint8_t& status) {
    if (fd_ >= 0 && path_ == image && device_ == state.device && inode_ == state.inode &&
        (writable_ || !writing))
        return fd_;
    release();
    // A writable diskette is opened for writing even to read it, so that one descriptor
    // lasts a whole format or copy.
    bool forWriting = writing || state.presence == Presence::Writable;
    int fd = ::open(image.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 && forWriting && !writing) {
        forWriting = false;
        fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        status = !writing && errno == EACCES ? st::ControllerFailure : statusOfOpenError(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_ino) != state.inode ||
        static_cast<std::uint64_t>(info.st_dev) != state.device) {
        // Swapped between the look and the open: the request sees a changed diskette.
        ::close(fd);
        status = st::MediaChanged;
        return -1;
    }
    fd_ = fd;
    path_ = image;
    device_ = state.device;
    inode_ = state.inode;
    writable_ = forWriting;
    return fd_;
}

std::uint8_t HeldImage::readAt(const std::filesystem::path& image, const ImageState& state,
                               std::uint64_t offset, std::span<std::byte> out) {
    if (state.presence == Presence::Absent) return st::Timeout;
    std::uint8_t status = st::Ok;
    int fd = descriptor(image, state, false, status);
    if (fd < 0) return status;
    if (readKept(fd, state, offset, out, status)) return status;
    return preadAll(fd, offset, out);
}

std::uint8_t HeldImage::writeAt(const std::filesystem::path& image, const ImageState& known,
                                std::uint64_t offset, std::span<const std::byte> data,
                                ImageState* after) {
    if (known.presence == Presence::Absent) return st::Timeout;
    if (known.presence == Presence::WriteProtected) return st::WriteProtected;
    if (offset + data.size() > known.size) return st::SectorNotFound;
    std::uint8_t status = st::Ok;
    int fd = descriptor(image, known, true, status);
    if (fd < 0) return status;
    dropKept();
    if (status = pwriteAll(fd, offset, data); status != st::Ok) return status;
    if (after) *after = heldState();
    return st::Ok;
}

int HeldImage::sync(const std::filesystem::path& image) {
    if (fd_ >= 0 && path_ == image) {
        struct stat info {};
        // Still the file at that path: its own descriptor does.
        if (::stat(image.c_str(), &info) == 0 &&
            static_cast<std::uint64_t>(info.st_ino) == inode_ &&
            static_cast<std::uint64_t>(info.st_dev) == device_)
            return ::fsync(fd_) == 0 ? 0 : errno;
    }
    ImageFile file(image, O_RDONLY | O_CLOEXEC);
    if (!file.ok()) return -1;
    return ::fsync(file.fd()) == 0 ? 0 : errno;
}

ImageState HeldImage::heldState() const {
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? stateOf(info) : ImageState{};
}

std::uint8_t resizeTo(const std::filesystem::path& image, ImageState& state, std::uint64_t size,
                      bool grow, bool shrink) {
    if (state.presence == Presence::Absent) return st::Timeout;
    if (state.presence == Presence::WriteProtected) return st::WriteProtected;
    if (state.size == size || (state.size < size && !grow) || (state.size > size && !shrink))
        return st::Ok;
    if (::truncate(image.c_str(), static_cast<off_t>(size)) != 0) return statusOfOpenError(errno);
    state = inspect(image);
    return st::Ok;
}

std::vector<DisketteGeometry> acceptedGeometries(DisketteDriveType type) {
    constexpr DisketteGeometry k360{40, 2, 9}, m12{80, 2, 15}, k720{80, 2, 9}, m144{80, 2, 18},
        m288{80, 2, 36};
    switch (type) {
        case DisketteDriveType::K360:
            return {k360};
        case DisketteDriveType::M1_2:
            return {m12, k360};
        case DisketteDriveType::K720:
            return {k720};
        case DisketteDriveType::M1_44:
            return {m144, k720};
        case DisketteDriveType::M2_88:
            return {m288, m144, k720};
        case DisketteDriveType::None:
            break;
    }
    return {};
}

bool accepts(DisketteDriveType type, DisketteGeometry g) {
    for (const auto& a : acceptedGeometries(type))
        if (a == g) return true;
    return false;
}

std::optional<DisketteGeometry> geometryFromBootSector(DisketteDriveType type,
                                                       std::span<const std::byte> sector) {
    if (sector.size() < 512) return std::nullopt;
    auto total = le16(sector, 19);
    auto spt = le16(sector, 24);
    auto heads = le16(sector, 26);
    if (le16(sector, 11) != 512 || spt == 0 || heads == 0 || spt > 63 || heads > 2)
        return std::nullopt;
    if (total % (spt * heads) != 0 || total / (spt * heads) > 255) return std::nullopt;
    DisketteGeometry g{static_cast<std::uint8_t>(total / (spt * heads)),
                       static_cast<std::uint8_t>(heads), static_cast<std::uint8_t>(spt)};
    if (!accepts(type, g)) return std::nullopt;
    return g;
}

std::optional<DisketteGeometry> geometryFromSize(DisketteDriveType type, std::uint64_t size) {
    for (const auto& g : acceptedGeometries(type))
        if (std::uint64_t{g.totalSectors()} * 512 == size) return g;
    return std::nullopt;
}

}  // namespace pc::diskette_image

namespace pc {

DisketteGeometry nativeGeometry(DisketteDriveType type) {
    auto all = diskette_image::acceptedGeometries(type);
    return all.empty() ? DisketteGeometry{} : all.front();
}

}  // namespace pc
