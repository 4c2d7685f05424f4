#include "calendar/date_notes.h"

#include <array>
#include <span>
#include <utility>

namespace calendar {

namespace {

using pc::DosError;

constexpr char CtrlZ = 26;
constexpr std::string_view LineEnd = "\r\n";

// Device errors fail the request at once instead of asking the user, for as long as a
// routine here runs; the handler that was in force before comes back on every way out.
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

// The whole file as text: reading stops at a Ctrl-Z.
pc::DosResult<std::string> readText(pc::Dos& dos, std::string_view name) {
    auto handle = dos.open(name, pc::OpenMode::Read);
    if (!handle) return handle.error;
    std::string text;
    std::array<std::byte, 512> buffer{};
    DosError failure = DosError::None;
    for (;;) {
        auto got = dos.read(handle.value, buffer);
        if (!got) {
            failure = got.error;
            break;
        }
        if (got.value == 0) break;
        text.append(reinterpret_cast<const char*>(buffer.data()), got.value);
    }
    dos.close(handle.value);
    if (failure != DosError::None) return failure;
    if (auto end = text.find(CtrlZ); end != std::string::npos) text.resize(end);
    return text;
}

// Lines end in CR LF; a bare CR or LF, as other editors may leave, ends a line too.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, LineEnd) == 0 ? 2 : 1);
    }
    return lines;
}

// Creates the file with exactly this content. A short write is a full disk; whatever stops the
// writing, the half-written file is removed.
DosError writeWhole(pc::Dos& dos, std::string_view name, std::string_view content) {
    auto handle = dos.create(name, 0);
    if (!handle) return handle.error;
    auto bytes = std::as_bytes(std::span(content.data(), content.size()));
    DosError failure = DosError::None;
    auto put = dos.write(handle.value, bytes);
    if (!put)
        failure = put.error;
    else if (put.value < bytes.size())
        failure = DosError::DiskFull;
    DosError closed = dos.close(handle.value);
    if (failure == DosError::None) failure = closed;
    if (failure != DosError::None) dos.deleteFile(name);
    return failure;
}

// Puts a complete new list in place of the old one. Until DATES.DAT is deleted a failure
// leaves the old list as it was; after that, DATES.NEW holds the whole new list and the next
// read takes it up.
DosError replaceDatesList(pc::Dos& dos, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += LineEnd;
    }
    if (DosError e = writeWhole(dos, NewDatesListName, content); e != DosError::None) return e;
    DosError removed = dos.deleteFile(DatesListName);
    if (removed != DosError::None && removed != DosError::FileNotFound) {
        dos.deleteFile(NewDatesListName);
        return removed;
    }
    return dos.rename(NewDatesListName, DatesListName);
}

DatesList readListFile(pc::Dos& dos) {
    auto text = readText(dos, DatesListName);
    if (text.error == DosError::FileNotFound) {
        // A replacement that stopped before its rename left the whole list in DATES.NEW.
        DosError renamed = dos.rename(NewDatesListName, DatesListName);
        if (renamed == DosError::FileNotFound) return {};
        text = readText(dos, renamed == DosError::None ? DatesListName : NewDatesListName);
        if (text.error == DosError::FileNotFound) return {};
    }
    if (!text) return {{}, text.error};
    return {splitLines(text.value), DosError::None};
}

}  // namespace

DatesList readDatesList(pc::Dos& dos) {
    FailDeviceErrors quiet(dos);
    return readListFile(dos);
}

DosError addToDatesList(pc::Dos& dos, std::string_view line) {
    FailDeviceErrors quiet(dos);
    DatesList list = readListFile(dos);
    if (list.error != DosError::None) return list.error;
    list.lines.emplace_back(line);
    return replaceDatesList(dos, list.lines);
}

DosError removeFromDatesList(pc::Dos& dos, std::string_view line) {
    FailDeviceErrors quiet(dos);
    DatesList list = readListFile(dos);
    if (list.error != DosError::None) return list.error;
    std::erase(list.lines, line);
    return replaceDatesList(dos, list.lines);
}

NoteText readNote(pc::Dos& dos, std::string_view name) {
    FailDeviceErrors quiet(dos);
    auto text = readText(dos, name);
    if (text.error == DosError::FileNotFound) return {};
    if (!text) return {{}, text.error};
    std::string& whole = text.value;
    if (auto end = whole.find_first_of("\r\n"); end != std::string::npos) whole.resize(end);
    return {std::move(whole), DosError::None};
}

DosError writeNote(pc::Dos& dos, std::string_view name, std::string_view text) {
    FailDeviceErrors quiet(dos);
    std::string content(text);
    content += LineEnd;
    return writeWhole(dos, name, content);
}

DosError deleteNote(pc::Dos& dos, std::string_view name) {
    FailDeviceErrors quiet(dos);
    DosError e = dos.deleteFile(name);
    return e == DosError::FileNotFound ? DosError::None : e;
}

}  // namespace calendar
