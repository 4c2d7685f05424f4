// PKUNZIP ARCHIVE [TARGET\]: extracts a zip archive into a directory, both given as DOS paths
// of the desktop's machine (its drives from ZEL_HOME/machine.ini), so that the file manager's
// UNZIP reaches host directories and diskette images alike.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "filemgr/pkunzip.h"
#include "pc/config.h"
#include "pc/machine.h"

namespace {

// One answer from the keyboard: the first letter of a line; end of input keeps the file.
char askUser(std::string_view question) {
    std::cout << question << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cout << "\n";
        return 'n';
    }
    for (char ch : line) {
        if (ch == ' ' || ch == '\t') continue;
        char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        return lower == 'y' || lower == 'a' || lower == 'q' ? lower : 'n';
    }
    return 'n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::string_view(argv[1]) == "/?") {
        std::cout << "Usage: PKUNZIP ARCHIVE.ZIP [TARGET\\]\n"
                     "Extracts every file of the archive into the target directory (the current\n"
                     "directory when none is given). Asks before it overwrites a file.\n";
        return argc == 2 ? 0 : 4;
    }
    try {
        pc::MachineConfig config = pc::loadMachineConfigOrExit();
        pc::Machine machine{config};
        filemgr::UnzipConsole console{
            .say = [](std::string_view line) { std::cout << line << "\n"
                                                         << std::flush; },
            .ask = askUser};
        auto result = filemgr::Pkunzip(machine.dos(), argv[1], argc == 3 ? argv[2] : ".", console);
        return static_cast<int>(result);
    } catch (const std::exception& e) {
        std::cerr << "PKUNZIP: " << e.what() << "\n";
        return static_cast<int>(filemgr::UnzipExit::BadTarget);
    }
}
