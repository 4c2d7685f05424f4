#pragma once
// What the engine needs of the machine for two of its operations: the printer that "print on
// the printer" writes to, and the command interpreter that "run a command" hands a line to.
// The machine wires the real ones (LPT1, its command interpreter); both are optional, and an
// operation without its device fails with a trappable EngineError.

#include <string>
#include <string_view>

namespace engine {

class Printer {
  public:
    virtual ~Printer() = default;
    // Sends one line and a line end; throws EngineError when the printer fails.
    virtual void print(std::string line) = 0;
};

class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs one command line through the command interpreter and returns when it has ended.
    // The engine has already released the terminal and reclaims it afterwards.
    virtual void run(std::string_view commandLine) = 0;
};

}  // namespace engine
