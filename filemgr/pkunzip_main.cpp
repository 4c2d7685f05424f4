// PKUNZIP ARCHIVE [TARGET\]: extracts a zip archive into a directory, both given as DOS paths
// of the desktop's machine (its drives from ZEL_HOME/machine.ini), so that the file manager's
// UNZIP reaches host directories and diskette images alike.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "filemgr/pkunzip.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "term/single_keys.h"

namespace {

constexpr std::string_view Help =
    "pkunzip: extracts a zip archive onto a drive of the ZEL Desktop machine\n"
    "\n"
    "usage: pkunzip [--ratio=N] ARCHIVE.ZIP [TARGET\\]\n"
    "       pkunzip --help     this text\n"
    "       pkunzip --version  the version\n"
    "\n"
    "Extracts every file of the archive into the target directory (the current directory\n"
    "when none is given); both are DOS paths of the machine in $ZEL_HOME/machine.ini. Before\n"
    "it overwrites a file it asks, and takes one key: y (yes), n (no), a (yes to all) or\n"
    "q (stop). A member that expands past N times the archive's size and past 1 GiB is\n"
    "refused (default 100; --ratio=0 turns the check off).\n"
    "\n"
    "exit status: 0 all extracted, 1 some members refused, encrypted or kept, 2 the archive\n"
    "is damaged, 3 it cannot be opened, 4 the target cannot be reached, 5 the target disk is\n"
    "full or cannot be written.\n";

char lowered(char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
}

// One key answers: y, n, a or q. At a terminal other keys are ignored and Ctrl+C or Esc stops;
// from a file or a pipe the next character that is not blank answers, anything but y, a or q
// meaning no. The end of input keeps the file.
char askUser(std::string_view question) {
    std::cout << question << std::flush;
    // While the question waits, Ctrl+C is a key that stops, as Esc does.
    term::SingleKeys keys(false);
    char answer = 'n';
    for (;;) {
        char ch = 0;
        if (::read(STDIN_FILENO, &ch, 1) != 1) break;
        if (keys.active() && (ch == 3 || ch == 27)) {
            answer = 'q';
            break;
        }
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        char key = lowered(ch);
        bool known = key == 'y' || key == 'n' || key == 'a' || key == 'q';
        if (known || !keys.active()) {
            answer = known ? key : 'n';
            break;
        }
    }
    std::cout << answer << "\n";
    return answer;
}

struct Arguments {
    filemgr::UnzipOptions options;
    std::vector<std::string> names;
};

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--ratio=")) {
            std::string_view digits = arg.substr(8);
            auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), a.options.ratio);
            if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
                return std::nullopt;
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            a.names.emplace_back(arg);
        }
    }
    if (a.names.empty() || a.names.size() > 2) return std::nullopt;
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "/?")) {
        std::fwrite(Help.data(), 1, Help.size(), stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::puts("pkunzip (ZEL Desktop) " ZEL_VERSION);
        return 0;
    }
    auto args = parse(argc, argv);
    if (!args) {
        std::fprintf(stderr,
                     "usage: pkunzip [--ratio=N] ARCHIVE.ZIP [TARGET\\] (--help says more)\n");
        return static_cast<int>(filemgr::UnzipExit::BadTarget);
    }
    try {
        pc::MachineConfig config = pc::loadMachineConfigOrExit();
        pc::Machine machine{config};
        filemgr::UnzipConsole console{
            .say = [](std::string_view line) { std::cout << line << "\n"
                                                         << std::flush; },
            .ask = askUser};
        auto result = filemgr::Pkunzip(machine.dos(), args->names[0],
                                       args->names.size() == 2 ? args->names[1] : ".", console,
                                       args->options);
        return static_cast<int>(result);
    } catch (const std::exception& e) {
        std::cerr << "PKUNZIP: " << e.what() << "\n";
        return static_cast<int>(filemgr::UnzipExit::BadTarget);
    }
}
