#include "clock/clock.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "engine/design.h"

namespace clockapp {

namespace {

const engine::FormDesign ClockDesign{
    .name = "frmClock",
    .caption = "Clock",
    .top = 0,
    .left = 59,
    .height = 5,
    .width = 19,
    .backColor = 1,
    .foreColor = 15,
    .borderStyle = 1,
    .controls = {
        {.name = "lblTime",
         .kind = engine::ControlKind::Label,
         .top = 1,
         .left = 3,
         .height = 1,
         .width = 11,
         .backColor = 1,
         .foreColor = 14,
         .caption = "Time",
         .alignment = 2},
        {.name = "tmrClockTick", .kind = engine::ControlKind::Timer},
    }};

constexpr std::string_view AlarmMusic = "MBT255L16O6CO4GEDCBT255L16O6CO4GEDCBT255L16O6CO4GEDC";

// Module state: lives as long as the program (one boot of the machine), not the live form.
struct ClockModule {
    engine::Engine& engine;
    ClockServices services;
    std::string ClockFormat;
    AlarmCheck alarm;

    void tick(engine::Form& f) {
        TimeOfDay t = services.now();
        f.get<engine::Label>("lblTime").setCaption(formatClockTime(t));
        if (alarm.tick(alarmClockText(t))) {
            if (services.playMusic) services.playMusic(AlarmMusic);
            engine.msgBox("The time is now " + formatClockTime(t) + "!", engine::box::Ok, "Alarm");
        }
    }

    // Not part of the original window: the one way to give AlarmTime a value.
    void lblTime_DblClick() {
        auto answer = engine.inputBoxAnswer("Alarm time (hh:mm:ss, 24-hour); empty to clear",
                                            "Alarm", alarm.AlarmTime());
        if (!answer) return;  // Cancel keeps the alarm as it was
        if (answer->empty() || isAlarmTimeText(*answer))
            alarm.setAlarmTime(*answer);
        else
            engine.msgBox("Type the time as hh:mm:ss, for example 07:30:00", engine::box::Ok,
                          "Alarm");
    }

    void bind(engine::Form& f) {
        auto& timer = f.get<engine::Timer>("tmrClockTick");
        f.onLoad([this, &f, &timer] {
            ClockFormat = "h:mm:ss AM/PM";
            timer.setInterval(1000);
            tick(f);
        });
        f.onResize([this, &f] {
            f.setCaption("Clock");
            tick(f);
        });
        timer.onTimer([this, &f] { tick(f); });
        f.get<engine::Label>("lblTime").onDblClick([this] { lblTime_DblClick(); });
    }
};

}  // namespace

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

void registerClock(engine::Engine& e, ClockServices services) {
    auto module = std::make_shared<ClockModule>(ClockModule{e, std::move(services), {}, {}});
    e.registerForm(ClockDesign, [module](engine::Form& f) { module->bind(f); });
}

}  // namespace clockapp
