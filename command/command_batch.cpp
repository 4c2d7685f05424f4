// The batch language of the interpreter: ECHO, SET, IF, GOTO, FOR, SHIFT, PAUSE and CALL.
#include <cctype>
#include <charconv>

#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc::command {

namespace {

// The first word of text and what follows it, blanks dropped around.
std::pair<std::string, std::string_view> firstWord(std::string_view text) {
    text = trimBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    return {std::string(text.substr(0, end)), trimBlanks(text.substr(end))};
}

}  // namespace

CommandInterpreter::Step CommandInterpreter::echoCommand(const std::string& rest) {
    // One delimiter ends the word ECHO; the message is all that follows it, its leading
    // blanks included, so indented menus keep their shape. "ECHO." shows an empty line.
    bool dot = !rest.empty() && rest.front() == '.';
    std::string message = rest.empty() ? rest : rest.substr(1);
    std::string word = upperAscii(trimBlanks(message));
    if (!dot && word.empty())
        out(echo_ ? "ECHO is on\n" : "ECHO is off\n");
    else if (!dot && word == "OFF")
        echo_ = false;
    else if (!dot && word == "ON")
        echo_ = true;
    else
        out(message + "\n");
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::setCommand(const std::string& tail) {
    if (tail.empty()) {
        for (const auto& [name, value] : environment_) out(name + "=" + value + "\n");
        return Step::Next;
    }
    std::size_t eq = tail.find('=');
    if (eq == std::string::npos || eq == 0) {
        out("Syntax error\n");
        return Step::Failed;
    }
    setVariable(tail.substr(0, eq), tail.substr(eq + 1));
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::ifCommand(const std::string& tail) {
    auto [word, rest] = firstWord(tail);
    bool negate = upperAscii(word) == "NOT";
    if (negate) std::tie(word, rest) = firstWord(rest);
    std::string kind = upperAscii(word);
    bool holds = false;
    std::string_view command;
    if (kind == "ERRORLEVEL") {
        auto [number, after] = firstWord(rest);
        int level = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), level);
        if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
            out("Syntax error\n");
            return Step::Failed;
        }
        holds = errorLevel_ >= level;
        command = after;
    } else if (kind == "EXIST") {
        auto [name, after] = firstWord(rest);
        if (name.empty()) {
            out("Syntax error\n");
            return Step::Failed;
        }
        command = after;
        auto [dir, base] = splitDirectory(name);
        if (dosDevice(name).kind != DosDevice::Kind::None) {
            // A device is in every directory: "IF EXIST DIR\NUL" asks whether DIR is there.
            holds = isDirectory(dos_, dir.empty() ? std::string(".") : dir);
        } else {
            DiskTransferArea dta;
            holds = dos_.findFirst(name, 0, dta) == DosError::None;
        }
    } else {
        std::string_view text = trimBlanks(tail);
        if (negate) text = trimBlanks(text.substr(3));
        std::size_t eq = text.find("==");
        if (eq == std::string_view::npos) {
            out("Syntax error\n");
            return Step::Failed;
        }
        std::string left(trimBlanks(text.substr(0, eq)));
        auto [right, after] = firstWord(text.substr(eq + 2));
        if (left.empty() || right.empty() || left.find(' ') != std::string::npos) {
            out("Syntax error\n");
            return Step::Failed;
        }
        holds = left == right;
        command = after;
    }
    if (command.empty()) {
        out("Syntax error\n");
        return Step::Failed;
    }
    if (holds == negate) return Step::Next;
    return execute(command);
}

CommandInterpreter::Step CommandInterpreter::gotoCommand(const std::string& tail) {
    if (batches_.empty()) return Step::Next;  // at the prompt GOTO has nowhere to go
    std::string_view text = trimBlanks(tail);
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    std::string label = labelName(text);
    Batch& batch = batches_.back();
    auto at = batch.labels.find(label);
    if (label.empty() || at == batch.labels.end()) {
        say("Label not found\n");
        batches_.pop_back();
        return Step::Failed;
    }
    batch.next = at->second + 1;
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::forCommand(const std::string& tail) {
    if (inFor_) {
        out("FOR cannot be nested\n");
        return Step::Failed;
    }
    std::string_view text = trimBlanks(tail);
    auto syntax = [this] {
        out("Syntax error\n");
        return Step::Failed;
    };
    if (text.size() < 2 || text[0] != '%' || text[1] == ' ') return syntax();
    std::string variable(text.substr(0, 2));
    auto [in, rest] = firstWord(text.substr(2));
    if (upperAscii(in) != "IN" || rest.empty() || rest.front() != '(') return syntax();
    std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return syntax();
    std::string_view set = rest.substr(1, close - 1);
    auto [doWord, command] = firstWord(rest.substr(close + 1));
    if (upperAscii(doWord) != "DO" || command.empty()) return syntax();

    std::vector<std::string> items;
    for (auto& item : splitParameters(set)) {
        if (!hasWildcards(item)) {
            items.push_back(std::move(item));
            continue;
        }
        std::string dir = splitDirectory(item).first;
        DiskTransferArea dta;
        for (DosError e = dos_.findFirst(item, 0, dta); e == DosError::None; e = dos_.findNext(dta))
            items.push_back(dir + dta.name());
    }
    inFor_ = true;
    Step step = Step::Next;
    std::string body(command);
    for (const auto& item : items) {
        std::string line;
        for (std::size_t i = 0; i < body.size();) {
            if (body.compare(i, variable.size(), variable) == 0) {
                line += item;
                i += variable.size();
            } else {
                line += body[i++];
            }
        }
        std::size_t depth = batches_.size();
        step = execute(line);
        if (step == Step::Called) {
            // The called batch runs to its end for this item, and may use FOR itself.
            inFor_ = false;
            step = runBatches(depth);
            inFor_ = true;
        }
        if (stops(step) || step == Step::Chained) break;
    }
    inFor_ = false;
    return step;
}

CommandInterpreter::Step CommandInterpreter::shiftCommand(const std::string&) {
    if (!batches_.empty() && !batches_.back().params.empty())
        batches_.back().params.erase(batches_.back().params.begin());
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::pauseCommand(const std::string&) {
    out("Press any key to continue . . .");
    auto key = inputKey();
    out("\n");
    if (key && *key == '\x03' && !batches_.empty()) interruptPending_ = true;
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::callCommand(const std::string& tail) {
    CommandLine cmd = splitCommand(tail);
    if (cmd.name.empty()) return Step::Next;
    if (isCommandShellName(cmd.name)) return commandShell(cmd.tail);
    auto found = findProgram(dos_, cmd.name, dosPath(), settings_.desktopDirectory);
    if (!found) {
        say("Bad command or file name\n");
        return Step::Failed;
    }
    return runProgramFound(*found, cmd.name, cmd.tail, true);
}

}  // namespace pc::command
