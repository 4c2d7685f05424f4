#include "shell/command_runner.h"

#include <termios.h>
#include <unistd.h>

#include <array>

#include "command/command_interpreter.h"
#include "command/command_interpreter_process.h"

namespace shell {

void InterpreterCommands::run(std::string_view commandLine) {
    pc::command::CommandInterpreter interpreter{machine_.dos(),
                                                pc::command::interpreterSettings(machine_)};
    // zeldesk.exe given here finds the desktop already running: it simply comes back.
    if (interpreter.runCommand(commandLine) == pc::command::LineOutcome::Failed) pauseForKey();
}

void pauseForKey() {
    if (!::isatty(STDIN_FILENO)) return;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    static constexpr std::string_view text = "Press any key to continue . . .";
    (void)!::write(STDOUT_FILENO, text.data(), text.size());
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    std::array<char, 64> buffer{};
    while (::read(STDIN_FILENO, buffer.data(), 1) < 0 && errno == EINTR) {
    }
    // The rest of a key's escape sequence goes with it.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    while (::read(STDIN_FILENO, buffer.data(), buffer.size()) > 0) {
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    (void)!::write(STDOUT_FILENO, "\n", 1);
}

}  // namespace shell
