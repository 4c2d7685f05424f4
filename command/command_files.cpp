// The interpreter's internal commands on files: CD, TYPE, DEL, REN, MD and RD (COPY and DIR
// have files of their own). Every one goes through DOS.
#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"
#include "pc/dos/dos_path.h"

namespace pc::command {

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

CommandInterpreter::Step CommandInterpreter::missingParameter() {
    out("Required parameter missing\n");
    return Step::Failed;
}

CommandInterpreter::Step CommandInterpreter::typeCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) return missingParameter();
    auto text = hasWildcards(words.front()) ? std::nullopt : readDosFile(dos_, words.front());
    if (!text) {
        out("File not found - " + upperAscii(words.front()) + "\n");
        return Step::Failed;
    }
    if (auto eof = text->find('\x1A'); eof != std::string::npos) text->resize(eof);
    out(*text);
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::delCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) return missingParameter();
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
        out(deviceErrorAt(dos_, e, dir.empty() ? "." : dir, false));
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
            out(deviceErrorAt(dos_, d, dir + name, true));
            return Step::Failed;
        }
        out("Access denied\n");
    }
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::renCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.size() < 2) return missingParameter();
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
        std::string target = applyWildcards(name, upperAscii(words[1]));
        DosError r = dos_.rename(dir + name, dir + target);
        if (r == DosError::None) continue;
        failed = true;
        if (isDeviceError(r)) {
            out(deviceErrorAt(dos_, r, dir + name, true));
            return Step::Failed;
        }
    }
    if (failed) out("Duplicate file name or file not found\n");
    return failed ? Step::Failed : Step::Next;
}

CommandInterpreter::Step CommandInterpreter::mdCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) return missingParameter();
    DosError e = dos_.makeDirectory(words.front());
    if (e == DosError::None) return Step::Next;
    if (isDeviceError(e)) out(deviceErrorAt(dos_, e, words.front(), true));
    out("Unable to create directory\n");
    return Step::Failed;
}

CommandInterpreter::Step CommandInterpreter::rdCommand(const std::string& tail) {
    auto words = splitWords(tail);
    if (words.empty()) return missingParameter();
    DosError e = dos_.removeDirectory(words.front());
    if (e == DosError::None) return Step::Next;
    if (e == DosError::RemoveCurrentDirectory) {
        auto r = dos_.resolve(words.front());
        out("Attempt to remove current directory - " + (r ? r.value.text() : words.front()) + "\n");
    } else if (isDeviceError(e)) {
        out(deviceErrorAt(dos_, e, words.front(), true));
    } else {
        out("Invalid path, not directory,\nor directory not empty\n");
    }
    return Step::Failed;
}

}  // namespace pc::command
