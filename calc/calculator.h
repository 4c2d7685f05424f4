#pragma once

#include <array>
#include <cstdint>
#include <locale>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The calculator's state machine, apart from any window. It does not draw, show message boxes,
// beep or move the focus: each step says what the window is to do besides showing `display()`.
// It does not limit the length of the number being typed either; the window decides how a long
// display is drawn.

enum class Input { NONE, NUMS, OPS, CE };

// The operator buttons' captions by index; the calculation compares `PendingOp` with them.
inline constexpr std::array<std::string_view, 5> kOperatorCaptions = {"+", "-", "*", "/", "="};

inline constexpr std::string_view kTitle = "Calculator";
inline constexpr std::string_view kDivideByZero = "Can't divide by zero";
// Shown when a number read from the display or a result lies beyond double precision.
inline constexpr std::string_view kOverflow = "Overflow";

// An OK-only message box to show before the display is redrawn.
struct Notice {
    std::string text;
    std::string title;
    bool operator==(const Notice&) const = default;
};

// What a step asks of the window besides showing the display.
struct Outcome {
    bool beep = false;
    std::optional<Notice> message;
};

struct State {
    double Accumulator = 0;
    double Operand = 0;
    bool PointEntered = false;
    int OperandCount = 0;
    Input InputKind = Input::NONE;
    std::string PendingOp;
    std::string DecimalSep = ".";
    std::string Display = "0";
    bool operator==(const State&) const = default;
};

// Which button routine a key press of the key trap runs.
enum class KeyAction { Digit, Decimal, Operator, Percent, ClearAll, ClearEntry, Beep };
struct KeyRoute {
    KeyAction action;
    int index = 0;  // the digit or the operator index
};
KeyRoute routeKey(std::int16_t key);

// The decimal separator of a locale, found by formatting 1.5 with one decimal the locale's way.
std::string decimalSeparatorOf(const std::locale& locale);
// The same for the user's own locale settings; "." when they name no usable locale.
std::string userDecimalSeparator();

class Calculator {
  public:
    // Load: resets the entry state and the display and takes the separator; `Accumulator` and
    // `Operand` keep their values.
    void load(std::string decimalSep);

    void digit(std::string_view caption);
    void decimal();
    Outcome operate(std::string_view caption);
    Outcome percent();
    void clearAll();
    void clearEntry();

    // Runs the routine that `routeKey` names, with the buttons' standard captions.
    Outcome keyPress(std::int16_t key);

    const State& state() const { return state_; }
    const std::string& display() const { return state_.Display; }

  private:
    // The display's number with the separator read as a point; empty when beyond double range.
    std::optional<double> readDisplay() const;
    void show(double value);
    // Operator steps 2 and 3: the display becomes the first operand, or the pending operation
    // is carried out with it as the second.
    Outcome loadAccumulator();
    Outcome applyPendingOp();
    // `Accumulator` combined with `Operand` by `PendingOp`; nothing pending leaves it as it is.
    double pendingResult() const;
    // Shows `Accumulator` and asks for the overflow message.
    Outcome overflow();

    State state_;
};

}  // namespace calc
