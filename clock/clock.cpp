#include "clock/clock.h"

#include <chrono>
#include <ctime>

namespace clockapp {

namespace {

constexpr std::string_view AlarmMusic = "MBT255L16O6CO4GEDCBT255L16O6CO4GEDCBT255L16O6CO4GEDC";

}  // namespace

engine::FormDesign FrmClock::design() {
    using enum engine::ControlKind;
    using engine::row;
    return {.name = "frmClock",
            .caption = "Clock",
            .top = 0,
            .left = 59,
            .height = 5,
            .width = 19,
            .backColor = 1,
            .foreColor = 15,
            .borderStyle = 1,
            .controls = {
                row("lblTime", Label, "Time", 1, 3, 1, 11, {1, 14}, {.alignment = 2}),
                row("tmrClockTick", Timer),
            }};
}

FrmClock::Controls FrmClock::bind(engine::Form& f) {
    return {
        .frmClock = f,
        .lblTime = f.get<engine::Label>("lblTime"),
        .tmrClockTick = f.get<engine::Timer>("tmrClockTick"),
    };
}

void FrmClock::connect(engine::Form& f) {
    f.onLoad(handler(&FrmClock::frmClock_Load));
    f.onResize(handler(&FrmClock::frmClock_Resize));
    c().tmrClockTick.onTimer(handler(&FrmClock::tmrClockTick_Timer));
    c().lblTime.onDblClick(handler(&FrmClock::lblTime_DblClick));
}

FrmClock::FrmClock(engine::Engine& e, ClockServices services)
    : Module(e), services_(std::move(services)) {}

void FrmClock::frmClock_Load() {
    ClockFormat = "h:mm:ss AM/PM";
    c().tmrClockTick.setInterval(1000);
    showTime();
}

void FrmClock::frmClock_Resize() {
    c().frmClock.setCaption("Clock");
    showTime();
}

void FrmClock::tmrClockTick_Timer() {
    showTime();
}

void FrmClock::showTime() {
    TimeOfDay t = services_.now();
    c().lblTime.setCaption(formatClockTime(t));
    if (alarm_.tick(alarmClockText(t))) {
        if (services_.playMusic) services_.playMusic(AlarmMusic);
        engine().msgBox("The time is now " + formatClockTime(t) + "!", engine::box::Ok, "Alarm");
    }
}

void FrmClock::lblTime_DblClick() {
    auto answer = engine().inputBoxAnswer("Alarm time (hh:mm:ss, 24-hour); empty to clear", "Alarm",
                                          alarm_.AlarmTime());
    if (!answer) return;  // Cancel keeps the alarm as it was
    if (answer->empty() || isAlarmTimeText(*answer))
        alarm_.setAlarmTime(*answer);
    else
        engine().msgBox("Type the time as hh:mm:ss, for example 07:30:00", engine::box::Ok,
                        "Alarm");
}

TimeOfDay systemTimeOfDay() {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    auto sinceSecond = now - std::chrono::system_clock::from_time_t(secs);
    int hundredths = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10);
    return {local.tm_hour, local.tm_min, local.tm_sec, hundredths};
}

}  // namespace clockapp
