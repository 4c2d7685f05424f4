#include "filemgr/unzip_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>

namespace filemgr {

namespace {

std::string reason(archive* a, const char* otherwise) {
    const char* said = archive_error_string(a);
    return said ? said : otherwise;
}

std::string joined(const std::vector<std::string>& parts, char separator) {
    std::string s;
    for (const auto& p : parts) {
        if (!s.empty()) s += separator;
        s += p;
    }
    return s;
}

// A host directory: the disk writer works relative to it, refusing absolute names, ".."
// and any symbolic link on the way, so nothing lands outside it even through a link that
// was there before.
class HostTarget final : public UnzipTarget {
  public:
    HostTarget(int directory, std::string dosText) : dosText_(std::move(dosText)) {
        saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok_ = ::fchdir(directory) == 0;
        ::close(directory);
        disk_ = archive_write_disk_new();
        archive_write_disk_set_options(
            disk_, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                       ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    }
    ~HostTarget() override {
        archive_write_free(disk_);
        if (saved_ >= 0) {
            (void)!::fchdir(saved_);
            ::close(saved_);
        }
    }
    HostTarget(const HostTarget&) = delete;
    HostTarget& operator=(const HostTarget&) = delete;
    bool ok() const { return ok_ && disk_; }

    std::string shown(const std::vector<std::string>& parts) const override {
        return dosText_ + joined(parts, '\\');
    }
    bool fileExists(const std::vector<std::string>& parts) override {
        struct stat st {};
        return ::fstatat(AT_FDCWD, joined(parts, '/').c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    UnzipExit directory(const std::vector<std::string>& parts, std::string& why) override {
        return write(parts, nullptr, AE_IFDIR, 0755, 0, 0, why);
    }
    UnzipExit file(const std::vector<std::string>& parts, archive* in, archive_entry* e,
                   std::uint64_t limit, std::string& why) override {
        struct statvfs disk {};
        if (archive_entry_size_is_set(e) && ::statvfs(".", &disk) == 0) {
            auto needed = static_cast<std::uint64_t>(archive_entry_size(e));
            auto room = std::uint64_t{disk.f_bavail} * disk.f_frsize;
            if (needed > room) {
                why = "needs " + std::to_string(needed) + " bytes, the disk has " +
                      std::to_string(room) + " free";
                return UnzipExit::WriteFailed;
            }
        }
        // The member is written under a hidden name beside its own and renamed into place.
        std::vector<std::string> beside = parts;
        beside.back() = beside.back().size() <= 200
                            ? "." + beside.back() + ".zelnew"
                            : ".zelnew-" + std::to_string(::getpid()) + ".tmp";
        const bool existing = fileExists(parts);
        mode_t perm = (archive_entry_perm(e) & 0755) | 0600;
        UnzipExit r = write(beside, in, AE_IFREG, perm, archive_entry_mtime(e), limit, why);
        if (r != UnzipExit::Ok) return r;
        std::string temporary = joined(beside, '/');
        std::string path = joined(parts, '/');
        // The old file gives way only to contents that will survive a power cut.
        if (existing && !flushed(temporary)) {
            why = std::string("cannot be written: ") + std::strerror(errno);
            ::unlink(temporary.c_str());
            return UnzipExit::WriteFailed;
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int err = errno;
            why = std::string("cannot take its place: ") + std::strerror(err);
            ::unlink(temporary.c_str());
            return err == EISDIR || err == ENOTEMPTY || err == EEXIST ? UnzipExit::Skipped
                                                                      : UnzipExit::WriteFailed;
        }
        return UnzipExit::Ok;
    }

  private:
    static bool flushed(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = ::fsync(fd) == 0;
        ::close(fd);
        return ok;
    }

    UnzipExit write(const std::vector<std::string>& parts, archive* in, unsigned type, mode_t perm,
                    std::time_t mtime, std::uint64_t limit, std::string& why) {
        std::string path = joined(parts, '/');
        // A fresh entry of our own: only the name, kind, permissions and time carry over.
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> out(archive_entry_new(),
                                                                     archive_entry_free);
        archive_entry_set_pathname(out.get(), path.c_str());
        archive_entry_set_filetype(out.get(), type);
        archive_entry_set_perm(out.get(), perm);
        if (mtime) archive_entry_set_mtime(out.get(), mtime, 0);
        if (archive_write_header(disk_, out.get()) < ARCHIVE_WARN) {
            why = reason(disk_, "cannot be written");
            return UnzipExit::Skipped;
        }
        UnzipExit result = UnzipExit::Ok;
        if (in) {
            result = ReadMemberData(
                in, limit, why, [&](const void* block, std::size_t size, la_int64_t offset) {
                    // A short write (a full disk) is only a warning to libarchive.
                    if (archive_write_data_block(disk_, block, size, offset) == ARCHIVE_OK)
                        return true;
                    why = reason(disk_, "cannot be written");
                    return false;
                });
        }
        if (archive_write_finish_entry(disk_) < ARCHIVE_WARN && result == UnzipExit::Ok) {
            why = reason(disk_, "cannot be written");
            result = UnzipExit::WriteFailed;
        }
        if (result != UnzipExit::Ok && type == AE_IFREG) ::unlink(path.c_str());
        return result;
    }

    std::string dosText_;
    int saved_ = -1;
    bool ok_ = false;
    archive* disk_ = nullptr;
};

pc::DosFileTime dosTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80) return {static_cast<std::uint16_t>(1 << 5 | 1), 0};  // 1 Jan 1980
    return {static_cast<std::uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday),
            static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2)};
}

// A directory of a drive without host files (a diskette image): everything goes through DOS,
// each component made a valid 8.3 name.
class DosTarget final : public UnzipTarget {
  public:
    DosTarget(pc::Dos& dos, std::string prefix) : dos_(dos), prefix_(std::move(prefix)) {}

    std::string shown(const std::vector<std::string>& parts) const override {
        return prefix_ + joined(shortParts(parts), '\\');
    }
    bool fileExists(const std::vector<std::string>& parts) override {
        return dos_.attributes(shown(parts)).error == pc::DosError::None;
    }
    UnzipExit directory(const std::vector<std::string>& parts, std::string& why) override {
        return makeDirectories(shortParts(parts), why);
    }
    UnzipExit file(const std::vector<std::string>& parts, archive* in, archive_entry* e,
                   std::uint64_t limit, std::string& why) override {
        auto names = shortParts(parts);
        if (UnzipExit r = makeDirectories({names.begin(), names.end() - 1}, why);
            r != UnzipExit::Ok)
            return r;
        std::string path = prefix_ + joined(names, '\\');
        auto size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        auto out = dos_.createWhole(path, [size] { return static_cast<std::uint64_t>(size); });
        if (!out) {
            why = out.error == pc::DosError::DiskFull ? "the disk is full" : "cannot be created";
            return out.error == pc::DosError::AccessDenied ? UnzipExit::Skipped
                                                           : UnzipExit::WriteFailed;
        }
        UnzipExit result = copyData(in, out.value.handle, limit, why);
        if (result == UnzipExit::Ok) {
            (void)dos_.setFileTime(out.value.handle, dosTime(archive_entry_mtime(e)));
            if (dos_.finishWhole(out.value) != pc::DosError::None) {
                why = "the disk cannot be written";
                result = UnzipExit::WriteFailed;
                if (out.value.inPlace) (void)dos_.deleteFile(path);
            }
            return result;
        }
        dos_.close(out.value.handle);  // an unfinished replacement is discarded
        if (out.value.inPlace) (void)dos_.deleteFile(path);
        return result;
    }

  private:
    static std::vector<std::string> shortParts(const std::vector<std::string>& parts) {
        std::vector<std::string> names;
        for (const auto& p : parts) {
            std::string n = ShortMemberName(p);
            names.push_back(n.empty() ? "_" : n);
        }
        return names;
    }
    UnzipExit makeDirectories(const std::vector<std::string>& names, std::string& why) {
        std::string path = prefix_;
        for (std::size_t i = 0; i < names.size(); ++i) {
            path += (i ? "\\" : "") + names[i];
            auto a = dos_.attributes(path);
            if (a && (a.value & 0x10)) continue;
            if (dos_.makeDirectory(path) != pc::DosError::None) {
                why = "the directory " + path + " cannot be made";
                return UnzipExit::WriteFailed;
            }
        }
        return UnzipExit::Ok;
    }
    UnzipExit copyData(archive* in, std::uint16_t handle, std::uint64_t limit, std::string& why) {
        la_int64_t written = 0;
        static const std::byte zeros[4096]{};
        return ReadMemberData(
            in, limit, why, [&](const void* block, std::size_t size, la_int64_t offset) {
                // A hole before the block is written out as zeros.
                while (written < offset) {
                    auto n = static_cast<std::size_t>(std::min<la_int64_t>(offset - written, 4096));
                    if (!put(handle, std::span(zeros, n), why)) return false;
                    written += static_cast<la_int64_t>(n);
                }
                if (!put(handle, std::span(static_cast<const std::byte*>(block), size), why))
                    return false;
                written += static_cast<la_int64_t>(size);
                return true;
            });
    }
    bool put(std::uint16_t handle, std::span<const std::byte> data, std::string& why) {
        auto n = dos_.write(handle, data);
        if (n && n.value == data.size()) return true;
        why = n ? "the disk is full" : "the disk cannot be written";
        return false;
    }

    pc::Dos& dos_;
    std::string prefix_;
};

}  // namespace

UnzipExit ReadMemberData(archive* in, std::uint64_t limit, std::string& why,
                         const std::function<bool(const void*, std::size_t, la_int64_t)>& put) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return UnzipExit::Ok;
        if (r != ARCHIVE_OK) {
            why = reason(in, "damaged data");
            return UnzipExit::Damaged;
        }
        if (limit && static_cast<std::uint64_t>(offset) + size > limit) {
            why = "refused: it expands past " + std::to_string(limit) +
                  " bytes, far more than the archive holds (--ratio sets the limit)";
            return UnzipExit::Skipped;
        }
        if (!put(block, size, offset)) return UnzipExit::WriteFailed;
    }
}

std::unique_ptr<UnzipTarget> OpenUnzipTarget(pc::Dos& dos, std::string_view target,
                                             std::string& why) {
    auto where = dos.resolve(target.empty() ? std::string_view(".") : target);
    if (!where) {
        why = "the target directory " + std::string(target) + " does not exist";
        return nullptr;
    }
    std::string text = where.value.text();
    auto a = dos.attributes(text);
    bool isRoot = where.value.path.empty();
    if (!isRoot && (!a || !(a.value & 0x10))) {
        why = "the target directory " + text + " does not exist";
        return nullptr;
    }
    std::string prefix = text.size() == 3 ? text : text + "\\";
    pc::Drive* drive = dos.drive(where.value.drive);
    auto host = drive ? drive->hostPath(where.value.path) : std::nullopt;
    if (!host) {
        if (isRoot && dos.diskFree(where.value.drive + 1).error != pc::DosError::None) {
            why = "drive " + text + " is not ready";
            return nullptr;
        }
        return std::make_unique<DosTarget>(dos, prefix);
    }
    int fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "the target directory " + text + " cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    auto t = std::make_unique<HostTarget>(fd, prefix);
    if (!t->ok()) {
        why = "the target directory " + text + " cannot be entered";
        return nullptr;
    }
    return t;
}

}  // namespace filemgr
