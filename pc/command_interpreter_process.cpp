/*
 * Hands the keys still waiting in the machine over to a command interpreter that takes the place
 * of the desktop in the same process. The desktop side turns the keys, the current drive and the
 * directories into program arguments and executes its own binary with them. The new program finds
 * the marker argument, builds a fresh Machine, restores the drive and directories and runs the
 * line. If the batch reaches the desktop program, the binary is executed once more without
 * arguments; otherwise the process ends.
 */
#include "pc/command_interpreter_process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/command_interpreter.h"
#include "pc/config.h"
#include "pc/dos_path.h"
#include "pc/host_drive.h"

namespace pc {

namespace {

// Linux's link to the running binary, so neither the working directory nor argv[0] matters for
// finding it.
constexpr const char* SelfProgram = "/proc/self/exe";

// argv holds bare pointers into name and copy, so neither may change once the pointers are taken.
[[noreturn]] void execSelf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = "zeldesk";
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Replacing the process discards whatever stdio still holds in its buffers.
    std::fflush(nullptr);
    ::execv(SelfProgram, argv.data());
    std::fprintf(stderr, "zeldesk: cannot start itself again: %s\n", std::strerror(errno));
    std::_Exit(1);
}

}  // namespace

std::optional<InterpreterHandOff> pendingCommand(Machine& machine) {
    std::string line;
    bool entered = false;
    // The low byte of a key is its character; Enter (0Dh) ends the line and is not part of it.
    for (std::uint16_t key : machine.bios().pendingKeys()) {
        auto c = static_cast<char>(key & 0xFF);
        if (c == '\r') {
            entered = true;
            break;
        }
        // Extended keys (character code 0) type nothing on a command line.
        if (c != 0) line += c;
    }
    // FIXME: keys after the first Enter are dropped; DOS would read them as further lines.
    if (!entered) return std::nullopt;
    // Drives whose directory cannot be read are left out, so the list may be shorter than the list
    // of drives.
    InterpreterHandOff h;
    h.typedLine = std::move(line);
    Dos& dos = machine.dos();
    h.currentDrive = dos.currentDrive();
    for (int d : dos.drives())
        if (auto dir = dos.currentDirectory(d)) h.directories.push_back(dir.value);
    return h;
}

// With drive 2 current and a line "dir a" the arguments are the marker, "C", the directories, "--"
// and "dir a". The line stays one argument, so its blanks survive. parseInterpreterArguments must
// accept exactly this layout.
std::vector<std::string> interpreterArguments(const InterpreterHandOff& handOff) {
    std::vector<std::string> args{std::string(InterpretArgument),
                                  std::string(1, static_cast<char>('A' + handOff.currentDrive))};
    args.insert(args.end(), handOff.directories.begin(), handOff.directories.end());
    args.emplace_back("--");
    args.push_back(handOff.typedLine);
    return args;
}

std::optional<InterpreterHandOff> parseInterpreterArguments(const std::vector<std::string>& args) {
    // Four arguments are the least: marker, drive, "--" and line, with no directories. The "--" is
    // looked for just before the last argument, so a typed line that is itself "--" does no harm.
    if (args.size() < 4 || args[0] != InterpretArgument || args[1].size() != 1 ||
        args[1][0] < 'A' || args[1][0] > 'Z' || args[args.size() - 2] != "--")
        return std::nullopt;
    InterpreterHandOff h;
    h.currentDrive = args[1][0] - 'A';
    h.directories.assign(args.begin() + 2, args.end() - 2);
    h.typedLine = args.back();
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
            // Several drives may show the directory; the shortest text wins, and on a tie the
            // lower letter stays.
            if (!shortest || text.size() < shortest->size()) shortest = text;
        }
    }
    if (!shortest) return path;
    // An empty path gets no leading semicolon.
    return path.empty() ? *shortest : path + ";" + *shortest;
}

}  // namespace

InterpreterSettings interpreterSettings(const Machine& machine) {
    InterpreterSettings s{machine.desktopDirectory(),
                          withProgramDirectory(machine, machine.dosPathSetting()), {}};
    for (std::size_t unit = 0; unit < s.disketteImages.size(); ++unit) {
        // A drive that is not a floppy leaves its image path empty.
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

// Does not return: the process becomes the interpreter or ends with status 1. The caller's
// destructors do not run, so what they would save or close must be done before.
void becomeCommandInterpreter(const InterpreterHandOff& handOff) {
    execSelf(interpreterArguments(handOff));
}

void runInterpreterIfAsked(int argc, char** argv) {
    // Without the marker this returns and the normal start goes on; with it the process ends or is
    // replaced in here.
    if (argc < 2 || argv[1] != InterpretArgument) return;
    auto handOff = parseInterpreterArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!handOff) {
        std::fprintf(stderr, "zeldesk: bad interpreter arguments\n");
        std::exit(2);
    }
    // The block below destroys the interpreter and the Machine before execSelf or exit, neither of
    // which unwinds this function's locals.
    LineOutcome outcome;
    {
        Machine machine{loadMachineConfigOrExit()};
        applyHandOff(machine.dos(), *handOff);
        CommandInterpreter interpreter{machine.dos(), interpreterSettings(machine)};
        outcome = interpreter.runTypedLine(handOff->typedLine);
    }
    // The desktop starts afresh in its start-up state, in its own directory as the batch left it.
    if (outcome == LineOutcome::RestartDesktop) execSelf({});
    // A line that could not be started also ends with 0; its message has already been shown.
    std::exit(0);
}

}  // namespace pc
