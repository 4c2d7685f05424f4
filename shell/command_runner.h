#pragma once
// The engine's "run a command" over the machine's command interpreter: one line run as a
// single command (CLS, PKUNZIP C:\DL\TOOLS.ZIP C:\DL\). The engine has handed the terminal
// over; when the command could not be started, the interpreter's message stays on the screen
// until a key is pressed, since the desktop would otherwise paint over it at once.

#include <string_view>

#include "engine/devices.h"
#include "pc/machine.h"

namespace shell {

class InterpreterCommands final : public engine::CommandRunner {
  public:
    explicit InterpreterCommands(pc::Machine& machine) : machine_(machine) {}
    void run(std::string_view commandLine) override;

  private:
    pc::Machine& machine_;
};

// Shows "Press any key to continue . . ." and waits for one key on the terminal; does
// nothing when standard input is not a terminal.
void pauseForKey();

}  // namespace shell
