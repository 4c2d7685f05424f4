// The interpreter's internal commands on files: CD, DIR, TYPE, DEL, REN, MD and RD (COPY has
// a file of its own). Every one goes through DOS.
#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"
#include "pc/dos/dos_path.h"

namespace pc {

namespace {

// DIR /P stops after a screenful of the 50-row text screen, keeping two rows for the notice.
constexpr int ScreenRows = 50;
constexpr int PageLines = ScreenRows - 2;
constexpr std::size_t WideColumns = 5;
constexpr std::size_t WideWidth = 16;

struct Listed {
    std::string name;
    std::uint8_t attributes;
    std::uint32_t size;
    DosFileTime written;
};

// Words and switches of a tail: "/W/P *.TXT" gives the switch letters "WP" and "*.TXT".
void splitSwitches(std::string_view tail, std::vector<std::string>& words, std::string& switches) {
    for (auto& word : splitWords(tail)) {
        std::size_t slash = word.find('/');
        if (slash > 0) words.push_back(word.substr(0, slash));
        while (slash != std::string::npos) {
            std::size_t next = word.find('/', slash + 1);
            std::string sw = upperText(word.substr(slash + 1, next - slash - 1));
            switches += sw.empty() ? std::string() : sw.substr(0, 1);
            slash = next;
        }
    }
}

std::string listingName(const std::string& name) {
    if (name == "." || name == "..") return leftAligned(name, 12);
    std::size_t dot = name.find('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return leftAligned(base, 8) + " " + leftAligned(ext, 3);
}

std::string rtrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

CommandInterpreter::Step CommandInterpreter::changeDirectory(const std::string& tail) {
    if (tail.empty()) {
        out(dos_.currentDirectory(dos_.currentDrive()).value + "\n");
        return Step::Next;
    }
    if (tail.size() == 2 && tail[1] == ':') {
        auto dir = dos_.currentDirectory(std::toupper(static_cast<unsigned char>(tail[0])) - 'A');
        if (!dir) {
            say("Invalid drive specification\n");
            return Step::Failed;
        }
        out(dir.value + "\n");
        return Step::Next;
    }
    DosError e = dos_.changeDirectory(tail);
    if (e == DosError::None) return Step::Next;
    say(e == DosError::InvalidDrive ? "Invalid drive specification\n" : "Invalid directory\n");
    return Step::Failed;
}

void CommandInterpreter::volumeHeader(int drive) {
    std::string letter(1, static_cast<char>('A' + drive));
    DiskTransferArea dta;
    std::string label;
    if (dos_.findFirst(letter + ":\\*.*", attr::VolumeLabel, dta) == DosError::None) {
        for (char c : dta.name())
            if (c != '.') label += c;
    }
    out(label.empty() ? " Volume in drive " + letter + " has no label\n"
                      : " Volume in drive " + letter + " is " + label + "\n");
}

CommandInterpreter::Step CommandInterpreter::dirCommand(const std::string& tail) {
    std::vector<std::string> words;
    std::string switches;
    splitSwitches(tail, words, switches);
    bool wide = switches.find('W') != std::string::npos;
    bool paged = switches.find('P') != std::string::npos && !streams_.capture;
    std::string pattern = words.empty() ? "*.*" : words.front();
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
    int drive = where.value.drive;

    std::vector<Listed> entries;
    DiskTransferArea dta;
    DosError e = dos_.findFirst(pattern, attr::Directory, dta);
    if (isDeviceError(e)) {
        out(deviceErrorText(e, drive, false));
        return Step::Failed;
    }
    for (; e == DosError::None; e = dos_.findNext(dta))
        entries.push_back({dta.name(), dta.attributes(), dta.size(), dta.written()});

    out("\n");
    volumeHeader(drive);
    out(" Directory of " + where.value.text() + "\n\n");
    if (entries.empty()) {
        out("File not found\n");
        return Step::Next;
    }
    int lines = 4;
    auto line = [&](const std::string& text) {
        out(text + "\n");
        if (paged && ++lines >= PageLines) {
            out("Press any key to continue . . .\n");
            (void)inputKey();
            out("\n(continuing " + where.value.text() + ")\n");
            lines = 2;
        }
    };
    std::uint64_t bytes = 0;
    std::string row;
    std::size_t column = 0;
    for (const auto& entry : entries) {
        bool isDir = entry.attributes & attr::Directory;
        if (!isDir) bytes += entry.size;
        if (wide) {
            row += leftAligned(isDir ? "[" + entry.name + "]" : entry.name, WideWidth);
            if (++column == WideColumns) {
                line(rtrimmed(std::move(row)));
                row.clear();
                column = 0;
            }
            continue;
        }
        std::string size = isDir ? " <DIR>        " : rightAligned(groupedNumber(entry.size), 14);
        line(listingName(entry.name) + size + " " + dirDate(entry.written) + "  " +
             dirTime(entry.written));
    }
    if (!row.empty()) line(rtrimmed(row));
    line(rightAligned(std::to_string(entries.size()), 9) + " file(s)" +
         rightAligned(groupedNumber(bytes), 15) + " bytes");
    std::uint64_t free = 0;
    if (auto info = dos_.diskFree(drive + 1))
        free = std::uint64_t{info.value.sectorsPerCluster} * info.value.bytesPerSector *
               info.value.availableClusters;
    line(rightAligned(groupedNumber(free), 32) + " bytes free");
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::typeCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) {
        out("Required parameter missing\n");
        return Step::Failed;
    }
    auto text = hasWildcards(words.front()) ? std::nullopt : readDosFile(dos_, words.front());
    if (!text) {
        out("File not found - " + upperText(words.front()) + "\n");
        return Step::Failed;
    }
    if (auto eof = text->find('\x1A'); eof != std::string::npos) text->resize(eof);
    out(*text);
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::delCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) {
        out("Required parameter missing\n");
        return Step::Failed;
    }
    std::string pattern = words.front();
    if (isDirectory(dos_, pattern)) pattern = joinPath(pattern, "*.*");
    auto [dir, base] = splitDirectory(pattern);
    if (base == "*.*" || base == "*") {
        if (!askYesNo("All files in directory will be deleted!\nAre you sure (Y/N)?"))
            return Step::Next;
    }
    std::vector<std::string> names;
    DiskTransferArea dta;
    DosError e = dos_.findFirst(pattern, 0, dta);
    if (isDeviceError(e)) {
        auto r = dos_.resolve(dir.empty() ? "." : dir);
        out(deviceErrorText(e, r ? r.value.drive : dos_.currentDrive(), false));
        return Step::Failed;
    }
    for (; e == DosError::None; e = dos_.findNext(dta)) names.push_back(dta.name());
    if (names.empty()) {
        out("File not found\n");
        return Step::Failed;
    }
    for (const auto& name : names) {
        DosError d = dos_.deleteFile(dir + name);
        if (d == DosError::None) continue;
        if (isDeviceError(d)) {
            auto r = dos_.resolve(dir + name);
            out(deviceErrorText(d, r ? r.value.drive : dos_.currentDrive(), true));
            return Step::Failed;
        }
        out("Access denied\n");
    }
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::renCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.size() < 2) {
        out("Required parameter missing\n");
        return Step::Failed;
    }
    if (words[1].find_first_of("\\:") != std::string::npos) {
        out("Invalid parameter\n");
        return Step::Failed;
    }
    auto [dir, base] = splitDirectory(words[0]);
    std::vector<std::string> names;
    DiskTransferArea dta;
    for (DosError e = dos_.findFirst(words[0], 0, dta); e == DosError::None; e = dos_.findNext(dta))
        names.push_back(dta.name());
    bool failed = names.empty();
    for (const auto& name : names) {
        std::string target = applyWildcards(name, upperText(words[1]));
        DosError r = dos_.rename(dir + name, dir + target);
        if (r == DosError::None) continue;
        failed = true;
        if (isDeviceError(r)) {
            auto at = dos_.resolve(dir + name);
            out(deviceErrorText(r, at ? at.value.drive : dos_.currentDrive(), true));
            return Step::Failed;
        }
    }
    if (failed) out("Duplicate file name or file not found\n");
    return failed ? Step::Failed : Step::Next;
}

CommandInterpreter::Step CommandInterpreter::mdCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) {
        out("Required parameter missing\n");
        return Step::Failed;
    }
    DosError e = dos_.makeDirectory(words.front());
    if (e == DosError::None) return Step::Next;
    if (isDeviceError(e)) {
        auto r = dos_.resolve(words.front());
        out(deviceErrorText(e, r ? r.value.drive : dos_.currentDrive(), true));
    }
    out("Unable to create directory\n");
    return Step::Failed;
}

CommandInterpreter::Step CommandInterpreter::rdCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) {
        out("Required parameter missing\n");
        return Step::Failed;
    }
    DosError e = dos_.removeDirectory(words.front());
    if (e == DosError::None) return Step::Next;
    if (e == DosError::RemoveCurrentDirectory) {
        auto r = dos_.resolve(words.front());
        out("Attempt to remove current directory - " + (r ? r.value.text() : words.front()) + "\n");
    } else if (isDeviceError(e)) {
        auto r = dos_.resolve(words.front());
        out(deviceErrorText(e, r ? r.value.drive : dos_.currentDrive(), true));
    } else {
        out("Invalid path, not directory,\nor directory not empty\n");
    }
    return Step::Failed;
}

}  // namespace pc
