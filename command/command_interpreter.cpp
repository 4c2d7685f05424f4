#include "command/command_interpreter.h"

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>

#include "command/batch_file.h"
#include "command/command_text.h"

namespace pc::command {

namespace {

// CALL nests batches as deep as this before DOS would have run out of memory (counting
// those that child interpreters' parents hold).
constexpr std::size_t MaxBatchNesting = 64;
// The keyboard buffer holds 15 keystrokes; no more wait ahead of the user.
constexpr std::size_t TypeAheadKeys = 15;

// "X:" alone on a line, the drive switch; the drive number or nullopt.
std::optional<int> driveSwitch(std::string_view line) {
    if (line.size() != 2 || line[1] != ':') return std::nullopt;
    auto c = static_cast<unsigned char>(line[0]);
    if (!std::isalpha(c)) return std::nullopt;
    return std::toupper(c) - 'A';
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::optional<std::string> lookupVariable(const void* self, std::string_view name) {
    return static_cast<const CommandInterpreter*>(self)->variable(name);
}

std::unordered_map<std::string, std::size_t> labelsOf(const std::vector<std::string>& lines) {
    std::unordered_map<std::string, std::size_t> labels;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view text = trimBlanks(lines[i]);
        if (text.empty() || text.front() != ':') continue;
        labels.emplace(labelName(text.substr(1)), i);
    }
    return labels;
}

}  // namespace

CommandInterpreter::CommandInterpreter(Dos& dos, InterpreterSettings settings)
    : dos_(dos), settings_(std::move(settings)) {
    std::string root = settings_.desktopDirectory.substr(0, 2);
    environment_ = {{"COMSPEC", (root.empty() ? std::string("C:") : root) + "\\COMMAND.COM"}};
    setVariable("PATH", settings_.dosPath);
    setVariable("PROMPT", "$p$g");
}

void CommandInterpreter::typeAhead(std::string_view keys) {
    for (char c : keys) {
        if (typeAhead_.size() >= TypeAheadKeys) break;
        typeAhead_.push_back(c);
    }
}

std::optional<char> CommandInterpreter::nextKey() {
    if (!typeAhead_.empty()) {
        char c = typeAhead_.front();
        typeAhead_.pop_front();
        return c;
    }
    if (settings_.readKey) return settings_.readKey();
    return std::nullopt;
}

std::optional<std::string> CommandInterpreter::variable(std::string_view name) const {
    std::string key = upperAscii(name);
    for (const auto& [k, v] : environment_)
        if (k == key) return v;
    return std::nullopt;
}

void CommandInterpreter::setVariable(const std::string& name, std::string value) {
    std::string key = upperAscii(name);
    for (auto it = environment_.begin(); it != environment_.end(); ++it) {
        if (it->first != key) continue;
        if (value.empty())
            environment_.erase(it);
        else
            it->second = std::move(value);
        return;
    }
    if (!value.empty()) environment_.emplace_back(key, std::move(value));
}

std::string CommandInterpreter::dosPath() const {
    return variable("PATH").value_or("");
}

void CommandInterpreter::notice(const std::string& line) {
    say(line + "\n");
    noticeShown_ = true;
}

void CommandInterpreter::say(std::string_view text) {
    if (settings_.output)
        settings_.output(text);
    else
        writeAll(STDOUT_FILENO, text);
}

LineOutcome CommandInterpreter::runTypedLine(std::string_view line) {
    say(prompt() + std::string(line) + "\n");
    return runLines(line);
}

LineOutcome CommandInterpreter::runCommand(std::string_view line) {
    return runLines(line);
}

bool CommandInterpreter::askTerminate() {
    for (;;) {
        say("Terminate batch job (Y/N)? ");
        auto key = nextKey();
        if (!key) {
            say("\n");
            return true;
        }
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*key)));
        if (c == 'Y' || c == 'N') {
            say(std::string(1, *key) + "\n");
            return c == 'Y';
        }
        say("\n");
    }
}

CommandInterpreter::Step CommandInterpreter::runBatches(std::size_t depth) {
    Step step = Step::Next;
    while (batches_.size() > depth) {
        bool interrupted = interruptPending_ || (settings_.interrupted && settings_.interrupted());
        interruptPending_ = false;
        if (interrupted && askTerminate()) {
            batches_.clear();
            return Step::Terminated;
        }
        Batch& batch = batches_.back();
        if (batch.next >= batch.lines.size()) {
            batches_.pop_back();  // the end of a CALLed batch returns to its caller
            continue;
        }
        std::string line =
            expandBatchLine(batch.lines[batch.next++], batch.params, this, lookupVariable);
        std::string_view text = trimBlanks(line);
        if (text.empty() || text.front() == ':') continue;
        bool quiet = text.front() == '@';
        if (quiet) text = trimBlanks(text.substr(1));
        if (echo_ && !quiet) say("\n" + prompt() + std::string(text) + "\n");
        step = executeLine(text);
        if (stops(step)) return step;
    }
    return step;
}

LineOutcome CommandInterpreter::runLines(std::string_view first) {
    // A Ctrl+C pressed before this line was typed belongs to no batch of it.
    if (settings_.interrupted) (void)settings_.interrupted();
    noticeShown_ = false;
    lastProgramFailure_.clear();
    Step step = executeLine(first);
    if (!stops(step) && !batches_.empty()) step = runBatches(0);
    batches_.clear();
    interruptPending_ = false;
    // DOS echoes again at the prompt whatever the batch left.
    echo_ = true;
    if (step == Step::Restart) {
        // The desktop would cover at once what the program or the interpreter said.
        if (!lastProgramFailure_.empty()) notice(lastProgramFailure_);
        if (noticeShown_ && settings_.readKey) {
            say("Press any key to return to the desktop . . .");
            (void)nextKey();
            say("\n");
        }
        return lastOutcome_ = LineOutcome::RestartDesktop;
    }
    return lastOutcome_ = step == Step::Failed ? LineOutcome::Failed : LineOutcome::Done;
}

CommandInterpreter::Step CommandInterpreter::execute(std::string_view raw) {
    std::string_view line = trimBlanks(raw);
    if (line.empty()) return Step::Next;
    if (auto drive = driveSwitch(line)) {
        if (dos_.setCurrentDrive(*drive) != DosError::None) {
            say("Invalid drive specification\n");
            return Step::Failed;
        }
        return Step::Next;
    }
    CommandLine cmd = splitCommand(line);
    if (auto step = builtin(cmd)) return *step;
    // A program's tail is all that followed its name, blanks included, as DOS hands it over;
    // a switch may follow the name without a blank ("ARGS/?"), and the name ends there.
    if (auto slash = cmd.name.find('/'); slash != std::string::npos && slash > 0)
        return program(cmd.name.substr(0, slash), cmd.name.substr(slash) + cmd.rest, false);
    return program(cmd.name, cmd.rest, false);
}

CommandInterpreter::Step CommandInterpreter::program(const std::string& name,
                                                     const std::string& tail, bool called) {
    auto found = findProgram(dos_, name, dosPath(), settings_.desktopDirectory);
    if (!found) {
        notice("Bad command or file name");
        return Step::Failed;
    }
    return runProgramFound(*found, name, tail, called);
}

CommandInterpreter::Step CommandInterpreter::runProgramFound(const FoundProgram& found,
                                                             const std::string& name,
                                                             const std::string& tail, bool called) {
    if (found.kind == ProgramKind::Desktop) return Step::Restart;
    if (found.kind == ProgramKind::Batch) return startBatch(found.dosPath, name, tail, called);

    ChildStdio stdio = childStdio();
    RunResult result = found.kind == ProgramKind::Host
                           ? runHostProgram(dos_, found, splitWords(tail), stdio)
                       : settings_.runOnMachine
                           ? settings_.runOnMachine(found, tail, stdio)
                           : runDosProgram(dos_, found, tail, settings_.dosboxProgram,
                                           settings_.disketteImages, settings_.dosboxHome, stdio);
    childEnded(stdio, result);
    if (result.started && (found.kind == ProgramKind::Host || !settings_.runOnMachine) &&
        settings_.terminalLent)
        settings_.terminalLent();
    if (!result.started) {
        notice(result.failure);
        return Step::Failed;
    }
    // A program that failed or crashed is said in one line when the desktop comes back, so
    // that its last words can be read first; inside a batch it is only the errorlevel.
    lastProgramFailure_.clear();
    if (!result.interrupted) {
        if (result.signal != 0)
            lastProgramFailure_ = name + " was ended by signal SIG" + sigabbrev_np(result.signal);
        else if (result.status != 0 && found.kind == ProgramKind::Host)
            lastProgramFailure_ = name + " ended with exit status " + std::to_string(result.status);
        else if (result.status != 0)
            lastProgramFailure_ = name + " ended with ERRORLEVEL " + std::to_string(result.status);
    }
    errorLevel_ = result.status & 0xFF;
    if (result.interrupted && !batches_.empty()) interruptPending_ = true;
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::startBatch(const std::string& path,
                                                        const std::string& name,
                                                        const std::string& tail, bool called) {
    auto lines = readBatchFile(dos_, path);
    if (!lines) {
        notice("Bad command or file name");
        return Step::Failed;
    }
    if (called && batches_.size() + parentBatches_ >= MaxBatchNesting) {
        say("Insufficient memory\n");
        return Step::Failed;
    }
    Batch next{name, std::move(*lines), {name}, {}, 0};
    next.labels = labelsOf(next.lines);
    for (auto& word : splitParameters(tail)) next.params.push_back(std::move(word));
    // A batch started by name replaces the one running: DOS never returns to the first.
    if (!called && !batches_.empty()) batches_.pop_back();
    batches_.push_back(std::move(next));
    return called ? Step::Called : Step::Chained;
}

}  // namespace pc::command
