#include "filemgr/pkunzip.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "filemgr/unzip_target.h"

namespace filemgr {

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// The archive read through a DOS handle, so that it may lie on a diskette image too.
struct DosSource {
    pc::Dos& dos;
    std::uint16_t handle;
    std::array<std::byte, 65536> buffer{};

    static la_ssize_t read(archive* a, void* self, const void** out) {
        auto& s = *static_cast<DosSource*>(self);
        auto n = s.dos.read(s.handle, s.buffer);
        if (!n) {
            archive_set_error(a, EIO, "the archive cannot be read");
            return -1;
        }
        *out = s.buffer.data();
        return static_cast<la_ssize_t>(n.value);
    }
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence) {
        auto& s = *static_cast<DosSource*>(self);
        auto origin = whence == SEEK_SET   ? pc::SeekOrigin::Start
                      : whence == SEEK_CUR ? pc::SeekOrigin::Current
                                           : pc::SeekOrigin::End;
        auto at = s.dos.seek(s.handle, offset, origin);
        return at ? static_cast<la_int64_t>(at.value) : ARCHIVE_FATAL;
    }
    static la_int64_t skip(archive* a, void* self, la_int64_t request) {
        auto& s = *static_cast<DosSource*>(self);
        auto here = s.dos.seek(s.handle, 0, pc::SeekOrigin::Current);
        auto end = s.dos.seek(s.handle, 0, pc::SeekOrigin::End);
        if (!here || !end) return 0;
        la_int64_t step = std::min<la_int64_t>(request, end.value - here.value);
        if (!s.dos.seek(s.handle, static_cast<std::int64_t>(here.value) + step,
                        pc::SeekOrigin::Start)) {
            archive_set_error(a, EIO, "the archive cannot be read");
            return ARCHIVE_FATAL;
        }
        return step;
    }
};

ArchivePtr zipReader() {
    ArchivePtr a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    return a;
}

UnzipExit worse(UnzipExit a, UnzipExit b) {
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

void say(const UnzipConsole& c, const std::string& line) {
    if (c.say) c.say(line);
}

const char* memberName(archive_entry* e) {
    const char* name = archive_entry_pathname(e);
    if (!name) name = archive_entry_pathname_utf8(e);
    return name ? name : "";
}

bool isNameWarning(archive* in) {
    const char* said = archive_error_string(in);
    return said && std::string_view(said).find("convert") != std::string_view::npos;
}

UnzipExit extractAll(archive* in, pc::Dos& dos, std::string_view target,
                     const UnzipConsole& console, std::uint64_t limit) {
    std::string why;
    auto into = OpenUnzipTarget(dos, target, why);
    if (!into) {
        say(console, "PKUNZIP: " + why);
        return UnzipExit::BadTarget;
    }
    UnzipExit result = UnzipExit::Ok;
    bool overwriteAll = false;
    int members = 0;
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(in, &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        ++members;
        std::string name = memberName(e);
        // A header that disagrees with the archive's directory (sizes, CRC) is a damaged
        // member; a name that cannot be shown in this locale is only a name.
        if (r == ARCHIVE_WARN && !isNameWarning(in)) {
            const char* said = archive_error_string(in);
            say(console, "PKUNZIP: " + name + ": " + (said ? said : "damaged") + "; not extracted");
            result = worse(result, UnzipExit::Damaged);
            continue;
        }
        auto parts = SafeMemberPath(name);
        if (!parts) {
            say(console, "  Refused:    " + name + " (it would land outside the target)");
            result = worse(result, UnzipExit::Skipped);
            continue;
        }
        auto type = archive_entry_filetype(e);
        if (archive_entry_hardlink(e) || archive_entry_symlink(e) ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            say(console, "  Refused:    " + name + " (a link or a device, not a file)");
            result = worse(result, UnzipExit::Skipped);
            continue;
        }
        if (parts->empty()) continue;  // the target itself
        std::string shown = into->shown(*parts);
        if (type == AE_IFDIR) {
            say(console, "  Creating:   " + shown);
            if (UnzipExit d = into->directory(*parts, why); d != UnzipExit::Ok) {
                say(console, "PKUNZIP: " + shown + ": " + why);
                result = worse(result, d);
                if (d == UnzipExit::WriteFailed) return result;
            }
            continue;
        }
        if (archive_entry_is_encrypted(e)) {
            say(console, "  Skipped:    " + name + " (encrypted; PKUNZIP cannot decrypt it)");
            result = worse(result, UnzipExit::Skipped);
            continue;
        }
        if (into->fileExists(*parts) && !overwriteAll) {
            char answer = console.ask ? console.ask("Overwrite " + shown + " (y/n/a/q)? ") : 'n';
            if (answer == 'q') {
                say(console, "PKUNZIP: stopped; the rest is not extracted");
                return worse(result, UnzipExit::Skipped);
            }
            if (answer == 'a') overwriteAll = true;
            if (answer != 'y' && answer != 'a') {
                say(console, "  Kept:       " + shown);
                result = worse(result, UnzipExit::Skipped);
                continue;
            }
        }
        say(console, "  Extracting: " + shown);
        UnzipExit f = into->file(*parts, in, e, limit, why);
        if (f != UnzipExit::Ok) {
            say(console, "PKUNZIP: " + shown + ": " + why +
                             (f == UnzipExit::Skipped ? "" : "; not extracted"));
            result = worse(result, f);
            // A full or unwritable disk ends the run; an archive that breaks off ends it at
            // the next member.
            if (f == UnzipExit::WriteFailed) return result;
        }
    }
    if (r != ARCHIVE_EOF) {
        const char* err = archive_error_string(in);
        say(console, std::string("PKUNZIP: the archive is damaged or not a zip archive") +
                         (err ? std::string(": ") + err : std::string()));
        return worse(result, UnzipExit::Damaged);
    }
    if (members == 0) say(console, "PKUNZIP: the archive holds no files");
    return result;
}

}  // namespace

std::optional<std::vector<std::string>> SafeMemberPath(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive, "C:..."
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string_view::npos) return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

std::string ShortMemberName(std::string_view component) {
    auto clean = [](std::string_view s, std::size_t limit) {
        std::string out;
        for (char ch : s) {
            if (out.size() == limit) break;
            auto u = static_cast<unsigned char>(ch);
            if (u == '.' || u == ' ') continue;
            bool forbidden = u < 0x20 || std::string_view("\"*+,/:;<=>?[\\]|").find(ch) !=
                                             std::string_view::npos;
            out += forbidden ? '_' : static_cast<char>(std::toupper(u));
        }
        return out;
    };
    std::size_t dot = component.find_last_of('.');
    bool hasExtension = dot != std::string_view::npos && dot != 0;
    std::string base = clean(hasExtension ? component.substr(0, dot) : component, 8);
    std::string ext = hasExtension ? clean(component.substr(dot + 1), 3) : std::string();
    if (base.empty()) return ext.empty() ? std::string() : "_." + ext;
    return ext.empty() ? base : base + "." + ext;
}

std::uint64_t MemberLimit(const UnzipOptions& options, std::uint64_t archiveSize) {
    if (options.ratio == 0) return 0;
    if (archiveSize > UINT64_MAX / options.ratio) return UINT64_MAX;
    return std::max(options.floor, archiveSize * options.ratio);
}

UnzipExit Pkunzip(pc::Dos& dos, std::string_view archivePath, std::string_view target,
                  const UnzipConsole& console, const UnzipOptions& options) {
    auto handle = archivePath.empty() ? pc::DosResult<std::uint16_t>{pc::DosError::FileNotFound}
                                      : dos.open(archivePath, pc::OpenMode::Read);
    if (!handle) {
        say(console,
            "PKUNZIP: cannot find the archive " +
                (archivePath.empty() ? std::string("(none given)") : std::string(archivePath)));
        return UnzipExit::NoArchive;
    }
    say(console, "PKUNZIP: extracting " + std::string(archivePath));
    auto end = dos.seek(handle.value, 0, pc::SeekOrigin::End);
    (void)dos.seek(handle.value, 0, pc::SeekOrigin::Start);
    const std::uint64_t limit = MemberLimit(options, end ? end.value : 0);
    auto source = std::make_unique<DosSource>(DosSource{dos, handle.value});
    ArchivePtr in = zipReader();
    archive_read_set_read_callback(in.get(), DosSource::read);
    archive_read_set_seek_callback(in.get(), DosSource::seek);
    archive_read_set_skip_callback(in.get(), DosSource::skip);
    archive_read_set_callback_data(in.get(), source.get());
    UnzipExit result;
    if (archive_read_open1(in.get()) != ARCHIVE_OK) {
        say(console, "PKUNZIP: the archive is damaged or not a zip archive");
        result = UnzipExit::Damaged;
    } else {
        result = extractAll(in.get(), dos, target, console, limit);
    }
    in.reset();
    dos.close(handle.value);
    return result;
}

UnzipExit PkunzipBytes(pc::Dos& dos, std::span<const std::byte> bytes, std::string_view target,
                       const UnzipConsole& console, const UnzipOptions& options) {
    ArchivePtr in = zipReader();
    if (archive_read_open_memory(in.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        say(console, "PKUNZIP: the archive is damaged or not a zip archive");
        return UnzipExit::Damaged;
    }
    return extractAll(in.get(), dos, target, console, MemberLimit(options, bytes.size()));
}

}  // namespace filemgr
