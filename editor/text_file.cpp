#include "editor/text_file.h"

#include <array>
#include <filesystem>
#include <span>
#include <system_error>

namespace editor {

namespace {

using pc::DosError;

constexpr char CtrlZ = 26;

// Device errors fail the request at once instead of asking the user, for as long as a
// routine here runs; the handler that was in force comes back on every way out.
class FailDeviceErrors {
  public:
    explicit FailDeviceErrors(pc::Dos& dos) : dos_(dos), saved_(dos.criticalErrorHandler()) {
        dos_.setCriticalErrorHandler(
            [](const pc::CriticalError&) { return pc::CriticalAnswer::Fail; });
    }
    ~FailDeviceErrors() { dos_.setCriticalErrorHandler(saved_); }
    FailDeviceErrors(const FailDeviceErrors&) = delete;
    FailDeviceErrors& operator=(const FailDeviceErrors&) = delete;

  private:
    pc::Dos& dos_;
    pc::CriticalErrorHandler saved_;
};

// The handle is closed on every way out.
class OpenFile {
  public:
    OpenFile(pc::Dos& dos, std::uint16_t handle) : dos_(dos), handle_(handle) {}
    ~OpenFile() {
        if (handle_) dos_.close(*handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    std::uint16_t handle() const { return *handle_; }
    DosError close() {
        DosError e = dos_.close(*handle_);
        handle_.reset();
        return e;
    }

  private:
    pc::Dos& dos_;
    std::optional<std::uint16_t> handle_;
};

// Where the temporary file goes: the directory part of path, with its backslash.
std::string directoryOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('\\');
    if (slash != std::string_view::npos) return std::string(path.substr(0, slash + 1));
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return {};
}

// A name in that directory that no file holds yet.
std::optional<std::string> freeTemporaryName(pc::Dos& dos, const std::string& directory) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        std::string candidate = directory + "ZELSAVE" + digit + ".$$$";
        auto found = dos.attributes(candidate);
        if (found.error == DosError::FileNotFound) return candidate;
    }
    return std::nullopt;
}

// The complete contents, or the error that stopped them; a short write is a full disk.
DosError writeAll(pc::Dos& dos, const std::string& name, std::uint8_t attributes,
                  std::string_view text) {
    auto created = dos.create(name, attributes);
    if (!created) return created.error;
    OpenFile file(dos, created.value);
    for (std::string_view part : {text, std::string_view("\r\n")}) {
        auto bytes = std::as_bytes(std::span(part.data(), part.size()));
        auto put = dos.write(file.handle(), bytes);
        if (!put) return put.error;
        if (put.value < bytes.size()) return DosError::DiskFull;
    }
    return file.close();
}

std::optional<std::filesystem::path> hostFile(pc::Dos& dos, std::string_view path) {
    auto resolved = dos.resolve(path);
    if (!resolved) return std::nullopt;
    pc::Drive* drive = dos.drive(resolved.value.drive);
    if (!drive) return std::nullopt;
    return drive->hostPath(resolved.value.path);
}

// On a host directory the replacement gets the old file's permission bits, which DOS cannot
// express, so a private file stays private.
void keepHostPermissions(pc::Dos& dos, std::string_view from, const std::string& to) {
    auto old = hostFile(dos, from);
    auto fresh = hostFile(dos, to);
    if (!old || !fresh) return;
    std::error_code ec;
    const auto perms = std::filesystem::status(*old, ec).permissions();
    if (!ec) std::filesystem::permissions(*fresh, perms, ec);
}

}  // namespace

std::string DocumentPath(std::string_view directory, std::string_view fileName) {
    std::string path(directory);
    if (path.size() != 3) path += '\\';
    path += fileName;
    return path;
}

std::optional<std::string> LoadTextFile(pc::Dos& dos, std::string_view path) {
    FailDeviceErrors quiet(dos);
    auto opened = dos.open(path, pc::OpenMode::Read);
    if (!opened) return std::nullopt;
    OpenFile file(dos, opened.value);
    auto length = dos.seek(file.handle(), 0, pc::SeekOrigin::End);
    if (!length || length.value > MaxDocumentBytes) return std::nullopt;
    if (!dos.seek(file.handle(), 0, pc::SeekOrigin::Start)) return std::nullopt;
    std::string text(length.value, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        auto chunk = std::as_writable_bytes(std::span(text.data() + got, text.size() - got));
        auto read = dos.read(file.handle(), chunk);
        if (!read) return std::nullopt;
        if (read.value == 0) break;
        got += read.value;
    }
    // DOS text ends at a Ctrl-Z, so a file holding one runs short of its length.
    if (got < text.size() || text.find(CtrlZ) != std::string::npos) return std::nullopt;
    return text;
}

pc::DosError SaveTextFile(pc::Dos& dos, std::string_view path, std::string_view text) {
    FailDeviceErrors quiet(dos);
    auto old = dos.attributes(path);
    const bool replacing = old.error == DosError::None;
    if (!replacing && old.error != DosError::FileNotFound) return old.error;
    if (replacing && (old.value & (pc::attr::Directory | pc::attr::VolumeLabel)) != 0)
        return DosError::AccessDenied;
    // A read-only file could not be deleted after the write: refuse before writing anything.
    if (replacing && (old.value & pc::attr::ReadOnly) != 0) return DosError::AccessDenied;

    auto temporary = freeTemporaryName(dos, directoryOf(path));
    if (!temporary) return DosError::CannotMake;
    const std::uint8_t kept =
        replacing ? old.value & (pc::attr::Hidden | pc::attr::System | pc::attr::Archive) : 0;
    if (DosError e = writeAll(dos, *temporary, kept, text); e != DosError::None) {
        dos.deleteFile(*temporary);
        return e;
    }
    const std::optional<std::filesystem::path> oldHost =
        replacing ? hostFile(dos, path) : std::nullopt;
    if (replacing) {
        keepHostPermissions(dos, path, *temporary);
        if (DosError e = dos.deleteFile(path); e != DosError::None) {
            dos.deleteFile(*temporary);
            return e;
        }
    }
    // Should this fail, the old file is gone but the new contents are whole in the temporary
    // file, and the window still holds the document.
    if (DosError e = dos.rename(*temporary, path); e != DosError::None) return e;
    // DOS names are upper case; a host file called "notes.txt" keeps its own name.
    if (auto fresh = hostFile(dos, path); oldHost && fresh && *fresh != *oldHost) {
        std::error_code ec;
        std::filesystem::rename(*fresh, *oldHost, ec);
    }
    return DosError::None;
}

}  // namespace editor
