#pragma once
// The DOS command interpreter of the machine: it reads a typed line or the lines of a batch
// file and runs each from DOS's current drive and directory. Built-in commands: "X:", cd and
// chdir, cls, echo, rem; anything else is a program searched in the current directory and
// then in the DOS PATH, with .COM, .EXE and .BAT tried in that order when no extension is
// given. A batch file is chained to without return, as DOS does. A host executable (its run
// bit set) runs with fork and execve, its arguments split by the interpreter and its working
// directory the host directory of the DOS current directory; a DOS program runs through
// DOSBox when that is installed. Lines are never handed to a host shell.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/command_interpreter_programs.h"
#include "pc/dos.h"

namespace pc {

struct InterpreterSettings {
    std::string desktopDirectory;  // "C:\ZEL": zeldesk.exe there starts the desktop again
    std::string dosPath;           // the DOS PATH, ';'-separated DOS directories
    // Where the interpreter's own messages go; standard output when empty.
    std::function<void(std::string_view)> output;
    // The host program that runs DOS programs; searched on the host PATH when not absolute.
    std::string dosboxProgram = "dosbox";
    // The image files of the diskettes in drives A: and B:, which DOSBox mounts too.
    std::array<std::filesystem::path, 2> disketteImages{};
};

// How one typed line (with any batch it started) ended.
enum class LineOutcome {
    Done,            // it ran to its end (a program's own failure included)
    Failed,          // its last command could not be started; the message has been shown
    RestartDesktop,  // the batch reached zeldesk.exe in the desktop directory
};

class CommandInterpreter {
  public:
    CommandInterpreter(Dos& dos, InterpreterSettings settings);

    // Runs a line as if typed at the prompt; a batch it names runs to its end.
    LineOutcome runTypedLine(std::string_view line);
    // Runs a line as a single command given on the interpreter's own command line.
    LineOutcome runCommand(std::string_view line);

    bool echo() const { return echo_; }
    // "C:\ZEL>", what DOS's default prompt shows.
    std::string prompt() const;

  private:
    struct Batch {
        std::vector<std::string> lines;
        std::vector<std::string> params;
        std::size_t next = 0;
    };
    enum class Step { Next, Failed, Restart, Chained };

    LineOutcome runLines(std::string_view first);
    Step execute(std::string_view line);
    Step builtin(const std::string& name, const std::string& tail, bool& handled);
    Step changeDirectory(const std::string& tail);
    Step program(const std::string& name, const std::string& tail);
    Step startBatch(const std::string& path, const std::string& name, const std::string& tail);
    void say(std::string_view text);

    Dos& dos_;
    InterpreterSettings settings_;
    bool echo_ = true;
    std::optional<Batch> batch_;
};

}  // namespace pc
