#include "manual/colour_schemes.h"

#include "term/screen.h"

namespace manual {
namespace {

using term::makeAttr;

constexpr ColourScheme scheme(int back, int fore, int barBack, int barFore, int matchBack,
                              int matchFore) {
    return {makeAttr(barFore, barBack), makeAttr(fore, back), makeAttr(barFore, barBack),
            makeAttr(matchFore, matchBack), makeAttr(barFore, barBack)};
}

// Colour numbers: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white,
// 8 grey, and 9 to 15 their bright forms.
constexpr std::array<ColourScheme, SchemeCount> Schemes = {
    scheme(1, 15, 3, 0, 14, 0),    // 0: white on blue, cyan bars
    scheme(0, 7, 7, 0, 6, 15),     // 1: plain grey on black
    scheme(0, 10, 2, 0, 10, 0),    // 2: green screen
    scheme(0, 14, 6, 0, 14, 0),    // 3: amber screen
    scheme(7, 0, 1, 15, 4, 15),    // 4: black on white, blue bars
    scheme(3, 0, 1, 14, 15, 1),    // 5: black on cyan
    scheme(1, 14, 4, 15, 15, 4),   // 6: yellow on blue, red bars
    scheme(4, 15, 0, 14, 14, 4),   // 7: white on red
    scheme(2, 15, 0, 10, 14, 0),   // 8: white on green
    scheme(5, 15, 0, 13, 14, 5),   // 9: white on magenta
    scheme(0, 11, 3, 0, 11, 0),    // 10: cyan on black
    scheme(8, 15, 0, 7, 14, 0),    // 11: white on grey
    scheme(6, 15, 0, 14, 15, 6),   // 12: white on brown
    scheme(1, 11, 9, 15, 11, 1),   // 13: cyan on blue
    scheme(0, 15, 4, 15, 12, 15),  // 14: white on black, red bars
    scheme(7, 1, 3, 15, 1, 15),    // 15: blue on white
    scheme(0, 13, 5, 15, 13, 0),   // 16: magenta on black
    scheme(3, 1, 1, 11, 1, 14),    // 17: blue on cyan
    scheme(0, 12, 4, 14, 12, 0),   // 18: red on black
};

}  // namespace

const std::array<ColourScheme, SchemeCount>& colourSchemes() {
    return Schemes;
}

std::optional<int> schemeFromArguments(std::span<const std::string_view> args) {
    if (args.empty()) return 0;
    if (args.size() > 1) return std::nullopt;
    const std::string_view arg = args.front();
    if (arg.empty() || arg.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : arg) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value >= SchemeCount) return std::nullopt;
    return value;
}

}  // namespace manual
