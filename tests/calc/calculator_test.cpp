/*
 * Exercises the calculator's logic without a window: keys go in as character codes, and the
 * outcome, display and state are checked. The shared key sequences cover ordinary use, while other
 * tests pin down which codes have a meaning and which parts of the state survive load, clearEntry
 * and clearAll. The last tests cover the decimal separator, first from a given locale and then
 * from LC_ALL, which LcAll sets and puts back.
 */
#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <locale>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "key_sequences.h"

namespace {

// Types the keys and returns what the window was asked to do, as "beep" or "title: text".
std::string type(calc::Calculator& calculator, const std::string& keys) {
    std::string events;
    for (const std::string& token : calc_test::keyTokens(keys)) {
        const calc::Outcome outcome = calculator.keyPress(calc_test::keyCode(token));
        std::string event;
        // A key adds at most one event, and a beep hides a message if an outcome carries both.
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

TEST(Calculator, KeySequencesGiveTheirDisplays) {
    for (const auto& c : calc_test::keySequenceCases()) {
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
    // Each prefix leaves the calculator in a different state: fresh, after an operator, within the
    // second number, after a decimal point, after a division by zero, and after clearing the
    // entry.
    for (const std::string prefix : {"", "2 +", "2 + 3", "1 . 5", "5 / 0 =", "2 [CE]"}) {
        // These are character codes, so 9 and 0 are not the digit keys, which are 48 to 57. The
        // int{} forms give the list a single element type.
        for (const int key : {int{'a'}, int{'Z'}, int{' '}, int{'('}, 9, 0, 255, 1000, -1}) {
            calc::Calculator calculator;
            calculator.load(".");
            type(calculator, prefix);
            // Taken as a copy, so the key press cannot change the value it is compared with.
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
    // Operators are numbered + 0, - 1, * 2, / 3 and = 4, with Enter (13) sharing 4. Comma and
    // point both mean Decimal, whatever the separator.
    const std::map<int, calc::KeyRoute> meaningful = {
        {8, {KeyAction::ClearEntry}},   {13, {KeyAction::Operator, 4}},
        {27, {KeyAction::ClearAll}},    {37, {KeyAction::Percent}},
        {42, {KeyAction::Operator, 2}}, {43, {KeyAction::Operator, 0}},
        {44, {KeyAction::Decimal}},     {45, {KeyAction::Operator, 1}},
        {46, {KeyAction::Decimal}},     {47, {KeyAction::Operator, 3}},
        {61, {KeyAction::Operator, 4}},
    };
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int code = -32768; code <= 32767; ++code) {
        calc::KeyRoute expected{KeyAction::Beep};
        if (code >= 48 && code <= 57) {
            expected = {KeyAction::Digit, code - 48};
        } else if (const auto it = meaningful.find(code); it != meaningful.end()) {
            expected = it->second;
        }
        const calc::KeyRoute route = calc::routeKey(static_cast<std::int16_t>(code));
        ASSERT_EQ(route.action, expected.action) << "code " << code;
        // The index is compared just for digits and operators, where it selects something: code 53
        // must give digit 5.
        if (expected.action == KeyAction::Digit || expected.action == KeyAction::Operator) {
            ASSERT_EQ(route.index, expected.index) << "code " << code;
        }
    }
}

TEST(Calculator, LoadResetsTheEntryButKeepsAccumulatorAndOperand) {
    calc::Calculator calculator;
    calculator.load(".");
    // The 1 typed after = starts a new calculation, so + leaves 1 in the accumulator, not 42. The
    // second load must keep that 1 while dropping the pending operator.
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
    // The + works out 8 - 3, leaving accumulator 5 and operand 3. The unfinished "1." has not
    // become an operand, so clearing it leaves both as they are.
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
        // std::locale throws std::runtime_error for a name that is not installed; the loop then
        // tries the next spelling or country.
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
        // Copied before setenv, which may invalidate the pointer. If there was no value, saved_
        // stays empty and the destructor unsets the variable.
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
        // The braces end each setting before the next begins. LC_ALL outranks LANG and LC_NUMERIC,
        // so the user's own settings do not affect the result.
        const LcAll c("C");
        EXPECT_EQ(calc::userDecimalSeparator(), ".");
    }
    {
        // A locale name the system does not know must fall back to the point.
        const LcAll unknown("xx_NOWHERE.UTF-8");
        EXPECT_EQ(calc::userDecimalSeparator(), ".");
    }
    const auto comma = commaLocale();
    if (!comma) {
        GTEST_SKIP() << "no comma locale generated (package locales, locale-gen de_DE.UTF-8)";
    }
    // The temporary name lasts until the constructor returns, which is enough because setenv
    // copies the text.
    const LcAll german(comma->name().c_str());
    EXPECT_EQ(calc::userDecimalSeparator(), ",");
}

}  // namespace
