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

// Creates the file with exactly this content (an existing file is cut to nothing and rewritten).
// A short write is a full disk; whatever stops the writing, a half-written file is removed
// when asked to.
DosError writeWhole(pc::Dos& dos, std::string_view name, std::string_view content,
                    bool removeOnFailure) {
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
    if (failure != DosError::None && removeOnFailure) dos.deleteFile(name);
    return failure;
}

std::string listText(const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += LineEnd;
    }
    return content;
}

// Rewrites DATES.DAT from the whole list in DATES.NEW, then lets DATES.NEW go.
DosError settleNewList(pc::Dos& dos, std::string_view content) {
    if (DosError e = writeWhole(dos, DatesListName, content, false); e != DosError::None) return e;
    return dos.deleteFile(NewDatesListName);
}

DosError replaceDatesList(pc::Dos& dos, const std::vector<std::string>& lines) {
    // A DATES.NEW that cannot be settled is the only whole list there is: it must not be
    // replaced by a rename that may fail.
    if (auto pending = readText(dos, NewDatesListName)) {
        if (DosError e = settleNewList(dos, pending.value); e != DosError::None) return e;
    }
    std::string content = listText(lines);
    dos.deleteFile(PartDatesListName);
    if (DosError e = writeWhole(dos, PartDatesListName, content, true); e != DosError::None)
        return e;
    if (DosError renamed = dos.rename(PartDatesListName, NewDatesListName);
        renamed != DosError::None) {
        dos.deleteFile(PartDatesListName);
        return renamed;
    }
    // From here the change holds: every read takes DATES.NEW up until it is settled.
    settleNewList(dos, content);
    return DosError::None;
}

DatesList readListFile(pc::Dos& dos) {
    // A rewrite that stopped after its first step left the whole new list in DATES.NEW.
    auto pending = readText(dos, NewDatesListName);
    if (pending) {
        settleNewList(dos, pending.value);
        return {splitLines(pending.value), DosError::None};
    }
    auto text = readText(dos, DatesListName);
    if (text.error == DosError::FileNotFound) return {};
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
    return writeWhole(dos, name, content, true);
}

DosError deleteNote(pc::Dos& dos, std::string_view name) {
    FailDeviceErrors quiet(dos);
    DosError e = dos.deleteFile(name);
    return e == DosError::FileNotFound ? DosError::None : e;
}

}  // namespace calendar
