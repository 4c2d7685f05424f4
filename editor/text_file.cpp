#include "editor/text_file.h"

#include <span>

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
    ~OpenFile() { dos_.close(handle_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    std::uint16_t handle() const { return handle_; }

  private:
    pc::Dos& dos_;
    std::uint16_t handle_;
};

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
    // DOS would not overwrite a read-only file either.
    if (replacing && (old.value & pc::attr::ReadOnly) != 0) return DosError::AccessDenied;

    // The new contents go beside the file and take its place only once complete, so a full
    // disk or a pulled diskette leaves the old file as it was.
    auto replacement = dos.createReplacement(path);
    if (!replacement) return replacement.error;
    for (std::string_view part : {text, std::string_view("\r\n")}) {
        auto bytes = std::as_bytes(std::span(part.data(), part.size()));
        auto put = dos.write(replacement.value, bytes);
        if (!put || put.value < bytes.size()) {
            dos.close(replacement.value);
            return put ? DosError::DiskFull : put.error;
        }
    }
    return dos.commitReplacement(replacement.value);
}

}  // namespace editor
