#include "command/command_interpreter_process.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/command_dos_machine.h"
#include "command/command_interpreter.h"
#include "command/command_line_editor.h"
#include "pc/config.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/host_drive.h"
#include "term/cp437.h"
#include "term/single_keys.h"
#include "term/terminal_guard.h"

namespace pc::command {

namespace {

constexpr const char* SelfProgram = "/proc/self/exe";

// What the line editor reads for an extended key of the keyboard buffer, by scan code.
std::string extendedKeySequence(int scan) {
    switch (scan) {
        case 0x3B:
            return std::string(KeyF1);
        case 0x3D:
            return std::string(KeyF3);
        case 0x4B:
            return "\x1b[D";
        case 0x4D:
            return "\x1b[C";
        default:
            return {};
    }
}

volatile std::sig_atomic_t interruptSeen = 0;

void onInterrupt(int) {
    interruptSeen = 1;
}

// The terminal without its own echo and line editing while the interpreter reads keys;
// Ctrl+C still interrupts, Ctrl+\ no longer quits, and Ctrl+Z is DOS's end-of-file key
// (COPY CON), never a suspend.
using RawKeys = term::SingleKeys;
constexpr bool InterruptKey = true;

std::optional<char> terminalByte() {
    char c = 0;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) {
            if (interruptSeen) {
                interruptSeen = 0;
                return '\x03';
            }
            continue;
        }
        return std::nullopt;
    }
}

// A key as the interpreter takes it, a byte of code page 437 as DOS has it: a character the
// terminal sends in UTF-8 becomes the byte that shows it, '?' where the code page has none.
std::optional<char> terminalKey() {
    RawKeys raw(InterruptKey);
    auto first = terminalByte();
    if (!first) return first;
    auto lead = static_cast<unsigned char>(*first);
    if (lead < 0x80) return first;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0) return '?';
    char32_t codePoint = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        auto next = terminalByte();
        if (!next) return std::nullopt;
        auto b = static_cast<unsigned char>(*next);
        if ((b & 0xC0) != 0x80) return '?';
        codePoint = codePoint << 6 | (b & 0x3F);
    }
    return static_cast<char>(term::unicodeToCp437(codePoint).value_or('?'));
}

// The interpreter's output on the terminal. Its text is code page 437, as the console takes
// it and as DOS programs' screens are shown: bytes above 7Fh go out as the glyphs they are on
// a PC (a DOS file's box lines are lines; a UTF-8 file shows as DOS would show it). ESC [ 2 J,
// with which batch menus clear the screen, homes the cursor as well under ANSI.SYS.
void writeToTerminal(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0;;) {
        std::size_t clear = text.find("\x1b[2J", at);
        for (char c : text.substr(at, clear - at)) {
            if (static_cast<unsigned char>(c) < 0x80)
                bytes.push_back(c);
            else
                bytes += term::cp437ToUtf8(static_cast<std::uint8_t>(c));
        }
        if (clear == std::string_view::npos) break;
        bytes += "\x1b[2J\x1b[H";
        at = clear + 4;
    }
    (void)term::writeAll(STDOUT_FILENO, bytes);
}

[[noreturn]] void execSelf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = "zeldesk";
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(SelfProgram, argv.data());
    std::fprintf(stderr, "zeldesk: cannot start itself again: %s\n", std::strerror(errno));
    std::_Exit(1);
}

}  // namespace

std::optional<InterpreterHandOff> pendingCommand(Machine& machine) {
    std::string line, after;
    bool entered = false;
    for (std::uint16_t key : machine.bios().pendingKeys()) {
        auto c = static_cast<char>(key & 0xFF);
        if (entered) {
            after += c != 0 ? std::string(1, c) : extendedKeySequence(key >> 8);
            continue;
        }
        if (c == '\r') {
            entered = true;
            continue;
        }
        // Extended keys (character code 0) type nothing on the first command line.
        if (c != 0) line += c;
    }
    if (!entered) return std::nullopt;
    InterpreterHandOff h;
    h.typedLine = std::move(line);
    h.typeAhead = std::move(after);
    Dos& dos = machine.dos();
    h.currentDrive = dos.currentDrive();
    for (int d : dos.drives())
        if (auto dir = dos.currentDirectory(d)) h.directories.push_back(dir.value);
    return h;
}

std::vector<std::string> interpreterArguments(const InterpreterHandOff& handOff) {
    std::vector<std::string> args{std::string(InterpretArgument),
                                  std::string(1, static_cast<char>('A' + handOff.currentDrive))};
    args.insert(args.end(), handOff.directories.begin(), handOff.directories.end());
    args.emplace_back("--");
    args.push_back(handOff.typedLine);
    args.push_back(handOff.typeAhead);
    return args;
}

std::optional<InterpreterHandOff> parseInterpreterArguments(const std::vector<std::string>& args) {
    if (args.size() < 4 || args[0] != InterpretArgument || args[1].size() != 1 ||
        args[1][0] < 'A' || args[1][0] > 'Z')
        return std::nullopt;
    // DOS directories never read "--", so the first one ends them; the line and the keys
    // typed after it follow.
    auto mark = std::find(args.begin() + 2, args.end(), "--");
    std::size_t rest = static_cast<std::size_t>(args.end() - mark);
    if (mark == args.end() || rest < 2 || rest > 3) return std::nullopt;
    InterpreterHandOff h;
    h.currentDrive = args[1][0] - 'A';
    h.directories.assign(args.begin() + 2, mark);
    h.typedLine = *(mark + 1);
    if (rest == 3) h.typeAhead = *(mark + 2);
    return h;
}

namespace {

// The programs installed beside the desktop's own (pkunzip) are found as if their directory
// ended the DOS PATH, wherever a drive of the table shows it.
std::string withProgramDirectory(const Machine& machine, std::string path) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink(SelfProgram, ec);
    if (ec) return path;
    std::optional<std::string> shortest;
    for (int d = 0; d < 26; ++d) {
        const auto* dir = std::get_if<DirDriveConfig>(&machine.config().drives[d]);
        if (!dir) continue;
        if (auto p = HostDrive(dir->directory).dosPathOf(self.parent_path())) {
            std::string text = dosPathText(d, *p);
            if (!shortest || text.size() < shortest->size()) shortest = text;
        }
    }
    if (!shortest) return path;
    return path.empty() ? *shortest : path + ";" + *shortest;
}

}  // namespace

InterpreterSettings interpreterSettings(const Machine& machine) {
    InterpreterSettings s{
        machine.desktopDirectory(), withProgramDirectory(machine, machine.dosPathSetting()), {}};
    s.dosboxHome = machine.config().home / "dosbox";
    s.printer = machine.printer();
    s.serialPorts = machine.serialPorts();
    for (std::size_t unit = 0; unit < s.disketteImages.size(); ++unit) {
        if (const auto* f = std::get_if<FloppyDriveConfig>(&machine.config().drives[unit]))
            s.disketteImages[unit] = f->image;
    }
    return s;
}

void applyHandOff(Dos& dos, const InterpreterHandOff& handOff) {
    // A directory that went away meanwhile leaves its drive at the start-up directory.
    for (const auto& dir : handOff.directories) (void)dos.changeDirectory(dir);
    (void)dos.setCurrentDrive(handOff.currentDrive);
}

bool runPrompt(CommandInterpreter& interpreter, const std::function<void(std::string_view)>& show,
               const std::function<bool()>& atHome) {
    LineEditor editor;
    show(PromptHint);
    for (;;) {
        show((atHome && atHome() ? "" : "\n") + interpreter.prompt());
        std::optional<std::string> line;
        {
            // The terminal stays raw for the whole line, so keys typed fast are not echoed twice.
            RawKeys raw(InterruptKey);
            line = editor.read([&] { return interpreter.nextKey(); }, show);
        }
        if (!line) {
            show("\n");
            return false;
        }
        if (interpreter.runCommand(*line) == LineOutcome::RestartDesktop) return true;
    }
}

void becomeCommandInterpreter(const InterpreterHandOff& handOff) {
    execSelf(interpreterArguments(handOff));
}

void runInterpreterIfAsked(int argc, char** argv, DosScreenFactory screens) {
    if (argc < 2 || argv[1] != InterpretArgument) return;
    auto handOff = parseInterpreterArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!handOff) {
        std::fprintf(stderr, "zeldesk: bad interpreter arguments\n");
        std::exit(2);
    }
    // Ctrl+C reaches the interpreter as a flag, read between batch lines and keys.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    bool restart = false;
    int status = 0;
    {
        Machine machine{loadMachineConfigOrExit()};
        applyHandOff(machine.dos(), *handOff);
        InterpreterSettings settings = interpreterSettings(machine);
        // The prompt, the batch's echoes and the DOS programs share one console: what the
        // interpreter writes to the terminal is taken into it too.
        DosConsole console;
        auto show = [&console](std::string_view text) {
            console.show(text);
            writeToTerminal(text);
        };
        settings.output = show;
        settings.terminalLent = [&console] { console.clear(); };
        settings.readKey = terminalKey;
        settings.holdingKeys = [](const std::function<std::optional<std::string>()>& read) {
            RawKeys raw(InterruptKey);
            return read();
        };
        // DIR /P pauses after a screenful of the console, as DOS does, whatever rows the
        // terminal around it has.
        settings.screenRows = [&console] { return console.rows; };
        // Programs left resident stay until the interpreter ends.
        ResidentPrograms residents;
        if (machine.config().dosPrograms == MachineConfig::DosPrograms::Machine) {
            settings.runOnMachine = [&machine, &screens, &console, &residents, base = settings](
                                        const FoundProgram& program, std::string_view tail,
                                        const ChildStdio& stdio) {
                return runOnMachine(machine, base, screens, program, tail, stdio, &console,
                                    &residents);
            };
        }
        settings.interrupted = [] {
            bool seen = interruptSeen != 0;
            interruptSeen = 0;
            return seen;
        };
        CommandInterpreter interpreter{machine.dos(), settings};
        interpreter.typeAhead(handOff->typeAhead);
        restart = interpreter.runTypedLine(handOff->typedLine) == LineOutcome::RestartDesktop;
        if (!restart) {
            std::fflush(nullptr);
            restart = runPrompt(interpreter, show, [&console] {
                return console.cursorRow == 0 && console.cursorColumn == 0;
            });
        }
        // Input that ended after a line that could not run (no terminal for a DOS program,
        // an unknown name) tells the caller so.
        if (interpreter.lastOutcome() == LineOutcome::Failed) status = 1;
    }
    // The desktop starts afresh in its start-up state, in its own directory as the batch left it.
    if (restart) execSelf({});
    std::exit(status);
}

}  // namespace pc::command
