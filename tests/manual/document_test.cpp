/*
 * Checks how UTF-8 text becomes the lines of a manual: split at line ends, tabs filled out with
 * spaces, characters turned into single code page 437 bytes. The first line serves as header and
 * the rest as body. The search that ignores case is tested on plain strings.
 */
#include "manual/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Document, SplitsLinesAtEveryLineEndAndExpandsTabsToEightColumns) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A final line end adds no empty line, yet empty text still gives one. In ab, tab, c the tab
    // adds six spaces to reach column 8; after eight characters it adds a full eight.
    const std::vector<Case> cases = {
        {"head\nbody\n", {"head", "body"}},
        {"head\r\nbody\r\n", {"head", "body"}},
        {"head\rbody\rlast", {"head", "body", "last"}},
        {"head\n\n\nend", {"head", "", "", "end"}},
        {"", {""}},
        {"\tx", {"        x"}},
        {"ab\tc\td", {"ab      c       d"}},
        {"1234567\t8", {"1234567 8"}},
        {"12345678\t9", {"12345678        9"}},
    };
    for (const auto& c : cases) {
        const auto doc = manual::Document::fromUtf8(c.text);
        EXPECT_EQ(doc.lines(), c.lines) << "text: " << testing::PrintToString(c.text);
    }
}

TEST(Document, KeepsBoxCharactersAsCodePage437AndMarksTheRest) {
    // The Chinese character takes three bytes but gives one question mark, and so does the stray
    // byte FF.
    const auto doc = manual::Document::fromUtf8("\u250c\u2500\u2510 \u00e9 \u4e2d \xff!");
    EXPECT_EQ(doc.header(), "\xDA\xC4\xBF \x82 ? ?!");
    EXPECT_EQ(manual::cp437ToUtf8("\xDA\xC4\xBF \x82"), "\u250c\u2500\u2510 \u00e9");
}

TEST(Document, HeaderIsTheFirstLineAndTheBodyTheRest) {
    const auto doc = manual::Document::fromUtf8("top\none\ntwo\n");
    EXPECT_EQ(doc.header(), "top");
    ASSERT_EQ(doc.body().size(), 2u);
    EXPECT_EQ(doc.body()[1], "two");
}

TEST(Document, FindIgnoringCaseMatchesLettersOfEitherCaseOnly) {
    struct Case {
        std::string line, needle;
        std::size_t from, expected;
    };
    const auto none = std::string::npos;
    // An empty needle and a start past the end find nothing. In the third case the search from 1
    // passes over the match at 0 and finds the one at 8.
    const std::vector<Case> cases = {
        {"The REBOOT button", "reboot", 0, 4},
        {"The REBOOT button", "Button", 0, 11},
        {"reboot, reboot", "REBOOT", 1, 8},
        {"reboot", "reboots", 0, none},
        {"\x82t\x82", "\x90T", 0, none},  // accented letters are not folded
        {"abc", "", 0, none},
        {"abc", "c", 4, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manual::findIgnoringCase(c.line, c.needle, c.from), c.expected)
            << "'" << c.needle << "' in '" << c.line << "' from " << c.from;
    }
}

}  // namespace
