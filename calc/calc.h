#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calc/calculator.h"
#include "engine/module.h"

namespace calc {

// Where Load finds the user's decimal separator ("." or ",").
using DecimalSeparatorSource = std::function<std::string()>;

struct FrmCalcControls {
    engine::Label& lblReadout;
    engine::ControlArray<engine::Button> cmdNumber;
    engine::Button& cmdDecimal;
    engine::Button& cmdCancel;
    engine::Button& cmdCancelEntry;
    engine::ControlArray<engine::Button> cmdOperator;
    engine::Button& cmdPercent;
    engine::PictureBox& pctKeyTrap;
};

// The calculator window: its handlers over the state machine, which lives as long as the
// registration; the live form is rebuilt from the design at each Load.
class FrmCalc : public engine::Module<FrmCalc, FrmCalcControls> {
  public:
    explicit FrmCalc(engine::Engine& engine,
                     DecimalSeparatorSource decimalSeparator = userDecimalSeparator);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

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
    // Shows the step's message, if any, then the display, and gives the focus back to the
    // key trap: the order every Click routine ends in.
    void finish(const Outcome& outcome = {});

    DecimalSeparatorSource decimalSeparator_;
    Calculator calculator_;
};

}  // namespace calc
