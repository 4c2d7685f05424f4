#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calc/calculator.h"
#include "engine/controls.h"
#include "engine/design.h"
#include "engine/engine.h"
#include "engine/form.h"

namespace calc {

extern const engine::FormDesign frmCalcDesign;

// Where Load finds the user's decimal separator ("." or ",").
using DecimalSeparatorSource = std::function<std::string()>;

// The calculator window: its handlers over the state machine. One instance per program keeps
// the state across Load; the live form is rebuilt from frmCalcDesign at each Load.
class FrmCalc {
  public:
    FrmCalc(engine::Engine& engine, DecimalSeparatorSource decimalSeparator);

    // The engine's binder: binds the controls by name and attaches the handlers.
    void bind(engine::Form& form);

    void frmCalc_Load();
    void cmdNumber_Click(int index);
    void cmdDecimal_Click();
    void cmdOperator_Click(int index);
    void cmdPercent_Click();
    void cmdCancel_Click();
    void cmdCancelEntry_Click();
    void pctKeyTrap_KeyPress(std::int16_t key);

    const Calculator& calculator() const { return calculator_; }

  private:
    struct Controls {
        engine::Label& lblReadout;
        engine::ControlArray<engine::Button> cmdNumber;
        engine::Button& cmdDecimal;
        engine::Button& cmdCancel;
        engine::Button& cmdCancelEntry;
        engine::ControlArray<engine::Button> cmdOperator;
        engine::Button& cmdPercent;
        engine::PictureBox& pctKeyTrap;
    };

    // Shows the step's message, if any, then the display, and gives the focus back to the
    // key trap: the order every Click routine ends in.
    void finish(const Outcome& outcome = {});

    engine::Engine& engine_;
    DecimalSeparatorSource decimalSeparator_;
    Calculator calculator_;
    std::optional<Controls> c_;
};

// Registers frmCalc; the window's state lives as long as the engine keeps the registration.
std::shared_ptr<FrmCalc> registerFrmCalc(
    engine::Engine& engine, DecimalSeparatorSource decimalSeparator = userDecimalSeparator);

}  // namespace calc
