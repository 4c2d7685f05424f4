#include "editor/text_file.h"

#include <span>

#include "pc/dos/dos_guards.h"

namespace editor {

namespace {

using pc::DosError;

constexpr char CtrlZ = 26;

}  // namespace

std::string DocumentPath(std::string_view directory, std::string_view fileName) {
    std::string path(directory);
    if (path.size() != 3) path += '\\';
    path += fileName;
    return path;
}

std::optional<std::string> LoadTextFile(pc::Dos& dos, std::string_view path) {
    pc::FailDeviceErrors quiet(dos);
    auto opened = dos.open(path, pc::OpenMode::Read);
    if (!opened) return std::nullopt;
    pc::ScopedHandle file(dos, opened.value);
    auto length = dos.seek(file.get(), 0, pc::SeekOrigin::End);
    if (!length || length.value > MaxDocumentBytes) return std::nullopt;
    if (!dos.seek(file.get(), 0, pc::SeekOrigin::Start)) return std::nullopt;
    std::string text(length.value, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        auto chunk = std::as_writable_bytes(std::span(text.data() + got, text.size() - got));
        auto read = dos.read(file.get(), chunk);
        if (!read) return std::nullopt;
        if (read.value == 0) break;
        got += read.value;
    }
    // DOS text ends at a Ctrl-Z, so a file holding one runs short of its length.
    if (got < text.size() || text.find(CtrlZ) != std::string::npos) return std::nullopt;
    return text;
}

std::string_view LineEndOf(std::string_view text, bool lfEnds) {
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
         lf = text.find('\n', lf + 1)) {
        if (lf > 0 && text[lf - 1] == '\r') return "\r\n";
        if (lfEnds) return "\n";
    }
    return "\r\n";
}

std::string_view SaveTrailer(std::string_view text, std::string_view lineEnd, bool lfEnds) {
    if (text.ends_with("\r\n") || (lfEnds && text.ends_with('\n'))) return {};
    return lineEnd;
}

pc::DosError SaveTextFile(pc::Dos& dos, std::string_view path, std::string_view text,
                          std::string_view trailer) {
    pc::FailDeviceErrors quiet(dos);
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
    for (std::string_view part : {text, trailer}) {
        if (part.empty()) continue;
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
