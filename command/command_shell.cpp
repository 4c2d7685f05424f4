// COMMAND run from the interpreter: a child interpreter with a copy of the environment, for
// the one line after /C, or the line after /K and then a prompt of its own until EXIT.
#include <cctype>
#include <utility>

#include "command/command_interpreter.h"
#include "command/command_line_editor.h"
#include "command/command_text.h"

namespace pc::command {

namespace {

// Each child interpreter holds memory under DOS; a batch that starts itself through COMMAND
// runs out of it at about this depth.
constexpr int MaxChildShells = 8;

struct ShellRequest {
    std::optional<std::string> line;  // what /C or /K names
    bool staysOpen = true;            // no /C: a prompt follows
};

// Everything after "/C" or "/K" is the line, blanks and slashes included, as DOS reads it.
ShellRequest parseShellTail(std::string_view tail) {
    ShellRequest request;
    for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
        if (tail[i] != '/' || (i > 0 && tail[i - 1] != ' ' && tail[i - 1] != '\t')) continue;
        char sw = static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i + 1])));
        if (sw != 'C' && sw != 'K') continue;
        request.line = std::string(trimBlanks(tail.substr(i + 2)));
        request.staysOpen = sw == 'K';
        break;
    }
    return request;
}

}  // namespace

CommandInterpreter::Step CommandInterpreter::commandShell(const std::string& tail) {
    if (childShells_ >= MaxChildShells) {
        say("Insufficient memory\n");
        return Step::Failed;
    }
    ShellRequest request = parseShellTail(tail);
    // The child starts with no batch, ECHO on and its own copy of the environment; what it
    // changes there is gone when it ends, as under DOS.
    std::vector<Batch> callers = std::exchange(batches_, {});
    auto environment = environment_;
    bool echo = std::exchange(echo_, true);
    bool inFor = std::exchange(inFor_, false);
    ++childShells_;
    parentBatches_ += callers.size();
    auto runOne = [this](std::string_view line) {
        Step step = executeLine(line);
        if (!stops(step) && !batches_.empty()) step = runBatches(0);
        batches_.clear();
        echo_ = true;
        return step;
    };
    Step step = request.line ? runOne(*request.line) : Step::Next;
    LineEditor editor;
    while (request.staysOpen && !stops(step)) {
        say("\n" + prompt());
        auto read = [&] {
            return editor.read([this] { return inputKey(); },
                               [this](std::string_view t) { say(t); });
        };
        auto line = settings_.holdingKeys && !streams_.input ? settings_.holdingKeys(read) : read();
        if (!line) {
            say("\n");
            break;
        }
        step = runOne(*line);
    }
    --childShells_;
    parentBatches_ -= callers.size();
    batches_ = std::move(callers);
    environment_ = std::move(environment);
    echo_ = echo;
    inFor_ = inFor;
    // EXIT, or Ctrl+C ending the child's batch, returns here; only the desktop goes further.
    return step == Step::Restart ? step : Step::Next;
}

}  // namespace pc::command
