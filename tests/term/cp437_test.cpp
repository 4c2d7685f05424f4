#include "term/cp437.h"

#include <gtest/gtest.h>

#include "term/base64.h"

namespace {

TEST(Cp437, EveryByteButNulRoundTripsThroughUnicode) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(term::unicodeToCp437(term::cp437ToUnicode(byte)), byte) << "byte " << b;
    }
}

TEST(Cp437, EveryGlyphIsDistinctAndItsUtf8MatchesItsCodePoint) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        std::string expected;
        term::appendUtf8(expected, term::cp437ToUnicode(byte));
        EXPECT_EQ(term::cp437ToUtf8(byte), expected) << "byte " << b;
        for (int other = 1; other < b; ++other) {
            EXPECT_NE(term::cp437ToUnicode(static_cast<std::uint8_t>(other)),
                      term::cp437ToUnicode(byte))
                << "bytes " << other << " and " << b;
        }
    }
}

TEST(Cp437, GlyphsOfTheControlRangeAndTheGraphicSet) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x00, " "},      {0x01, "\u263A"}, {0x02, "\u263B"}, {0x03, "\u2665"}, {0x07, "\u2022"},
        {0x0A, "\u25D9"}, {0x0D, "\u266A"}, {0x10, "\u25BA"}, {0x18, "\u2191"}, {0x1B, "\u2190"},
        {0x1F, "\u25BC"}, {0x20, " "},      {0x41, "A"},      {0x7E, "~"},      {0x7F, "\u2302"},
        {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0x9E, "\u20A7"}, {0xA8, "\u00BF"}, {0xB0, "\u2591"},
        {0xB1, "\u2592"}, {0xB2, "\u2593"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xC9, "\u2554"},
        {0xCD, "\u2550"}, {0xBC, "\u255D"}, {0xDB, "\u2588"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"},
        {0xE3, "\u03C0"}, {0xEA, "\u03A9"}, {0xF8, "\u00B0"}, {0xFB, "\u221A"}, {0xFE, "\u25A0"},
        {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(term::cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Cp437, TypedCharactersMapBackOrNot) {
    struct Case {
        char32_t cp;
        std::optional<std::uint8_t> byte;
    };
    const Case cases[] = {
        {U' ', 0x20},
        {U'a', 'a'},
        {U'\u00E9', 0x82},
        {U'\u00FC', 0x81},
        {U'\u00A3', 0x9C},
        {U'\u00DF', 0xE1},
        {U'\u03B2', 0xE1},
        {U'\u00B5', 0xE6},
        {U'\u03BC', 0xE6},
        {U'\u2126', 0xEA},
        {U'\u00BD', 0xAB},
        {U'\u2591', 0xB0},
        {U'\u20AC', std::nullopt},
        {U'\u4E00', std::nullopt},
        {U'\U0001F600', std::nullopt},
        {U'\u00C0', std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(term::unicodeToCp437(c.cp), c.byte) << "code point " << std::hex << int(c.cp);
    }
}

TEST(Cp437, TextForOtherProgramsKeepsLineBreaksAndTabs) {
    struct Case {
        std::string cp437;
        std::string utf8;
    };
    const Case cases[] = {
        {"one\r\ntwo", "one\ntwo"},
        {"a\rb\nc", "a\nb\nc"},
        {"\r\n\r\n", "\n\n"},
        {"col\tcol", "col\tcol"},
        {"\x01 \x82t\xe9", "\u263A \u00E9t\u0398"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(term::cp437TextToUtf8Lines(c.cp437), c.utf8) << c.cp437;
    }
    EXPECT_EQ(term::cp437TextToUtf8("a\r\n"), "a\u266A\u25D9");
}

TEST(Base64, EncodesWithPadding) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                          {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& c : cases) EXPECT_EQ(term::base64Encode(c.in), c.out) << c.in;
}

}  // namespace
