/*
 * Starts the manual's reader on the terminal, or answers one of two lone options and quits. The
 * other arguments become a colour scheme number; then one loop draws the reader into a screen
 * buffer, presents it and hands the next event back to the reader. Exit status is 0 for a normal
 * end, 1 for an exception and 2 for arguments that give no scheme.
 */
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "manual/colour_schemes.h"
#include "manual/manual_text.h"
#include "manual/reader.h"
#include "term/tty_frontend.h"

namespace {

constexpr std::string_view Help =
    "zeldocs: the manual of ZEL Desktop, on the text screen\n"
    "\n"
    "usage: zeldocs [N]        read the manual; N is a colour scheme, 0 to 18\n"
    "       zeldocs --help     this text\n"
    "       zeldocs --version  the version\n"
    "\n"
    "environment:\n"
    "  ZEL_PRINTER_FILE        printing appends to this file instead of using the printer\n"
    "\n"
    "In the reader, F1 lists its keys.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fwrite(Help.data(), 1, Help.size(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::puts("zeldocs (ZEL Desktop) " ZEL_VERSION);
        return 0;
    }
    const auto scheme = manual::schemeFromArguments(args);
    // Usage errors are settled before the front end is built, so the line goes to stderr while the
    // terminal is untouched.
    if (!scheme) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(manual::UsageLine.size()),
                     manual::UsageLine.data());
        return 2;
    }
    try {
        manual::Reader reader(manual::Document::fromUtf8(manual::manualText()),
                              manual::colourSchemes()[static_cast<std::size_t>(*scheme)],
                              manual::PrinterSettings::fromEnvironment());
        term::TtyFrontEnd frontEnd;
        term::ScreenBuffer screen;
        // A terminal that has gone (hung up on while SIGHUP is ignored) ends the reader.
        while (!reader.finished() && !frontEnd.inputEnded()) {
            reader.render(screen);
            frontEnd.present(screen);
            // A wait may yield no event; the loop then tests inputEnded() again before it redraws.
            if (const auto event = frontEnd.waitEvent(std::nullopt)) reader.handle(*event);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zeldocs: %s\n", error.what());
        return 1;
    }
    return 0;
}
