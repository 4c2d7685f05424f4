#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace manual {

// BIOS colour attributes for each part of the reader's screen.
struct ColourScheme {
    std::uint8_t header;  // the line that stays on top
    std::uint8_t text;    // the document
    std::uint8_t status;  // the bottom line: keys, messages, prompts
    std::uint8_t match;   // the text a search found
    std::uint8_t help;    // the help box
};

inline constexpr int SchemeCount = 19;

const std::array<ColourScheme, SchemeCount>& colourSchemes();

// The program's arguments after its name: none gives scheme 0, one decimal number from 0 to 18
// gives that scheme, and anything else gives nothing (the caller prints the usage line).
std::optional<int> schemeFromArguments(std::span<const std::string_view> args);

inline constexpr std::string_view UsageLine = "usage: zeldocs [N]   (N = colour scheme, 0 to 18)";

}  // namespace manual
