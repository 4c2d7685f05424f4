#pragma once
// The clock window `frmClock`: the time of day in the top right corner, reread from the
// system clock every second, with an alarm the user sets by double-clicking the time.

#include <functional>
#include <string>
#include <string_view>

#include "clock/clock_time.h"
#include "engine/module.h"

namespace clockapp {

struct ClockServices {
    std::function<TimeOfDay()> now;                       // the local time of day
    std::function<void(std::string_view mml)> playMusic;  // returns at once (background)
};

// The local time from the host, for the real desktop.
TimeOfDay systemTimeOfDay();

struct FrmClockControls {
    engine::Form& frmClock;
    engine::Label& lblTime;
    engine::Timer& tmrClockTick;
};

class FrmClock : public engine::Module<FrmClock, FrmClockControls> {
  public:
    FrmClock(engine::Engine& e, ClockServices services);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void frmClock_Load();
    void frmClock_Resize();
    void tmrClockTick_Timer();
    // Not part of the original window: the one way to give the alarm time a value.
    void lblTime_DblClick();

  private:
    void showTime();
    ClockServices services_;
    std::string ClockFormat;
    AlarmCheck alarm_;
};

}  // namespace clockapp
