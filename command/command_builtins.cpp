// The built-in commands: one table that the interpreter runs them from and the batch reader
// splits their names by.
#include <array>

#include "command/batch_file.h"
#include "command/command_interpreter.h"
#include "command/command_text.h"

namespace pc::command {

std::span<const CommandInterpreter::Builtin> CommandInterpreter::builtins() {
    using C = CommandInterpreter;
    // A path or switch may follow a glued command's name without a blank ("cd\", "cd..",
    // "echo."), as DOS allows for these and no others; ECHO alone takes its blanks too.
    static constexpr std::array<Builtin, 30> table{{
        {"CD", &C::changeDirectory, {.glued = true}},
        {"CHDIR", &C::changeDirectory, {.glued = true}},
        {"REM", &C::remCommand, {.glued = true}},
        {"CLS", &C::clsCommand, {.glued = true}},
        {"ECHO", &C::echoCommand, {.raw = true, .glued = true}},
        {"SET", &C::setCommand, {}},
        {"IF", &C::ifCommand, {}},
        {"GOTO", &C::gotoCommand, {}},
        {"FOR", &C::forCommand, {}},
        {"SHIFT", &C::shiftCommand, {}},
        {"PAUSE", &C::pauseCommand, {.glued = true}},
        {"CALL", &C::callCommand, {}},
        {"DIR", &C::dirCommand, {.glued = true}},
        {"TYPE", &C::typeCommand, {.glued = true}},
        {"COPY", &C::copyCommand, {.glued = true}},
        {"DEL", &C::delCommand, {.glued = true}},
        {"ERASE", &C::delCommand, {.glued = true}},
        {"REN", &C::renCommand, {}},
        {"RENAME", &C::renCommand, {}},
        {"MD", &C::mdCommand, {.glued = true}},
        {"MKDIR", &C::mdCommand, {.glued = true}},
        {"RD", &C::rdCommand, {.glued = true}},
        {"RMDIR", &C::rdCommand, {.glued = true}},
        {"VER", &C::verCommand, {.glued = true}},
        {"VOL", &C::volCommand, {.glued = true}},
        {"PATH", &C::pathCommand, {.glued = true}},
        {"PROMPT", &C::promptCommand, {}},
        {"DATE", &C::dateCommand, {.glued = true}},
        {"TIME", &C::timeCommand, {.glued = true}},
        {"EXIT", &C::exitCommand, {}},
    }};
    return table;
}

const CommandInterpreter::Builtin* CommandInterpreter::findBuiltin(std::string_view name) {
    const std::string upper = upperAscii(name);
    for (const Builtin& b : builtins())
        if (b.name == upper) return &b;
    return nullptr;
}

bool isBuiltinPrefix(std::string_view word) {
    const auto* b = CommandInterpreter::findBuiltin(word);
    return b && b->form.glued;
}

std::optional<CommandInterpreter::Step> CommandInterpreter::builtin(const CommandLine& cmd) {
    if (const Builtin* b = findBuiltin(cmd.name))
        return (this->*b->run)(b->form.raw ? cmd.rest : cmd.tail);
    if (isCommandShellName(cmd.name)) return commandShell(cmd.tail);
    return std::nullopt;
}

CommandInterpreter::Step CommandInterpreter::remCommand(const std::string&) {
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::clsCommand(const std::string&) {
    out("\x1b[H\x1b[2J");
    return Step::Next;
}

CommandInterpreter::Step CommandInterpreter::exitCommand(const std::string&) {
    return childShells_ > 0 ? Step::Exit : Step::Restart;
}

}  // namespace pc::command
