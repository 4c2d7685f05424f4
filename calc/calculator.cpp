/*
 * Runs a calculator that works strictly from left to right, as a state machine over the text on
 * its display. Digits and the decimal separator build that text; an operator reads it as a number,
 * combines it with the accumulator by the operator pressed before, and writes the result back as
 * text. InputKind decides whether the next digit extends the number or starts a new one, and
 * OperandCount whether an operation is due. Failures come back as a notice in the Outcome, with
 * the accumulator unchanged.
 */
#include "calc/calculator.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/number_text.h"

namespace calc {

// Keys are character codes; 8, 13 and 27 are Backspace, Enter and Escape. Operator indices follow
// the order + - * / =, which the callers use to look up the caption.
KeyRoute routeKey(std::int16_t key) {
    if (key >= '0' && key <= '9') {
        return {KeyAction::Digit, key - '0'};
    }
    switch (key) {
        case 8:
            return {KeyAction::ClearEntry};
        case 13:
            return {KeyAction::Operator, 4};
        case 27:
            return {KeyAction::ClearAll};
        case '%':
            return {KeyAction::Percent};
        case '*':
            return {KeyAction::Operator, 2};
        case '+':
            return {KeyAction::Operator, 0};
        // Both keys mean the decimal separator whatever the locale; decimal() then writes the one
        // in use.
        case ',':
        case '.':
            return {KeyAction::Decimal};
        case '-':
            return {KeyAction::Operator, 1};
        case '/':
            return {KeyAction::Operator, 3};
        case '=':
            return {KeyAction::Operator, 4};
        default:
            return {KeyAction::Beep};
    }
}

std::string decimalSeparatorOf(const std::locale& locale) {
    std::ostringstream formatted;
    formatted.imbue(locale);
    // 1.5 has no thousands to group, so a comma in the output can only be the decimal separator. A
    // locale that uses neither comma nor point is treated as using a point.
    formatted << std::fixed << std::setprecision(1) << 1.5;
    return formatted.str().find(',') != std::string::npos ? "," : ".";
}

std::string userDecimalSeparator() {
    try {
        // The empty name selects the user's preferred locale, and the constructor throws if the
        // system doesn't support it.
        return decimalSeparatorOf(std::locale(""));
    } catch (const std::runtime_error&) {
        return ".";
    }
}

void Calculator::load(std::string decimalSep) {
    state_.PointEntered = false;
    state_.OperandCount = 0;
    state_.InputKind = Input::NONE;
    state_.PendingOp.clear();
    state_.DecimalSep = std::move(decimalSep);
    // A freshly loaded form shows its display's design value.
    state_.Display.assign(1, '0');
}

void Calculator::digit(std::string_view caption) {
    // After an operator or a clear the display holds an old value, which the first digit replaces
    // instead of extending.
    if (state_.InputKind != Input::NUMS) {
        state_.Display.clear();
        state_.PointEntered = false;
    }
    state_.Display += caption;
    state_.InputKind = Input::NUMS;
}

void Calculator::decimal() {
    // A number begun with the separator gets a leading 0, as in "0.5". A second separator is
    // ignored: the keys 1 . 5 . 2 give "1.52".
    if (state_.InputKind != Input::NUMS) {
        state_.Display = "0" + state_.DecimalSep;
    } else if (!state_.PointEntered) {
        state_.Display += state_.DecimalSep;
    }
    state_.PointEntered = true;
    state_.InputKind = Input::NUMS;
}

// For 2 + 3 * 4 = the + loads 2, the * applies the + and shows 5, and the = applies the * and
// shows 20. Each operator carries out the one before it and then waits its turn in PendingOp.
Outcome Calculator::operate(std::string_view caption) {
    Outcome outcome;
    // Only a typed number counts as an operand, so in 2 + * 3 the * merely replaces the +.
    if (state_.InputKind == Input::NUMS) {
        ++state_.OperandCount;
    }
    if (state_.OperandCount == 1) {
        outcome = loadAccumulator();
    }
    if (state_.OperandCount == 2) {
        outcome = applyPendingOp();
        // The accumulator now serves as the left operand of the next operation, also after a
        // failure, when it still holds its earlier value.
        state_.OperandCount = 1;
    }
    state_.InputKind = Input::OPS;
    state_.PendingOp = caption;
    return outcome;
}

Outcome Calculator::loadAccumulator() {
    const auto value = readDisplay();
    if (!value) {
        return overflow();
    }
    state_.Accumulator = *value;
    return {};
}

Outcome Calculator::applyPendingOp() {
    const auto value = readDisplay();
    if (!value) {
        return overflow();
    }
    state_.Operand = *value;
    // Tested before dividing, because a double division by zero gives infinity or NaN and would be
    // reported as an overflow. The accumulator stays, so 8 / 0 = shows 8 again.
    if (state_.PendingOp == "/" && state_.Operand == 0) {
        show(state_.Accumulator);
        return {false, Notice{std::string(kDivideByZero), std::string(kTitle)}};
    }
    const double result = pendingResult();
    // Checked before the accumulator is assigned, so a result too large for a double doesn't
    // destroy the last good value.
    if (!std::isfinite(result)) {
        return overflow();
    }
    state_.Accumulator = result;
    show(state_.Accumulator);
    return {};
}

double Calculator::pendingResult() const {
    const double a = state_.Accumulator;
    const double b = state_.Operand;
    const std::string& op = state_.PendingOp;
    if (op == "+") {
        return a + b;
    }
    if (op == "-") {
        return a - b;
    }
    if (op == "*") {
        return a * b;
    }
    if (op == "/") {
        return a / b;
    }
    // After = a newly typed number starts a fresh calculation, so the old accumulator is dropped:
    // 2 + 3 = 7 + leaves 7.
    if (op == "=") {
        return b;
    }
    return a;
}

// Takes the display as a percentage of the accumulator but leaves the pending operation alone. In
// 200 + 10 % the display becomes 20, and since InputKind still says a number was typed, = then
// gives 220.
Outcome Calculator::percent() {
    const auto value = readDisplay();
    // HUGE_VAL sends an unreadable display down the same path as a result that is too large.
    const double r = value ? *value * state_.Accumulator / 100 : HUGE_VAL;
    if (!std::isfinite(r)) {
        // The percentage cannot be shown; the display keeps the number it was taken of.
        return {false, Notice{std::string(kOverflow), std::string(kTitle)}};
    }
    show(r);
    return {};
}

void Calculator::clearAll() {
    state_.Display.assign(1, '0');
    state_.PointEntered = false;
    state_.OperandCount = 0;
    state_.InputKind = Input::NONE;
    state_.PendingOp.clear();
}

// The accumulator, operand count and pending operator survive, so only the number being typed is
// lost: 8 + 5, clear entry, 2 = gives 10.
void Calculator::clearEntry() {
    state_.Display.assign(1, '0');
    state_.PointEntered = false;
    state_.InputKind = Input::CE;
}

Outcome Calculator::keyPress(std::int16_t key) {
    const KeyRoute route = routeKey(key);
    switch (route.action) {
        case KeyAction::Digit:
            digit(std::string(1, static_cast<char>('0' + route.index)));
            return {};
        case KeyAction::Decimal:
            decimal();
            return {};
        case KeyAction::Operator:
            return operate(kOperatorCaptions[static_cast<std::size_t>(route.index)]);
        case KeyAction::Percent:
            return percent();
        case KeyAction::ClearAll:
            clearAll();
            return {};
        case KeyAction::ClearEntry:
            clearEntry();
            return {};
        case KeyAction::Beep:
            break;
    }
    // Only a key with no meaning returns true in the first field; the state is untouched.
    return {true, std::nullopt};
}

std::optional<double> Calculator::readDisplay() const {
    std::string text = state_.Display;
    // textToNumber is given a point in place of the comma, so "1,5" is read as "1.5"; show makes
    // the opposite change.
    if (state_.DecimalSep == ",") {
        if (const auto comma = text.find(','); comma != std::string::npos) {
            text[comma] = '.';
        }
    }
    const double value = engine::textToNumber(text);
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void Calculator::show(double value) {
    std::string text = engine::doubleToText(value);
    if (state_.DecimalSep == ",") {
        if (const auto point = text.find('.'); point != std::string::npos) {
            text[point] = ',';
        }
    }
    state_.Display = std::move(text);
}

Outcome Calculator::overflow() {
    // The display goes back to the accumulator, which the failed step hasn't changed.
    show(state_.Accumulator);
    return {false, Notice{std::string(kOverflow), std::string(kTitle)}};
}

}  // namespace calc
