#include "calc/calc.h"

#include <utility>

namespace calc {
namespace {

// The readout's inner width: the label's columns inside its border.
constexpr std::size_t kReadoutColumns = 25;
// cp437 174, a left-pointing double angle, marks a display cut at its left end.
constexpr char kCutMark = static_cast<char>(174);

// A display longer than the readout shows its last digits, the ones just typed, behind a mark
// that says more digits lie to the left; the calculation always uses the whole display.
std::string readoutText(const std::string& display) {
    // Exactly 25 characters still fit uncut. With 30, the mark and the characters from position 6
    // on, the last 24, fill the 25 columns.
    if (display.size() <= kReadoutColumns) {
        return display;
    }
    return kCutMark + display.substr(display.size() - (kReadoutColumns - 1));
}

// What each element of the arrays stands for, by Index.
constexpr std::string_view Digits = "0123456789";

}  // namespace

// The index in a control's name is data, not screen order: cmdNumber(7) types a 7, and
// cmdOperator(3) picks the fourth entry of Operators. Renaming or renumbering a row also means
// changing bind or the handlers.
engine::FormDesign FrmCalc::design() {
    using enum engine::ControlKind;
    using engine::row;
    // Buttons are left out of the tab order: the key trap holds the focus.
    const engine::Extras key{.tabStop = false};
    return {
        .name = "frmCalc",
        .caption = "Calculator",
        .top = 27,
        .left = 44,
        .height = 20,
        .width = 31,
        .backColor = 1,
        .foreColor = 15,
        .borderStyle = 1,
        .controls = {
            row("lblReadout", Label, "0", 1, 1, 3, 27, {1, 15}, {.alignment = 1, .borderStyle = 1}),
            row("cmdNumber(7)", CommandButton, "7", 5, 1, 3, 5, {1}, key),
            row("cmdNumber(8)", CommandButton, "8", 5, 6, 3, 5, {1}, key),
            row("cmdNumber(9)", CommandButton, "9", 5, 11, 3, 5, {1}, key),
            row("cmdNumber(4)", CommandButton, "4", 8, 1, 3, 5, {1}, key),
            row("cmdNumber(5)", CommandButton, "5", 8, 6, 3, 5, {1}, key),
            row("cmdNumber(6)", CommandButton, "6", 8, 11, 3, 5, {1}, key),
            row("cmdNumber(1)", CommandButton, "1", 11, 1, 3, 5, {1}, key),
            row("cmdNumber(2)", CommandButton, "2", 11, 6, 3, 5, {1}, key),
            row("cmdNumber(3)", CommandButton, "3", 11, 11, 3, 5, {1}, key),
            row("cmdNumber(0)", CommandButton, "0", 14, 1, 3, 10, {1}, key),
            row("cmdDecimal", CommandButton, ".", 14, 11, 3, 5, {1}, key),
            row("cmdCancel", CommandButton, "C", 5, 18, 3, 5, {1}, key),
            row("cmdCancelEntry", CommandButton, "CE", 5, 23, 3, 5, {1}, key),
            row("cmdOperator(0)", CommandButton, "+", 8, 18, 3, 5, {1}, key),
            row("cmdOperator(1)", CommandButton, "-", 8, 23, 3, 5, {1}, key),
            row("cmdOperator(2)", CommandButton, "*", 11, 18, 3, 5, {1}, key),
            row("cmdOperator(3)", CommandButton, "/", 11, 23, 3, 5, {1}, key),
            row("cmdOperator(4)", CommandButton, "=", 14, 18, 3, 5, {1}, key),
            row("cmdPercent", CommandButton, "%", 14, 23, 3, 5, {1}, key),
            // Below the client area's last row, so it is never seen; it holds the focus.
            row("pctKeyTrap", PictureBox, "", 18, 2, 2, 23, {7, 0},
                {.borderStyle = 1, .tabIndex = 0, .outsideClient = true}),
        }};
}

FrmCalc::Controls FrmCalc::bind(engine::Form& f) {
    using engine::Button;
    return {
        .lblReadout = f.get<engine::Label>("lblReadout"),
        .cmdNumber = f.array<Button>("cmdNumber"),
        .cmdDecimal = f.get<Button>("cmdDecimal"),
        .cmdCancel = f.get<Button>("cmdCancel"),
        .cmdCancelEntry = f.get<Button>("cmdCancelEntry"),
        .cmdOperator = f.array<Button>("cmdOperator"),
        .cmdPercent = f.get<Button>("cmdPercent"),
        .pctKeyTrap = f.get<engine::PictureBox>("pctKeyTrap"),
    };
}

void FrmCalc::connect(engine::Form& f) {
    f.onLoad(handler(&FrmCalc::frmCalc_Load));
    c().cmdNumber.onClick(handler(&FrmCalc::cmdNumber_Click));
    c().cmdDecimal.onClick(handler(&FrmCalc::cmdDecimal_Click));
    c().cmdOperator.onClick(handler(&FrmCalc::cmdOperator_Click));
    c().cmdPercent.onClick(handler(&FrmCalc::cmdPercent_Click));
    c().cmdCancel.onClick(handler(&FrmCalc::cmdCancel_Click));
    c().cmdCancelEntry.onClick(handler(&FrmCalc::cmdCancelEntry_Click));
    c().pctKeyTrap.onKeyPress(handler(&FrmCalc::pctKeyTrap_KeyPress));
}

// The source is only stored here; frmCalc_Load calls it, so the separator is asked for again at
// each Load.
FrmCalc::FrmCalc(engine::Engine& engine, DecimalSeparatorSource decimalSeparator)
    : Module(engine), decimalSeparator_(std::move(decimalSeparator)) {}

void FrmCalc::frmCalc_Load() {
    // An empty function can't be called without throwing, so it stands for a point.
    const std::string separator = decimalSeparator_ ? decimalSeparator_() : ".";
    calculator_.load(separator);
    // Only the comma needs setting, because the design already gives the button a point.
    if (separator == ",") {
        c().cmdDecimal.setCaption(",");
    }
    // Must follow calculator_.load, which resets the display to 0.
    c().lblReadout.setCaption(readoutText(calculator_.display()));
}

void FrmCalc::cmdNumber_Click(int index) {
    // The index is both the digit and its position in Digits, so it must lie in 0 to 9: index 7
    // takes the one character "7".
    calculator_.digit(Digits.substr(static_cast<std::size_t>(index), 1));
    finish();
}

void FrmCalc::cmdDecimal_Click() {
    calculator_.decimal();
    finish();
}

void FrmCalc::cmdOperator_Click(int index) {
    finish(calculator_.operate(kOperatorCaptions[static_cast<std::size_t>(index)]));
}

void FrmCalc::cmdPercent_Click() {
    finish(calculator_.percent());
}

void FrmCalc::cmdCancel_Click() {
    calculator_.clearAll();
    finish();
}

void FrmCalc::cmdCancelEntry_Click() {
    calculator_.clearEntry();
    finish();
}

void FrmCalc::pctKeyTrap_KeyPress(std::int16_t key) {
    // The keys do what the buttons do, through the calculator's own routing of them.
    const Outcome outcome = calculator_.keyPress(key);
    if (outcome.beep) {
        engine().frontEnd().bell();
        return;
    }
    finish(outcome);
}

// The calculator has already moved on when the message appears, but the readout is set only after
// msgBox returns. After 8 / 0 = the readout changes from 0 back to 8 once the message is done.
void FrmCalc::finish(const Outcome& outcome) {
    if (outcome.message) {
        engine().msgBox(outcome.message->text, engine::box::Ok, outcome.message->title);
    }
    c().lblReadout.setCaption(readoutText(calculator_.display()));
    // A mouse click can leave the focus elsewhere, and then the next keystroke would miss
    // pctKeyTrap_KeyPress.
    c().pctKeyTrap.setFocus();
}

}  // namespace calc
