// The keys a test types carry the scan codes a PC keyboard sends with them, shifted or not.
#include "pc/cpu/headless_terminal.h"

#include <gtest/gtest.h>

TEST(HeadlessTerminal, TypedCharactersCarryTheirKeysScanCodes) {
    struct Case {
        char c;
        std::uint8_t scan;
    } cases[] = {{'a', 0x1E}, {'A', 0x1E},  {'1', 0x02},    {'!', 0x02},   {'p', 0x19},
                 {'{', 0x1A}, {';', 0x27},  {':', 0x27},    {'"', 0x28},   {'~', 0x29},
                 {'m', 0x32}, {'<', 0x33},  {'?', 0x35},    {'\\', 0x2B},  {'|', 0x2B},
                 {' ', 0x39}, {'\r', 0x1C}, {'\x1b', 0x01}, {'\x03', 0x2E}};
    for (const auto& k : cases) EXPECT_EQ(pc::scanCodeOf(k.c), k.scan) << k.c;
}
