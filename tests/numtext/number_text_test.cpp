#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct DoubleCase {
    double value;
    const char* text;
};

TEST(DoubleToText, WritesFifteenSignificantDigitsInPlainOrExponentForm) {
    const std::vector<DoubleCase> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.0, "-1"},
        {0.5, ".5"},
        {-0.25, "-.25"},
        {2.5, "2.5"},
        {123.456, "123.456"},
        {1.0 / 3.0, ".333333333333333"},
        {2.0 / 3.0, ".666666666666667"},
        {-2.0 / 3.0, "-.666666666666667"},
        {0.1 + 0.2, ".3"},
        {100.0, "100"},
        // Fifteen digits before the point still fit; the sixteenth switches to the exponent.
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {1e15, "1D+15"},
        {-1e15, "-1D+15"},
        {1234567890123456789.0, "1.23456789012346D+18"},
        {1e100, "1D+100"},
        // Fifteen digits after the point still fit; a sixteenth switches to the exponent.
        {1e-15, ".000000000000001"},
        {-1e-15, "-.000000000000001"},
        {1.2e-14, ".000000000000012"},
        {1e-16, "1D-16"},
        {1.5e-15, "1.5D-15"},
        {1.5e-20, "1.5D-20"},
        {1.25e-5, ".0000125"},
        {123.000000000001, "123.000000000001"},
        {std::numeric_limits<double>::max(), "1.79769313486232D+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247D-324"},
        // Half up at the fifteenth digit, decided on the exact value.
        {123456789012345.6, "123456789012346"},
        {123456789012344.5, "123456789012345"},
        {1000000000000005.0, "1.00000000000001D+15"},
        {1000000000000025.0, "1.00000000000003D+15"},
        {999999999999999.4, "999999999999999"},
        {999999999999999.5, "1D+15"},
        // The doubles nearest these are .99999999999999944... and .99999999999999955...
        {.9999999999999995, ".999999999999999"},
        {.9999999999999996, "1"},
        // Exactly 2.421072493769444999855...: sixteen rounded digits would end in 5.
        {2.421072493769445, "2.42107249376944"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::doubleToText(c.value), c.text) << "value " << c.text;
    }
}

TEST(DoubleToText, SignedFormPutsABlankInFrontOfZeroAndPositiveValues) {
    EXPECT_EQ(engine::doubleToSignedText(0.0), " 0");
    EXPECT_EQ(engine::doubleToSignedText(2.5), " 2.5");
    EXPECT_EQ(engine::doubleToSignedText(0.5), " .5");
    EXPECT_EQ(engine::doubleToSignedText(1e15), " 1D+15");
    EXPECT_EQ(engine::doubleToSignedText(-0.25), "-.25");
    EXPECT_EQ(engine::doubleToSignedText(-1.5e-20), "-1.5D-20");
}

TEST(DoubleToText, ValuesBeyondTheRangeGiveAFixedWord) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(engine::doubleToText(inf), "inf");
    EXPECT_EQ(engine::doubleToText(-inf), "-inf");
    EXPECT_EQ(engine::doubleToText(std::nan("")), "nan");
}

struct SingleCase {
    float value;
    const char* text;
};

TEST(SingleToText, WritesSevenSignificantDigitsWithTheLetterE) {
    const std::vector<SingleCase> cases = {
        {0.0f, "0"},
        {1.5f, "1.5"},
        {-2.5f, "-2.5"},
        {0.1f, ".1"},
        {1.0f / 3.0f, ".3333333"},
        {2.0f / 3.0f, ".6666667"},
        {9999999.0f, "9999999"},
        {1e7f, "1E+07"},
        {16777216.0f, "1.677722E+07"},
        {1e-7f, ".0000001"},
        {1e-8f, "1E-08"},
        {1234566.5f, "1234567"},
        {1234567.5f, "1234568"},
        {9999999.5f, "1E+07"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::singleToText(c.value), c.text) << "value " << c.text;
    }
    EXPECT_EQ(engine::singleToSignedText(1.5f), " 1.5");
    EXPECT_EQ(engine::singleToSignedText(-1e-8f), "-1E-08");
}

TEST(IntegerToText, WritesPlainDigitsWithOptionalSignColumn) {
    EXPECT_EQ(engine::integerToText(0), "0");
    EXPECT_EQ(engine::integerToText(32767), "32767");
    EXPECT_EQ(engine::integerToText(-32768), "-32768");
    EXPECT_EQ(engine::integerToText(std::numeric_limits<std::int64_t>::min()),
              "-9223372036854775808");
    EXPECT_EQ(engine::integerToSignedText(0), " 0");
    EXPECT_EQ(engine::integerToSignedText(1440), " 1440");
    EXPECT_EQ(engine::integerToSignedText(-7), "-7");
}

struct TextCase {
    const char* text;
    double value;
};

TEST(TextToNumber, ReadsTheLeadingNumericPart) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TextCase> cases = {
        {"", 0.0},
        {"abc", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"D5", 0.0},
        {"5", 5.0},
        {"05", 5.0},
        {" 5", 5.0},
        {"  -.25", -0.25},
        {"+7", 7.0},
        {"-5", -5.0},
        {".5", 0.5},
        {"2.", 2.0},
        {"0.1", 0.1},
        {"12abc", 12.0},
        {"1.2.3", 1.2},
        {"1 2", 1.0},
        {"1,5", 1.0},
        {"1.5D+2", 150.0},
        {"1.5d-2", 0.015},
        {"2E3", 2000.0},
        {"2e+3", 2000.0},
        {"1E", 1.0},
        {"1E+", 1.0},
        {"1D+15", 1e15},
        {".333333333333333", 0.333333333333333},
        {"0000000000000000000001e-5", 1e-5},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1.79769313486232D+308", inf},
        {"1D400", inf},
        {"-1D400", -inf},
        {"1D-400", 0.0},
        {"4.94065645841247D-324", 4.94065645841247e-324},
        {"1E999999999999999999999", inf},
        {"0E999999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::textToNumber(c.text), c.value) << "text \"" << c.text << '"';
    }
}

TEST(TextToNumber, ReadsAVeryLongDigitStringAsOverflow) {
    EXPECT_EQ(engine::textToNumber(std::string(400, '9')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(engine::textToNumber("." + std::string(400, '0') + "1"), 0.0);
}

TEST(TextToNumber, ReadsBackWhatNumberToTextWrote) {
    const std::vector<double> values = {0.0,  1.0,     -1.0,    0.5,   1.0 / 3.0,  -2.0 / 7.0,
                                        1e15, 1.5e-20, 6.02e23, 1e-15, 123456.789, -9.87e-200};
    for (const double v : values) {
        const std::string text = engine::doubleToText(v);
        EXPECT_EQ(engine::doubleToText(engine::textToNumber(text)), text) << "text " << text;
        const std::string signedText = engine::doubleToSignedText(v);
        EXPECT_EQ(engine::doubleToText(engine::textToNumber(signedText)), text)
            << "text " << signedText;
    }
}

}  // namespace
