#pragma once
// The DOS command interpreter of the machine: it reads a typed line or the lines of a batch
// file and runs each from DOS's current drive and directory, with the batch language of DOS
// (parameters and SHIFT, SET and %NAME%, IF, GOTO, CALL, FOR, PAUSE, ECHO), its internal
// commands (DIR, TYPE, COPY, DEL, REN, MD, RD, VER, VOL, PATH, PROMPT, DATE, TIME, EXIT), and
// redirection and pipes for internal commands and programs alike. Every file it touches goes
// through the machine's DOS, so host directories and diskette images behave alike. Anything
// else is a program searched in the current directory and then in the PATH, with .COM, .EXE
// and .BAT tried in that order when no extension is given. A batch started by name replaces
// the one running, as DOS does; CALL returns. A host executable runs with fork and execve,
// its arguments split by the interpreter; a DOS program runs through DOSBox when that is
// installed. Lines are never handed to a host shell.

#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "command/batch_file.h"
#include "command/command_interpreter_programs.h"
#include "command/command_parse.h"
#include "pc/config.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_names.h"

namespace pc::command {

struct InterpreterSettings {
    std::string desktopDirectory;  // "C:\ZEL": zeldesk.exe there starts the desktop again
    std::string dosPath;           // the DOS PATH, ';'-separated DOS directories
    // Where the interpreter's own messages go; standard output when empty.
    std::function<void(std::string_view)> output;
    // The host program that runs DOS programs; searched on the host PATH when not absolute.
    std::string dosboxProgram = "dosbox";
    // The image files of the diskettes in drives A: and B:, which DOSBox mounts too.
    std::array<std::filesystem::path, 2> disketteImages{};
    // Where DOSBox keeps its configuration and its other files: the desktop's own directory.
    std::filesystem::path dosboxHome{};
    // The next key the user types, nullopt at the end of input; none at all when empty.
    std::function<std::optional<char>()> readKey{};
    // Runs the reading of one typed line with the terminal held raw throughout, so that keys
    // typed fast are not echoed twice; the line is read as it is when empty.
    std::function<std::optional<std::string>(
        const std::function<std::optional<std::string>()>& readLine)>
        holdingKeys{};
    // Whether Ctrl+C was pressed since the last call (which clears it).
    std::function<bool()> interrupted{};
    // The machine's printer on LPT1 and host devices of COM1 to COM4, for "> PRN" and the like.
    PrinterConfig printer{PrinterConfig::Kind::None, {}};
    std::array<std::string, 4> serialPorts{};
    // The rows of the console, after which DIR /P pauses; 25 when not given.
    std::function<int()> screenRows{};
    // The wall clock DATE and TIME show.
    std::function<std::chrono::system_clock::time_point()> now{};
    // Called after a host program (or DOSBox) had the terminal, so that the console knows
    // nothing of what the terminal shows now.
    std::function<void()> terminalLent{};
    // Runs a DOS program on the machine's own processor; DOSBox runs it when this is empty.
    std::function<RunResult(const FoundProgram&, std::string_view tail, const ChildStdio&)>
        runOnMachine{};
};

// Hands text to the printer or serial port a command names (redirection, COPY), as one
// print job or one write; what failed, for the user, or nothing.
std::string sendToDevice(const InterpreterSettings& settings, const DosDevice& device,
                         std::string_view text);

// How one typed line (with any batch it started) ended.
enum class LineOutcome {
    Done,            // it ran to its end (a program's own failure included)
    Failed,          // its last command could not be started; the message has been shown
    RestartDesktop,  // the batch reached zeldesk.exe in the desktop directory, or EXIT
};

class CommandInterpreter {
  public:
    CommandInterpreter(Dos& dos, InterpreterSettings settings);

    // Runs a line as if typed at the prompt; a batch it names runs to its end.
    LineOutcome runTypedLine(std::string_view line);
    // Runs a line as a single command given on the interpreter's own command line.
    LineOutcome runCommand(std::string_view line);
    // Keys waiting in the keyboard buffer: read before anything the user types next.
    void typeAhead(std::string_view keys);
    // Takes one key: the keyboard buffer first, then the user; nullopt at the end of input.
    std::optional<char> nextKey();

    bool echo() const { return echo_; }
    // How the last line typed or given ended.
    LineOutcome lastOutcome() const { return lastOutcome_; }
    int errorLevel() const { return errorLevel_; }
    // "C:\ZEL>" for DOS's default $P$G; the PROMPT variable otherwise.
    std::string prompt() const;
    std::optional<std::string> variable(std::string_view name) const;

  private:
    struct Batch {
        std::string name;
        std::vector<std::string> lines;
        std::vector<std::string> params;                      // %0 first; SHIFT drops the front
        std::unordered_map<std::string, std::size_t> labels;  // upper case, first one wins
        std::size_t next = 0;
    };
    enum class Step {
        Next,
        Failed,
        Restart,     // the desktop starts again
        Chained,     // a batch replaced the one running
        Called,      // a CALLed batch waits to run, then returns
        Exit,        // EXIT in a child interpreter: back to its parent
        Terminated,  // Ctrl+C ended every batch
    };
    // Whether a step stops the rest of the line and of the batches running.
    static bool stops(Step step) {
        return step == Step::Restart || step == Step::Exit || step == Step::Terminated;
    }
    // A built-in command: its name in upper case and the member that runs it, given the tail
    // of the line, or everything after the name as typed when it takes the line raw.
    struct BuiltinForm {
        bool raw = false;    // ECHO keeps the blanks after its name
        bool glued = false;  // a path or switch may follow the name without a blank
    };
    struct Builtin {
        std::string_view name;
        Step (CommandInterpreter::*run)(const std::string& argument);
        BuiltinForm form;
    };
    static std::span<const Builtin> builtins();
    static const Builtin* findBuiltin(std::string_view name);
    friend bool isBuiltinPrefix(std::string_view word);

    // Where a command's standard output and input are while it runs.
    struct Streams {
        std::string* capture = nullptr;      // output collected for a file or a pipe
        const std::string* input = nullptr;  // input from a file or a pipe
        std::size_t inputPos = 0;
        std::string inputFile;                    // the DOS file behind "<", when one is
        std::optional<std::uint16_t> outputFile;  // the DOS handle behind ">" or ">>"
    };
    // A program's standard handles and environment as the streams have them, and the
    // streams brought up to date when it has ended.
    ChildStdio childStdio();
    void childEnded(const ChildStdio& stdio, const RunResult& result);

    LineOutcome runLines(std::string_view first);
    // Runs the lines of the batches above depth until they end; a CALL inside FOR runs its
    // batch through here to its end before the next item.
    Step runBatches(std::size_t depth);
    bool askTerminate();
    Step executeLine(std::string_view line);
    Step runStage(const PipeStage& stage, const std::string* input, std::string* pipeOut);
    Step execute(std::string_view line);
    // Runs the built-in command the line names; nullopt when it names none.
    std::optional<Step> builtin(const CommandLine& cmd);
    Step program(const std::string& name, const std::string& tail, bool called);
    Step startBatch(const std::string& path, const std::string& name, const std::string& tail,
                    bool called);
    Step runProgramFound(const FoundProgram& found, const std::string& name,
                         const std::string& tail, bool called);

    // The batch language.
    Step echoCommand(const std::string& rest);
    Step setCommand(const std::string& tail);
    Step ifCommand(const std::string& tail);
    Step gotoCommand(const std::string& tail);
    Step forCommand(const std::string& tail);
    Step shiftCommand(const std::string& ignored);
    Step pauseCommand(const std::string& ignored);
    Step callCommand(const std::string& tail);
    // COMMAND: a child interpreter with a copy of the environment, for one line (/C) or
    // until EXIT; its ERRORLEVEL is the one left.
    Step commandShell(const std::string& tail);

    // The internal commands on files.
    Step changeDirectory(const std::string& tail);
    Step dirCommand(const std::string& tail);
    Step typeCommand(const std::string& tail);
    Step copyCommand(const std::string& tail);
    // COPY from the console or another device, or onto one; nullopt when neither side is.
    std::optional<Step> copyWithDevice(const std::vector<std::string>& sources,
                                       const std::string& destination);
    std::optional<std::string> typedUntilCtrlZ();
    Step delCommand(const std::string& tail);
    Step renCommand(const std::string& tail);
    Step mdCommand(const std::string& tail);
    Step rdCommand(const std::string& tail);
    void volumeHeader(int drive);

    // The internal commands on the machine.
    Step verCommand(const std::string& ignored);
    Step remCommand(const std::string& ignored);
    Step clsCommand(const std::string& ignored);
    Step exitCommand(const std::string& ignored);
    Step volCommand(const std::string& tail);
    Step pathCommand(const std::string& tail);
    Step promptCommand(const std::string& tail);
    Step dateCommand(const std::string& tail);
    Step timeCommand(const std::string& tail);
    std::chrono::system_clock::time_point now() const;

    // Output of the running command (redirected or not) and messages on the console.
    void out(std::string_view text);
    void say(std::string_view text);
    std::optional<char> inputKey();
    std::optional<std::string> inputLine();
    bool askYesNo(std::string_view question);
    void setVariable(const std::string& name, std::string value);
    std::string dosPath() const;

    Dos& dos_;
    InterpreterSettings settings_;
    bool echo_ = true;
    int errorLevel_ = 0;
    LineOutcome lastOutcome_ = LineOutcome::Done;
    bool inFor_ = false;
    int childShells_ = 0;            // COMMAND interpreters running inside this one
    std::size_t parentBatches_ = 0;  // the batches their parents hold meanwhile
    bool interruptPending_ = false;  // a program in a batch ended by Ctrl+C
    // A line went wrong in a way the user should read before the desktop covers it.
    bool noticeShown_ = false;
    // How the last program ended when that was a failure or a crash, said when the desktop
    // comes back (inside a batch an exit status is only an errorlevel).
    std::string lastProgramFailure_;
    void notice(const std::string& line);
    std::vector<Batch> batches_;  // CALLs nest; the last is the one running
    std::vector<std::pair<std::string, std::string>> environment_;
    std::deque<char> typeAhead_;
    Streams streams_;
    std::chrono::seconds clockOffset_{0};
};

}  // namespace pc::command
