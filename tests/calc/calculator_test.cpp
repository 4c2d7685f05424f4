#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keys are written as space-separated tokens: "[C]" is Esc (clear all), "[CE]" is Backspace
// (clear entry), "[Enter]" is Enter, and any other token is typed character by character.
std::vector<std::int16_t> keyCodes(const std::string& keys) {
    std::vector<std::int16_t> codes;
    std::istringstream tokens(keys);
    std::string token;
    while (tokens >> token) {
        if (token == "[C]") {
            codes.push_back(27);
        } else if (token == "[CE]") {
            codes.push_back(8);
        } else if (token == "[Enter]") {
            codes.push_back(13);
        } else {
            for (const char c : token) {
                codes.push_back(static_cast<std::int16_t>(c));
            }
        }
    }
    return codes;
}

// Types the keys and returns what the window was asked to do, as "beep" or "title: text".
std::string type(calc::Calculator& calculator, const std::string& keys) {
    std::string events;
    for (const std::int16_t code : keyCodes(keys)) {
        const calc::Outcome outcome = calculator.keyPress(code);
        std::string event;
        if (outcome.beep) {
            event = "beep";
        } else if (outcome.message) {
            event = outcome.message->title + ": " + outcome.message->text;
        }
        if (!event.empty()) {
            events += (events.empty() ? "" : " | ") + event;
        }
    }
    return events;
}

struct KeyCase {
    std::string separator;
    std::string keys;
    std::string display;
    double accumulator;
    std::string events;
};

TEST(Calculator, KeySequencesGiveTheirDisplays) {
    const std::string big = "1" + std::string(200, '0');
    const std::string huge(400, '9');
    const std::vector<KeyCase> cases = {
        {".", "2 + 3 =", "5", 5, ""},
        {".", "2 + 3 = * 4 =", "20", 20, ""},
        {".", "2 + 3 = * 4 = =", "20", 20, ""},
        {".", "2 + 3 +", "5", 5, ""},
        {".", "2 + 3 + 4 =", "9", 9, ""},
        {".", "7 =", "7", 7, ""},
        {".", "7 = 4 =", "4", 4, ""},
        {".", "5 - 8 = * 2 =", "-6", -6, ""},
        {".", "6 * 7 [Enter]", "42", 42, ""},
        {".", "9 + - 4 =", "5", 5, ""},
        {".", "5 / 0 =", "5", 5, "Calculator: Can't divide by zero"},
        {".", "5 / 0 = + 1 =", "6", 6, "Calculator: Can't divide by zero"},
        {".", "1 / 3 =", ".333333333333333", 1.0 / 3.0, ""},
        // The "*" reloads the accumulator from the fifteen digits on the display.
        {".", "1 / 3 = * 3 =", ".999999999999999", 0.333333333333333 * 3, ""},
        {".", ". 1 + . 2 =", ".3", 0.1 + 0.2, ""},
        {".", "200 + 10 %", "20", 200, ""},
        {".", "200 + 10 % =", "220", 220, ""},
        // Percent keeps the number being typed open, so a digit extends the percentage.
        {".", "200 + 10 % 5 =", "405", 405, ""},
        {".", "8 * 3 = [C] 50 %", "12", 24, ""},
        {".", "2 + [CE] =", "0", 0, ""},
        {".", "2 + 5 [CE] 3 =", "5", 5, ""},
        {".", "2 + 3 = [CE] 4 =", "4", 4, ""},
        {".", "2 + [C] 3 =", "3", 3, ""},
        {".", "0 5", "05", 0, ""},
        {".", "0 5 +", "05", 5, ""},
        {".", ".", "0.", 0, ""},
        {".", ". 5 . 2", "0.52", 0, ""},
        {".", "3 + .", "0.", 3, ""},
        {".", "2 , 5 * 2 =", "5", 5, ""},
        {".", "100000000 * 10000000 =", "1D+15", 1e15, ""},
        {".", "100000000 * 10000000 = * 10 =", "1D+16", 1e16, ""},
        {".", ". 000000000000001 * . 1 =", "1D-16", 1e-15 * 0.1, ""},
        {".", "2 + 3 a", "3", 2, "beep"},
        {".", "2 + 3 a =", "5", 5, "beep"},
        // Beyond double precision the accumulator stays and is shown again.
        {".", big + " * " + big + " =", "1D+200", 1e200, "Calculator: Overflow"},
        {".", big + " * " + big + " = [C] 2 + 3 =", "5", 5, "Calculator: Overflow"},
        {".", "4 + " + huge + " =", "4", 4, "Calculator: Overflow"},
        {".", huge + " +", "0", 0, "Calculator: Overflow"},
        {".", big + " + " + big + " %", big, 1e200, "Calculator: Overflow"},
        {",", "1 . 5 + 1 , 2 5 =", "2,75", 2.75, ""},
        {",", "1 / 4 =", ",25", 0.25, ""},
        {",", ",", "0,", 0, ""},
        {",", ". 5 .", "0,5", 0, ""},
        {",", "200 + 10 , 5 %", "21", 200, ""},
        {",", "1 / 8 = * 2 =", ",25", 0.25, ""},
    };
    for (const auto& c : cases) {
        calc::Calculator calculator;
        calculator.load(c.separator);
        const std::string events = type(calculator, c.keys);
        const std::string label = "keys \"" + c.keys + "\" with separator " + c.separator;
        EXPECT_EQ(calculator.display(), c.display) << label;
        EXPECT_EQ(calculator.state().Accumulator, c.accumulator) << label;
        EXPECT_EQ(events, c.events) << label;
    }
}

TEST(Calculator, KeysWithoutAMeaningBeepAndChangeNothing) {
    for (const std::string prefix : {"", "2 +", "2 + 3", "1 . 5", "5 / 0 =", "2 [CE]"}) {
        for (const int key : {int{'a'}, int{'Z'}, int{' '}, int{'('}, 9, 0, 255, 1000, -1}) {
            calc::Calculator calculator;
            calculator.load(".");
            type(calculator, prefix);
            const calc::State before = calculator.state();
            const calc::Outcome outcome = calculator.keyPress(static_cast<std::int16_t>(key));
            EXPECT_TRUE(outcome.beep) << "key " << key << " after \"" << prefix << '"';
            EXPECT_FALSE(outcome.message) << "key " << key << " after \"" << prefix << '"';
            EXPECT_EQ(calculator.state(), before) << "key " << key << " after \"" << prefix << '"';
        }
    }
}

TEST(Calculator, KeyTrapRoutesEveryCharacterCode) {
    using calc::KeyAction;
    const std::map<int, calc::KeyRoute> meaningful = {
        {8, {KeyAction::ClearEntry}},   {13, {KeyAction::Operator, 4}},
        {27, {KeyAction::ClearAll}},    {37, {KeyAction::Percent}},
        {42, {KeyAction::Operator, 2}}, {43, {KeyAction::Operator, 0}},
        {44, {KeyAction::Decimal}},     {45, {KeyAction::Operator, 1}},
        {46, {KeyAction::Decimal}},     {47, {KeyAction::Operator, 3}},
        {61, {KeyAction::Operator, 4}},
    };
    for (int code = -32768; code <= 32767; ++code) {
        calc::KeyRoute expected{KeyAction::Beep};
        if (code >= 48 && code <= 57) {
            expected = {KeyAction::Digit, code - 48};
        } else if (const auto it = meaningful.find(code); it != meaningful.end()) {
            expected = it->second;
        }
        const calc::KeyRoute route = calc::routeKey(static_cast<std::int16_t>(code));
        ASSERT_EQ(route.action, expected.action) << "code " << code;
        if (expected.action == KeyAction::Digit || expected.action == KeyAction::Operator) {
            ASSERT_EQ(route.index, expected.index) << "code " << code;
        }
    }
}

TEST(Calculator, LoadResetsTheEntryButKeepsAccumulatorAndOperand) {
    calc::Calculator calculator;
    calculator.load(".");
    type(calculator, "6 * 7 = 1 +");
    calculator.load(",");
    const calc::State& s = calculator.state();
    EXPECT_EQ(s.Accumulator, 1);
    EXPECT_EQ(s.Operand, 1);
    EXPECT_EQ(s.OperandCount, 0);
    EXPECT_EQ(s.InputKind, calc::Input::NONE);
    EXPECT_EQ(s.PendingOp, "");
    EXPECT_FALSE(s.PointEntered);
    EXPECT_EQ(s.DecimalSep, ",");
    EXPECT_EQ(calculator.display(), "0");
}

TEST(Calculator, ClearAllKeepsAccumulatorAndClearEntryKeepsTheCount) {
    calc::Calculator calculator;
    calculator.load(".");
    type(calculator, "8 - 3 + 1 .");
    calculator.clearEntry();
    EXPECT_EQ(calculator.state().OperandCount, 1);
    EXPECT_EQ(calculator.state().PendingOp, "+");
    EXPECT_EQ(calculator.state().InputKind, calc::Input::CE);
    EXPECT_FALSE(calculator.state().PointEntered);
    calculator.clearAll();
    EXPECT_EQ(calculator.state().OperandCount, 0);
    EXPECT_EQ(calculator.state().PendingOp, "");
    EXPECT_EQ(calculator.state().InputKind, calc::Input::NONE);
    EXPECT_EQ(calculator.state().Accumulator, 5);
    EXPECT_EQ(calculator.state().Operand, 3);
    EXPECT_EQ(calculator.display(), "0");
}

std::optional<std::locale> commaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        try {
            return std::locale(name);
        } catch (const std::runtime_error&) {
        }
    }
    return std::nullopt;
}

TEST(DecimalSeparator, FollowsTheLocalesNumberFormatting) {
    EXPECT_EQ(calc::decimalSeparatorOf(std::locale::classic()), ".");
    const auto comma = commaLocale();
    if (!comma) {
        GTEST_SKIP() << "no comma locale generated (package locales, locale-gen de_DE.UTF-8)";
    }
    EXPECT_EQ(calc::decimalSeparatorOf(*comma), ",");
}

// Sets LC_ALL for the test's lifetime and restores it afterwards.
class LcAll {
  public:
    explicit LcAll(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) {
            saved_ = old;
        }
        setenv("LC_ALL", value, 1);
    }
    ~LcAll() {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    LcAll(const LcAll&) = delete;
    LcAll& operator=(const LcAll&) = delete;

  private:
    std::optional<std::string> saved_;
};

TEST(DecimalSeparator, UserSettingsChooseTheSeparator) {
    {
        const LcAll c("C");
        EXPECT_EQ(calc::userDecimalSeparator(), ".");
    }
    {
        const LcAll unknown("xx_NOWHERE.UTF-8");
        EXPECT_EQ(calc::userDecimalSeparator(), ".");
    }
    const auto comma = commaLocale();
    if (!comma) {
        GTEST_SKIP() << "no comma locale generated (package locales, locale-gen de_DE.UTF-8)";
    }
    const LcAll german(comma->name().c_str());
    EXPECT_EQ(calc::userDecimalSeparator(), ",");
}

}  // namespace
