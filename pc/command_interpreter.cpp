/*
 * Runs one command line, with any batch it starts, to its end. A line is tried as a drive switch,
 * then as a built-in command, then as a program to search for. Starting a batch runs none of its
 * lines at once: it fills batch_, and the loop in runLines takes the lines from there, so chained
 * batches do not nest calls. The Step that comes back tells that loop whether to go on, note a
 * failure or stop for the desktop. The current drive and directories live in Dos; the echo state
 * and the running batch live in the interpreter.
 */
#include "pc/command_interpreter.h"

#include <unistd.h>

#include <cctype>

#include "pc/batch_file.h"

namespace pc {

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    // toupper is undefined for negative values, which a plain char above 7Fh can be, hence the
    // cast.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The result is a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "X:" alone on a line, the drive switch; the drive number or nullopt.
std::optional<int> driveSwitch(std::string_view line) {
    // Exactly two characters: "c:" gives 2, while "C:\" is left to be handled as a path or a name.
    if (line.size() != 2 || line[1] != ':') return std::nullopt;
    auto c = static_cast<unsigned char>(line[0]);
    if (!std::isalpha(c)) return std::nullopt;
    return std::toupper(c) - 'A';
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        // An interrupted write is tried again whole and a short one goes on with the rest; after
        // another error the remaining text is dropped.
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

CommandInterpreter::CommandInterpreter(Dos& dos, InterpreterSettings settings)
    : dos_(dos), settings_(std::move(settings)) {}

std::string CommandInterpreter::prompt() const {
    auto dir = dos_.currentDirectory(dos_.currentDrive());
    // Without a readable directory the prompt is just the drive, "A:>" for drive 0.
    return (dir ? dir.value : std::string(1, static_cast<char>('A' + dos_.currentDrive())) + ":") +
           ">";
}

void CommandInterpreter::say(std::string_view text) {
    if (settings_.output)
        settings_.output(text);
    else
        writeAll(STDOUT_FILENO, text);
}

LineOutcome CommandInterpreter::runTypedLine(std::string_view line) {
    // The prompt is taken before the line runs, so it shows the drive and directory the line
    // starts from.
    say(prompt() + std::string(line) + "\n");
    return runLines(line);
}

LineOutcome CommandInterpreter::runCommand(std::string_view line) {
    return runLines(line);
}

LineOutcome CommandInterpreter::runLines(std::string_view first) {
    Step step = execute(first);
    bool failed = step == Step::Failed;
    while (step != Step::Restart && batch_ && batch_->next < batch_->lines.size()) {
        std::string line = substituteParameters(batch_->lines[batch_->next++], batch_->params);
        std::string_view text = trimmed(line);
        // Blank lines and labels leave failed as the last executed line set it.
        if (text.empty() || text.front() == ':') continue;
        bool quiet = text.front() == '@';
        if (quiet) text = trimmed(text.substr(1));
        if (echo_ && !quiet) say("\n" + prompt() + std::string(text) + "\n");
        step = execute(text);
        failed = step == Step::Failed;
    }
    batch_.reset();
    // DOS echoes again at the prompt whatever the batch left.
    echo_ = true;
    if (step == Step::Restart) return LineOutcome::RestartDesktop;
    // Just the last executed line counts; a batch goes on after a failed command, and a later
    // success clears the failure.
    return failed ? LineOutcome::Failed : LineOutcome::Done;
}

CommandInterpreter::Step CommandInterpreter::execute(std::string_view raw) {
    std::string_view line = trimmed(raw);
    if (line.empty()) return Step::Next;
    if (auto drive = driveSwitch(line)) {
        if (dos_.setCurrentDrive(*drive) != DosError::None) {
            say("Invalid drive specification\n");
            return Step::Failed;
        }
        return Step::Next;
    }
    CommandLine cmd = splitCommand(line);
    bool handled = false;
    // The name is upper-cased for comparing with the built-in names; program gets it as typed.
    Step step = builtin(upper(cmd.name), cmd.tail, handled);
    if (handled) return step;
    return program(cmd.name, cmd.tail);
}

CommandInterpreter::Step CommandInterpreter::builtin(const std::string& name,
                                                     const std::string& tail, bool& handled) {
    // Step::Next alone cannot tell a finished built-in from an unknown name, so handled carries
    // that.
    handled = true;
    if (name == "CD" || name == "CHDIR") return changeDirectory(tail);
    if (name == "REM") return Step::Next;
    if (name == "CLS") {
        say("\x1b[H\x1b[2J");
        return Step::Next;
    }
    if (name == "ECHO") {
        std::string word = upper(tail);
        if (tail.empty())
            say(echo_ ? "ECHO is on\n" : "ECHO is off\n");
        else if (word == "OFF")
            echo_ = false;
        else if (word == "ON")
            echo_ = true;
        else
            say((tail.front() == '.' ? tail.substr(1) : tail) + "\n");
        // One leading dot is dropped from the text, so a tail of "." shows an empty line.
        return Step::Next;
    }
    handled = false;
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::changeDirectory(const std::string& tail) {
    if (tail.empty()) {
        say(dos_.currentDirectory(dos_.currentDrive()).value + "\n");
        return Step::Next;
    }
    // A bare drive such as "D:" shows that drive's directory and changes nothing.
    if (auto drive = driveSwitch(tail)) {
        auto dir = dos_.currentDirectory(*drive);
        if (!dir) {
            say("Invalid drive specification\n");
            return Step::Failed;
        }
        say(dir.value + "\n");
        return Step::Next;
    }
    DosError e = dos_.changeDirectory(tail);
    if (e == DosError::None) return Step::Next;
    say(e == DosError::InvalidDrive ? "Invalid drive specification\n" : "Invalid directory\n");
    return Step::Failed;
}

CommandInterpreter::Step CommandInterpreter::program(const std::string& name,
                                                     const std::string& tail) {
    auto found = findProgram(dos_, name, settings_.dosPath, settings_.desktopDirectory);
    if (!found) {
        say("Bad command or file name\n");
        return Step::Failed;
    }
    RunResult result;
    switch (found->kind) {
        case ProgramKind::Desktop:
            return Step::Restart;
        case ProgramKind::Batch:
            return startBatch(found->dosPath, name, tail);
        case ProgramKind::Host:
            result = runHostProgram(dos_, *found, splitWords(tail));
            break;
        case ProgramKind::Dos:
            result = runDosProgram(dos_, *found, tail, settings_.dosboxProgram,
                                   settings_.disketteImages);
            break;
    }
    // Being started is enough for success here; how the program itself ended is not looked at.
    if (result.started) return Step::Next;
    say(result.failure + "\n");
    return Step::Failed;
}

CommandInterpreter::Step CommandInterpreter::startBatch(const std::string& path,
                                                        const std::string& name,
                                                        const std::string& tail) {
    // The file is read before batch_ is touched, so if reading fails the batch already running
    // goes on with its next line.
    auto lines = readBatchFile(dos_, path);
    if (!lines) {
        say("Bad command or file name\n");
        return Step::Failed;
    }
    // A batch started by name replaces the one running: DOS never returns to the first.
    Batch next{std::move(*lines), {name}, 0};
    // The name as typed is parameter 0 and the words of the tail follow from 1.
    for (auto& word : splitWords(tail)) next.params.push_back(std::move(word));
    batch_ = std::move(next);
    return Step::Chained;
}

}  // namespace pc
