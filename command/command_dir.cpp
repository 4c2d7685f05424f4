// DIR as DOS 6 lists: the switches /W /P /B /S /L, /A[:attributes] and /O[:order], those
// of the DIRCMD variable first, and the listing with its header, per-directory totals and,
// under /S, the grand total.
#include <algorithm>
#include <cctype>
#include <functional>

#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc::command {

namespace {

constexpr std::size_t WideColumns = 5;
constexpr std::size_t WideWidth = 16;
// DOS paths end at 64 characters, so no real tree is deeper; a host directory that links
// back to itself stops here.
constexpr int MaxDepth = 32;

struct Listed {
    std::string name;
    std::uint8_t attributes;
    std::uint32_t size;
    DosFileTime written;
    bool isDirectory() const { return attributes & attr::Directory; }
};

struct DirOptions {
    bool wide = false, paged = false, bare = false, subdirectories = false, lower = false;
    std::optional<std::string> attributes;  // /A's letters; none: all but hidden and system
    std::string order;                      // /O's letters, each maybe after a '-'
    std::vector<std::string> paths;
};

// Takes a tail's switches into options; the message for a switch DOS would refuse.
std::optional<std::string> readSwitches(std::string_view tail, DirOptions& o) {
    for (auto& word : splitWords(tail)) {
        std::size_t slash = word.find('/');
        if (slash > 0) o.paths.push_back(word.substr(0, slash));
        while (slash != std::string::npos) {
            std::size_t next = word.find('/', slash + 1);
            std::string sw = upperAscii(word.substr(slash + 1, next - slash - 1));
            slash = next;
            bool off = !sw.empty() && sw.front() == '-';
            if (off) sw.erase(0, 1);
            if (sw.empty()) return "Invalid switch - /" + std::string(off ? "-" : "");
            std::string value = sw.substr(1);
            if (!value.empty() && value.front() == ':') value.erase(0, 1);
            auto allowed = [&](std::string_view letters) {
                return std::all_of(value.begin(), value.end(), [&](char c) {
                    return c == '-' || letters.find(c) != std::string_view::npos;
                });
            };
            bool flag = !off;
            switch (sw.front()) {
                case 'W':
                    o.wide = flag;
                    break;
                case 'P':
                    o.paged = flag;
                    break;
                case 'B':
                    o.bare = flag;
                    break;
                case 'S':
                    o.subdirectories = flag;
                    break;
                case 'L':
                    o.lower = flag;
                    break;
                case 'C':  // the compression ratio of compressed drives, which these are not
                    break;
                case 'A':
                    if (!allowed("DHSRA")) return "Parameter value not in allowed range - " + value;
                    o.attributes = off ? std::nullopt : std::optional(value);
                    break;
                case 'O':
                    if (!allowed("NESDG")) return "Parameter value not in allowed range - " + value;
                    o.order = off ? std::string() : value.empty() ? std::string("GN") : value;
                    break;
                default:
                    return "Invalid switch - /" + sw;
            }
        }
    }
    return std::nullopt;
}

std::uint8_t attributeBit(char letter) {
    switch (letter) {
        case 'D':
            return attr::Directory;
        case 'H':
            return attr::Hidden;
        case 'S':
            return attr::System;
        case 'R':
            return attr::ReadOnly;
        default:
            return attr::Archive;
    }
}

bool shown(const Listed& e, const DirOptions& o) {
    if (!o.attributes) return !(e.attributes & (attr::Hidden | attr::System));
    bool negate = false;
    for (char c : *o.attributes) {
        if (c == '-') {
            negate = true;
            continue;
        }
        if (((e.attributes & attributeBit(c)) != 0) == negate) return false;
        negate = false;
    }
    return true;
}

std::pair<std::string_view, std::string_view> nameParts(const std::string& name) {
    if (name == "." || name == "..") return {name, {}};
    std::string_view n(name);
    std::size_t dot = n.find('.');
    if (dot == std::string_view::npos) return {n, {}};
    return {n.substr(0, dot), n.substr(dot + 1)};
}

// Negative, zero or positive as a comes before, with or after b in the order's key.
int compareBy(char key, const Listed& a, const Listed& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    auto [an, ae] = nameParts(a.name);
    auto [bn, be] = nameParts(b.name);
    switch (key) {
        case 'N':
            return an != bn ? cmp(an, bn) : cmp(ae, be);
        case 'E':
            return cmp(ae, be);
        case 'D':
            return cmp(std::pair(a.written.date, a.written.time),
                       std::pair(b.written.date, b.written.time));
        case 'S':
            return cmp(a.size, b.size);
        default:  // G: directories first
            return cmp(!a.isDirectory(), !b.isDirectory());
    }
}

void sortListing(std::vector<Listed>& entries, const std::string& order) {
    if (order.empty()) return;
    std::stable_sort(entries.begin(), entries.end(), [&](const Listed& a, const Listed& b) {
        bool reverse = false;
        for (char c : order) {
            if (c == '-') {
                reverse = true;
                continue;
            }
            int r = compareBy(c, a, b);
            if (r != 0) return reverse ? r > 0 : r < 0;
            reverse = false;
        }
        return false;
    });
}

std::string listingName(const std::string& name) {
    auto [base, ext] = nameParts(name);
    if (name == "." || name == "..") return leftAligned(name, 12);
    return leftAligned(base, 8) + " " + leftAligned(ext, 3);
}

std::string rtrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string totalLine(std::size_t files, std::uint64_t bytes) {
    return rightAligned(std::to_string(files), 9) + " file(s)" +
           rightAligned(groupedNumber(bytes), 15) + " bytes";
}

}  // namespace

CommandInterpreter::Step CommandInterpreter::dirCommand(const std::string& tail) {
    DirOptions o;
    auto refused = readSwitches(variable("DIRCMD").value_or(""), o);
    o.paths.clear();  // DIRCMD gives switches only
    if (!refused) refused = readSwitches(tail, o);
    if (refused) {
        out(*refused + "\n");
        return Step::Failed;
    }
    std::string pattern = o.paths.empty() ? "*.*" : o.paths.front();
    if (isDirectory(dos_, pattern)) {
        pattern = joinPath(pattern, "*.*");
    } else {
        auto [dir, base] = splitDirectory(pattern);
        if (base.empty()) base = "*";
        if (base.find('.') == std::string::npos) base += ".*";  // "DIR FOO" lists FOO.*
        pattern = dir + base;
    }
    auto [dirPart, basePart] = splitDirectory(pattern);
    auto where = dos_.resolve(dirPart.empty() ? "." : dirPart);
    if (!where) {
        out(where.error == DosError::InvalidDrive ? "Invalid drive specification\n"
                                                  : "Path not found\n");
        return Step::Failed;
    }
    const int drive = where.value.drive;
    const std::string top = where.value.text();

    // A pause after each screenful, when the listing goes to the screen.
    const bool paged = o.paged && !streams_.capture;
    const int rows = settings_.screenRows ? settings_.screenRows() : 25;
    const int pageLines = std::max(2, rows - 2);
    int lines = 0;
    std::string continuing = top;
    auto line = [&](const std::string& text) {
        out(text + "\n");
        if (paged && ++lines >= pageLines) {
            out("Press any key to continue . . .\n");
            (void)inputKey();
            out("\n(continuing " + continuing + ")\n");
            lines = 2;
        }
    };

    if (!o.bare) {
        line("");
        volumeHeader(drive);
        ++lines;
    }
    std::size_t totalFiles = 0, directoriesListed = 0;
    std::uint64_t totalBytes = 0;
    DosError failure = DosError::None;
    // One directory's matches, then (with /S) each subdirectory's in turn.
    std::function<void(const std::string&, int)> list = [&](const std::string& dir, int depth) {
        const std::string& text = dir;
        std::vector<Listed> entries;
        DiskTransferArea dta;
        const std::uint8_t all = attr::Directory | attr::Hidden | attr::System;
        DosError e = dos_.findFirst(joinPath(dir, basePart), all, dta);
        if (isDeviceError(e)) {
            failure = e;
            return;
        }
        for (; e == DosError::None; e = dos_.findNext(dta)) {
            Listed entry{dta.name(), dta.attributes(), dta.size(), dta.written()};
            if (o.bare && (entry.name == "." || entry.name == "..")) continue;
            if (shown(entry, o)) entries.push_back(std::move(entry));
        }
        sortListing(entries, o.order);
        if (!entries.empty()) {
            continuing = text;
            if (!o.bare) {
                if (directoriesListed > 0) line("");
                line(" Directory of " + text);
                line("");
            }
            ++directoriesListed;
            std::uint64_t bytes = 0;
            std::string row;
            std::size_t column = 0;
            for (const auto& entry : entries) {
                std::string name = o.lower ? lowered(entry.name) : entry.name;
                if (!entry.isDirectory()) bytes += entry.size;
                if (o.bare) {
                    line(o.subdirectories ? joinPath(text, name) : name);
                } else if (o.wide) {
                    row += leftAligned(entry.isDirectory() ? "[" + name + "]" : name, WideWidth);
                    if (++column == WideColumns) {
                        line(rtrimmed(std::exchange(row, {})));
                        column = 0;
                    }
                } else {
                    std::string size = entry.isDirectory()
                                           ? " <DIR>        "
                                           : rightAligned(groupedNumber(entry.size), 14);
                    line(listingName(name) + size + " " + dirDate(entry.written) + "  " +
                         dirTime(entry.written));
                }
            }
            if (!row.empty()) line(rtrimmed(row));
            if (!o.bare) line(totalLine(entries.size(), bytes));
            totalFiles += entries.size();
            totalBytes += bytes;
        }
        if (!o.subdirectories || depth >= MaxDepth) return;
        std::vector<std::string> subdirectories;
        for (e = dos_.findFirst(joinPath(dir, "*.*"), all, dta); e == DosError::None;
             e = dos_.findNext(dta)) {
            Listed entry{dta.name(), dta.attributes(), dta.size(), dta.written()};
            // Hidden directories (a host's dot-directories) are entered only when /A shows
            // hidden entries at all.
            bool hidden = entry.attributes & (attr::Hidden | attr::System);
            if (entry.isDirectory() && entry.name != "." && entry.name != ".." &&
                (o.attributes || !hidden))
                subdirectories.push_back(entry.name);
        }
        if (!o.order.empty()) std::sort(subdirectories.begin(), subdirectories.end());
        for (const auto& sub : subdirectories)
            if (failure == DosError::None) list(joinPath(text, sub), depth + 1);
    };
    list(top, 0);
    if (failure != DosError::None) {
        out(deviceErrorText(failure, drive, false));
        return Step::Failed;
    }
    if (directoriesListed == 0) {
        if (!o.bare) {
            line(" Directory of " + top);
            line("");
        }
        line("File not found");
        return Step::Next;
    }
    if (o.bare) return Step::Next;
    if (o.subdirectories) {
        line("");
        line("Total files listed:");
        line(totalLine(totalFiles, totalBytes));
    }
    std::uint64_t free = 0;
    if (auto info = dos_.diskFree(drive + 1))
        free = std::uint64_t{info.value.sectorsPerCluster} * info.value.bytesPerSector *
               info.value.availableClusters;
    line(rightAligned(groupedNumber(free), 32) + " bytes free");
    return Step::Next;
}

}  // namespace pc::command
