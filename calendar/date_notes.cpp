#include "calendar/date_notes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "calendar/dates_scan.h"
#include "calendar/dates_split.h"
#include "pc/dos/dos_guards.h"

namespace calendar {

namespace {

using pc::DosError;

constexpr char CtrlZ = 26;
constexpr std::string_view LineEnd = "\r\n";

std::span<const std::byte> bytesOf(std::string_view s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

// Lines end in CR LF; a bare CR or LF, as other editors may leave, ends a line too. Reading
// stops at a Ctrl-Z. After the last line end only a whole entry counts (a file edited by hand
// may lack its last line end); anything else there is an append that was cut short.
DosError forEachLine(pc::Dos& dos, std::string_view name,
                     const std::function<void(std::string_view)>& line) {
    auto opened = dos.open(name, pc::OpenMode::Read);
    if (!opened) return opened.error;
    pc::ScopedHandle handle(dos, opened.value);
    // Large reads and lines handed out where they lie: a list of many megabytes is read at
    // every load of the calendar.
    std::vector<char> buffer(1 << 18);
    std::string pending;  // a line that runs on into the next read
    // No line of the list is near this long; a longer one is cut, not kept whole.
    const auto hold = [&pending](const char* from, const char* to) {
        pending.append(from, std::min<std::size_t>(
                                 to - from, 4096 - std::min<std::size_t>(pending.size(), 4096)));
    };
    bool afterCr = false;
    for (bool more = true; more;) {
        auto got = dos.read(handle.get(), std::as_writable_bytes(std::span(buffer)));
        if (!got) return got.error;
        if (got.value == 0) break;
        std::string_view chunk(buffer.data(), got.value);
        if (auto z = chunk.find(CtrlZ); z != std::string_view::npos) {
            chunk = chunk.substr(0, z);
            more = false;
        }
        if (afterCr && !chunk.empty() && chunk.front() == '\n') chunk.remove_prefix(1);
        afterCr = false;
        const char* p = chunk.data();
        const char* const end = p + chunk.size();
        while (p < end) {
            // The C library finds the line feed; the CR of a CR LF, or a bare CR that ends a
            // line by itself, lies within the few bytes before it.
            const auto* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = nl ? nl : end;
            const char* e = p;
            while (e < stop && *e != '\r') ++e;
            if (e == end) {
                hold(p, end);
                break;
            }
            if (pending.empty()) {
                line(std::string_view(p, static_cast<std::size_t>(e - p)));
            } else {
                hold(p, e);
                line(pending);
                pending.clear();
            }
            if (*e == '\r') {
                if (e + 1 < end && e[1] == '\n')
                    ++e;
                else if (e + 1 == end)
                    afterCr = true;
            }
            p = e + 1;
        }
    }
    if (isDatesEntry(pending)) line(pending);
    return DosError::None;
}

// A list this large is searched in parts at once, by as many threads as the processor runs
// (up to four), each part at least this large: below it threads cost more than they save.
constexpr std::uint64_t PartMin = std::uint64_t{8} << 20;
constexpr std::size_t PartsMax = 4;

std::size_t partsFor(std::uint64_t size) {
    std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(
        std::min<std::uint64_t>({size / PartMin, std::min(cores, PartsMax)}));
}

// The lines of the list that begin like one of the scanner's patterns.
DosError scanLines(pc::Dos& dos, std::string_view name, DatesScanner& scanner,
                   std::span<const LinePattern> patterns,
                   const std::function<void(std::string_view)>& line) {
    auto opened = dos.open(name, pc::OpenMode::Read);
    if (!opened) return opened.error;
    pc::ScopedHandle handle(dos, opened.value);
    if (auto reader = dos.fileReader(handle.get())) {
        auto size = reader.value->size();
        std::size_t parts = size ? partsFor(size.value) : 0;
        if (parts > 1) {
            auto split = scanInParts(*reader.value, size.value, patterns, line, parts);
            if (split.outcome == SplitScan::Done) return split.error;
        }
    }
    for (;;) {
        auto got = dos.read(handle.get(), scanner.space());
        if (!got) return got.error;
        if (got.value == 0) break;
        if (!scanner.take(got.value)) return DosError::None;
    }
    scanner.finish();
    return DosError::None;
}

// The first line of a file, whole, and whether the file is there.
pc::DosResult<std::string> firstLine(pc::Dos& dos, std::string_view name) {
    auto opened = dos.open(name, pc::OpenMode::Read);
    if (!opened) return opened.error;
    pc::ScopedHandle handle(dos, opened.value);
    std::string text;
    std::array<std::byte, 512> buffer{};
    for (;;) {
        auto got = dos.read(handle.get(), buffer);
        if (!got) return got.error;
        if (got.value == 0) break;
        text.append(reinterpret_cast<const char*>(buffer.data()), got.value);
        if (text.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos) break;
    }
    if (auto end = text.find_first_of(std::string_view("\r\n\x1a", 3)); end != std::string::npos)
        text.resize(end);
    return text;
}

// Puts the lines of `from` other than `skip` in place of DATES.DAT, whole.
DosError copyListInto(pc::Dos& dos, std::string_view from, std::string_view skip, bool skipping) {
    auto created = dos.createReplacement(DatesListName);
    if (!created) return created.error;
    std::uint16_t out = created.value;
    DosError failure = DosError::None;
    std::string block;
    auto put = [&](bool last) {
        if (failure != DosError::None || (block.size() < 4096 && !last)) return;
        auto n = dos.write(out, bytesOf(block));
        if (!n)
            failure = n.error;
        else if (n.value < block.size())
            failure = DosError::DiskFull;
        block.clear();
    };
    DosError read = forEachLine(dos, from, [&](std::string_view line) {
        if (skipping && line == skip) return;
        block.append(line);
        block.append(LineEnd);
        put(false);
    });
    if (read == DosError::FileNotFound) read = DosError::None;
    put(true);
    if (failure == DosError::None) failure = read;
    if (failure != DosError::None) {
        dos.close(out);  // discards the replacement
        return failure;
    }
    return dos.commitReplacement(out);
}

// A DATES.NEW left by an earlier version holds the newest whole list.
DosError takeUpPendingList(pc::Dos& dos) {
    auto there = dos.attributes(NewDatesListName);
    if (there.error == DosError::FileNotFound) return DosError::None;
    if (!there) return there.error;
    if (DosError e = copyListInto(dos, NewDatesListName, {}, false); e != DosError::None) return e;
    return dos.deleteFile(NewDatesListName);
}

// Where the list's last whole line ends: an append cut short left bytes after it.
// Where the text ends: at the first Ctrl-Z, else at the end of the file.
pc::DosResult<std::uint32_t> endOfText(pc::Dos& dos, std::uint16_t h) {
    if (auto at = dos.seek(h, 0, pc::SeekOrigin::Start); !at) return at.error;
    std::array<std::byte, 65536> buffer{};
    std::uint32_t offset = 0;
    for (;;) {
        auto got = dos.read(h, buffer);
        if (!got) return got.error;
        for (std::size_t i = 0; i < got.value; ++i)
            if (buffer[i] == std::byte{CtrlZ}) return offset + static_cast<std::uint32_t>(i);
        offset += static_cast<std::uint32_t>(got.value);
        if (got.value < buffer.size()) return offset;
    }
}

// Where the last whole line before `end` ends.
pc::DosResult<std::uint32_t> endOfLastLine(pc::Dos& dos, std::uint16_t h, std::uint32_t end) {
    std::array<std::byte, 512> buffer{};
    while (end > 0) {
        std::uint32_t from =
            end > buffer.size() ? end - static_cast<std::uint32_t>(buffer.size()) : 0;
        if (auto at = dos.seek(h, from, pc::SeekOrigin::Start); !at) return at.error;
        auto got = dos.read(h, std::span(buffer).first(end - from));
        if (!got) return got.error;
        for (std::size_t i = got.value; i > 0; --i) {
            char c = static_cast<char>(buffer[i - 1]);
            if (c == '\n' || c == '\r') return from + static_cast<std::uint32_t>(i);
        }
        end = from;
    }
    return std::uint32_t{0};
}

// Whether the list's last line is `name`: the line a cut-short save may have added already.
pc::DosResult<bool> listEndsWith(pc::Dos& dos, std::string_view name) {
    auto opened = dos.open(DatesListName, pc::OpenMode::Read);
    if (opened.error == DosError::FileNotFound) return false;
    if (!opened) return opened.error;
    pc::ScopedHandle handle(dos, opened.value);
    auto size = endOfText(dos, handle.get());
    if (!size) return size.error;
    auto end = endOfLastLine(dos, handle.get(), size.value);
    if (!end) return end.error;
    // A whole entry after the last line end counts as the last line.
    std::uint32_t stop = size.value - end.value == name.size() ? size.value : end.value;
    std::array<char, 16> tail{};
    std::uint32_t from = stop > tail.size() ? stop - static_cast<std::uint32_t>(tail.size()) : 0;
    if (auto at = dos.seek(handle.get(), from, pc::SeekOrigin::Start); !at) return at.error;
    auto got = dos.read(handle.get(), std::as_writable_bytes(std::span(tail).first(stop - from)));
    if (!got) return got.error;
    std::string_view last(tail.data(), got.value);
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) last.remove_suffix(1);
    return last.ends_with(name) &&
           (last.size() == name.size() || last[last.size() - name.size() - 1] == '\n' ||
            last[last.size() - name.size() - 1] == '\r');
}

constexpr char Saving = '+';
constexpr char Dropping = '-';

DosError openJournal(pc::Dos& dos, char change, std::string_view name) {
    std::string entry = change + std::string(name) + std::string(LineEnd);
    return dos.replaceFile(NotesJournalName, bytesOf(entry));
}

void closeJournal(pc::Dos& dos) {
    (void)dos.deleteFile(NotesJournalName);
}

// Finishes the change a journal names. A change that cannot be finished now keeps its
// journal for the next read.
void finishJournal(pc::Dos& dos) {
    auto entry = firstLine(dos, NotesJournalName);
    if (!entry) return;
    std::string_view text = entry.value;
    std::string_view name = text.empty() ? text : text.substr(1);
    if (text.empty() || !isDatesEntry(name) || (text[0] != Saving && text[0] != Dropping))
        return closeJournal(dos);
    if (text[0] == Saving) {
        // The note's file is whole or absent; a file there wants its line.
        if (dos.attributes(name).error == DosError::FileNotFound) return closeJournal(dos);
        auto named = listEndsWith(dos, name);
        if (!named) return;
        if (!named.value && addToDatesList(dos, name) != DosError::None) return;
        return closeJournal(dos);
    }
    if (removeFromDatesList(dos, name) != DosError::None) return;
    if (dos.deleteFile(name) == DosError::None ||
        dos.attributes(name).error == DosError::FileNotFound)
        closeJournal(dos);
}

}  // namespace

DosError forEachDatesLine(pc::Dos& dos, const std::function<void(std::string_view)>& line) {
    pc::FailDeviceErrors quiet(dos);
    finishJournal(dos);
    // Should the pending list not settle now, it is still the list to show.
    if (takeUpPendingList(dos) != DosError::None &&
        dos.attributes(NewDatesListName).error == DosError::None)
        return forEachLine(dos, NewDatesListName, line);
    DosError e = forEachLine(dos, DatesListName, line);
    return e == DosError::FileNotFound ? DosError::None : e;
}

DosError forEachDatesLineLike(pc::Dos& dos, std::span<const LinePattern> patterns,
                              const std::function<void(std::string_view)>& line) {
    pc::FailDeviceErrors quiet(dos);
    finishJournal(dos);
    DatesScanner scanner(patterns, line);
    if (takeUpPendingList(dos) != DosError::None &&
        dos.attributes(NewDatesListName).error == DosError::None)
        return scanLines(dos, NewDatesListName, scanner, patterns, line);
    DosError e = scanLines(dos, DatesListName, scanner, patterns, line);
    return e == DosError::FileNotFound ? DosError::None : e;
}

DatesList readDatesList(pc::Dos& dos) {
    DatesList list;
    list.error = forEachDatesLine(dos, [&](std::string_view l) { list.lines.emplace_back(l); });
    if (list.error != DosError::None) list.lines.clear();
    return list;
}

DosError addToDatesList(pc::Dos& dos, std::string_view line) {
    pc::FailDeviceErrors quiet(dos);
    if (DosError e = takeUpPendingList(dos); e != DosError::None) return e;
    std::string text(line);
    text += LineEnd;
    auto opened = dos.open(DatesListName, pc::OpenMode::ReadWrite);
    if (opened.error == DosError::FileNotFound)
        return dos.replaceFile(DatesListName, bytesOf(text));
    if (!opened) return opened.error;
    pc::ScopedHandle handle(dos, opened.value);
    // A Ctrl-Z ends the text: the new line goes before it, and what follows it goes.
    auto size = endOfText(dos, handle.get());
    if (!size) return size.error;
    auto fileSize = dos.seek(handle.get(), 0, pc::SeekOrigin::End);
    if (!fileSize) return fileSize.error;
    auto end = endOfLastLine(dos, handle.get(), size.value);
    if (!end) return end.error;
    // A whole entry without its line end stays, and gets one.
    std::uint32_t at = end.value;
    if (size.value - end.value == 12) {
        std::array<std::byte, 12> tail{};
        if (auto s = dos.seek(handle.get(), at, pc::SeekOrigin::Start); !s) return s.error;
        auto got = dos.read(handle.get(), tail);
        if (!got) return got.error;
        if (isDatesEntry(std::string_view(reinterpret_cast<const char*>(tail.data()), got.value))) {
            text.insert(0, LineEnd);
            at = size.value;
        }
    }
    if (auto s = dos.seek(handle.get(), at, pc::SeekOrigin::Start); !s) return s.error;
    auto put = dos.write(handle.get(), bytesOf(text));
    DosError failure = !put                      ? put.error
                       : put.value < text.size() ? DosError::DiskFull
                                                 : DosError::None;
    if (failure != DosError::None) {
        // What did get written is no whole line; cutting it off keeps the file as it was.
        if (dos.seek(handle.get(), at, pc::SeekOrigin::Start)) dos.write(handle.get(), {});
        return failure;
    }
    // Bytes of an earlier cut-short append that reach past the new line go too.
    if (fileSize.value > at + text.size()) dos.write(handle.get(), {});
    return dos.commitFile(handle.get());
}

DosError removeFromDatesList(pc::Dos& dos, std::string_view line) {
    pc::FailDeviceErrors quiet(dos);
    if (DosError e = takeUpPendingList(dos); e != DosError::None) return e;
    if (dos.attributes(DatesListName).error == DosError::FileNotFound) return DosError::None;
    return copyListInto(dos, DatesListName, line, true);
}

NoteText readNote(pc::Dos& dos, std::string_view name) {
    pc::FailDeviceErrors quiet(dos);
    auto text = firstLine(dos, name);
    if (text.error == DosError::FileNotFound) return {};
    if (!text) return {{}, text.error};
    return {std::move(text.value), DosError::None};
}

DosError writeNote(pc::Dos& dos, std::string_view name, std::string_view text) {
    pc::FailDeviceErrors quiet(dos);
    std::string content(text);
    content += LineEnd;
    return dos.replaceFile(name, bytesOf(content));
}

DosError deleteNote(pc::Dos& dos, std::string_view name) {
    pc::FailDeviceErrors quiet(dos);
    DosError e = dos.deleteFile(name);
    return e == DosError::FileNotFound ? DosError::None : e;
}

DosError saveNote(pc::Dos& dos, std::string_view name, std::string_view text) {
    pc::FailDeviceErrors quiet(dos);
    if (DosError e = openJournal(dos, Saving, name); e != DosError::None) return e;
    if (DosError e = writeNote(dos, name, text); e != DosError::None) {
        closeJournal(dos);
        return e;
    }
    if (DosError e = addToDatesList(dos, name); e != DosError::None) {
        // A note file the list does not name would never be shown.
        deleteNote(dos, name);
        closeJournal(dos);
        return e;
    }
    closeJournal(dos);
    return DosError::None;
}

NoteDrop dropNote(pc::Dos& dos, std::string_view name) {
    pc::FailDeviceErrors quiet(dos);
    NoteDrop drop;
    if (DosError e = openJournal(dos, Dropping, name); e != DosError::None) {
        drop.list = e;
        return drop;
    }
    // The list goes first: should it fail, the note and its mark stay as they were.
    drop.list = removeFromDatesList(dos, name);
    if (drop.list == DosError::None) drop.file = deleteNote(dos, name);
    closeJournal(dos);
    return drop;
}

}  // namespace calendar
