#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "manual/colour_schemes.h"
#include "manual/manual_text.h"
#include "manual/reader.h"
#include "term/tty_frontend.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto scheme = manual::schemeFromArguments(args);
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
        while (!reader.finished()) {
            reader.render(screen);
            frontEnd.present(screen);
            if (const auto event = frontEnd.waitEvent(std::nullopt)) reader.handle(*event);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zeldocs: %s\n", error.what());
        return 1;
    }
    return 0;
}
