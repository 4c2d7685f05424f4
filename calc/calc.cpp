#include "calc/calc.h"

#include <utility>

namespace calc {
namespace {

using engine::ControlDesign;
using engine::ControlKind;

ControlDesign button(std::string name, int index, int top, int left, int width,
                     std::string caption) {
    return {.name = std::move(name),
            .kind = ControlKind::CommandButton,
            .index = index,
            .top = top,
            .left = left,
            .height = 3,
            .width = width,
            .backColor = 1,
            .caption = std::move(caption),
            .tabStop = false};
}

// The readout's inner width: the label's columns inside its border.
constexpr std::size_t kReadoutColumns = 25;
// cp437 174, a left-pointing double angle, marks a display cut at its left end.
constexpr char kCutMark = static_cast<char>(174);

// A display longer than the readout shows its last digits, the ones just typed, behind a mark
// that says more digits lie to the left; the calculation always uses the whole display.
std::string readoutText(const std::string& display) {
    if (display.size() <= kReadoutColumns) {
        return display;
    }
    return kCutMark + display.substr(display.size() - (kReadoutColumns - 1));
}

ControlDesign single(std::string name, int top, int left, std::string caption) {
    return button(std::move(name), engine::NotAnArray, top, left, 5, std::move(caption));
}

}  // namespace

const engine::FormDesign frmCalcDesign{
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
        {.name = "lblReadout",
         .kind = ControlKind::Label,
         .top = 1,
         .left = 1,
         .height = 3,
         .width = 27,
         .backColor = 1,
         .foreColor = 15,
         .caption = "0",
         .alignment = 1,
         .borderStyle = 1},
        button("cmdNumber", 7, 5, 1, 5, "7"),
        button("cmdNumber", 8, 5, 6, 5, "8"),
        button("cmdNumber", 9, 5, 11, 5, "9"),
        button("cmdNumber", 4, 8, 1, 5, "4"),
        button("cmdNumber", 5, 8, 6, 5, "5"),
        button("cmdNumber", 6, 8, 11, 5, "6"),
        button("cmdNumber", 1, 11, 1, 5, "1"),
        button("cmdNumber", 2, 11, 6, 5, "2"),
        button("cmdNumber", 3, 11, 11, 5, "3"),
        button("cmdNumber", 0, 14, 1, 10, "0"),
        single("cmdDecimal", 14, 11, "."),
        single("cmdCancel", 5, 18, "C"),
        single("cmdCancelEntry", 5, 23, "CE"),
        button("cmdOperator", 0, 8, 18, 5, "+"),
        button("cmdOperator", 1, 8, 23, 5, "-"),
        button("cmdOperator", 2, 11, 18, 5, "*"),
        button("cmdOperator", 3, 11, 23, 5, "/"),
        button("cmdOperator", 4, 14, 18, 5, "="),
        single("cmdPercent", 14, 23, "%"),
        // Below the client area's last row, so it is never seen; it holds the focus.
        {.name = "pctKeyTrap",
         .kind = ControlKind::PictureBox,
         .top = 18,
         .left = 2,
         .height = 2,
         .width = 23,
         .backColor = 7,
         .foreColor = 0,
         .borderStyle = 1,
         .tabIndex = 0},
    }};

FrmCalc::FrmCalc(engine::Engine& engine, DecimalSeparatorSource decimalSeparator)
    : engine_(engine), decimalSeparator_(std::move(decimalSeparator)) {}

void FrmCalc::bind(engine::Form& form) {
    c_.emplace(Controls{
        .lblReadout = form.get<engine::Label>("lblReadout"),
        .cmdNumber = form.array<engine::Button>("cmdNumber"),
        .cmdDecimal = form.get<engine::Button>("cmdDecimal"),
        .cmdCancel = form.get<engine::Button>("cmdCancel"),
        .cmdCancelEntry = form.get<engine::Button>("cmdCancelEntry"),
        .cmdOperator = form.array<engine::Button>("cmdOperator"),
        .cmdPercent = form.get<engine::Button>("cmdPercent"),
        .pctKeyTrap = form.get<engine::PictureBox>("pctKeyTrap"),
    });
    form.onLoad([this] { frmCalc_Load(); });
    c_->cmdNumber.onClick([this](int index) { cmdNumber_Click(index); });
    c_->cmdDecimal.onClick([this] { cmdDecimal_Click(); });
    c_->cmdOperator.onClick([this](int index) { cmdOperator_Click(index); });
    c_->cmdPercent.onClick([this] { cmdPercent_Click(); });
    c_->cmdCancel.onClick([this] { cmdCancel_Click(); });
    c_->cmdCancelEntry.onClick([this] { cmdCancelEntry_Click(); });
    c_->pctKeyTrap.onKeyPress([this](std::int16_t key) { pctKeyTrap_KeyPress(key); });
}

void FrmCalc::frmCalc_Load() {
    const std::string separator = decimalSeparator_ ? decimalSeparator_() : ".";
    calculator_.load(separator);
    if (separator == ",") {
        c_->cmdDecimal.setCaption(",");
    }
    c_->lblReadout.setCaption(readoutText(calculator_.display()));
}

void FrmCalc::cmdNumber_Click(int index) {
    calculator_.digit(c_->cmdNumber[index].caption());
    finish();
}

void FrmCalc::cmdDecimal_Click() {
    calculator_.decimal();
    finish();
}

void FrmCalc::cmdOperator_Click(int index) {
    finish(calculator_.operate(c_->cmdOperator[index].caption()));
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
    const KeyRoute route = routeKey(key);
    switch (route.action) {
        case KeyAction::Digit:
            return cmdNumber_Click(route.index);
        case KeyAction::Decimal:
            return cmdDecimal_Click();
        case KeyAction::Operator:
            return cmdOperator_Click(route.index);
        case KeyAction::Percent:
            return cmdPercent_Click();
        case KeyAction::ClearAll:
            return cmdCancel_Click();
        case KeyAction::ClearEntry:
            return cmdCancelEntry_Click();
        case KeyAction::Beep:
            engine_.frontEnd().bell();
            return;
    }
}

void FrmCalc::finish(const Outcome& outcome) {
    if (outcome.message) {
        engine_.msgBox(outcome.message->text, engine::box::Ok, outcome.message->title);
    }
    c_->lblReadout.setCaption(readoutText(calculator_.display()));
    c_->pctKeyTrap.setFocus();
}

std::shared_ptr<FrmCalc> registerFrmCalc(engine::Engine& engine,
                                         DecimalSeparatorSource decimalSeparator) {
    auto window = std::make_shared<FrmCalc>(engine, std::move(decimalSeparator));
    engine.registerForm(frmCalcDesign, [window](engine::Form& form) { window->bind(form); });
    return window;
}

}  // namespace calc
