#pragma once
// The clock's texts and its alarm check, apart from the window: what the time label shows and
// when the alarm fires. It neither reads the system clock nor plays or shows anything.

#include <string>
#include <string_view>

namespace clockapp {

// A moment of the local day as the system clock gives it.
struct TimeOfDay {
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// "h:mm:ss AM/PM": 12-hour clock without a leading zero, 12 for the hours after midnight and
// noon, "AM" before noon.
std::string formatClockTime(const TimeOfDay& t);

// The 8-character 24-hour text hh:mm:ss the alarm compares, seconds rounded up from 50
// hundredths (23:59:59.5 stays 23:59:59 rather than wrapping to the next day).
std::string alarmClockText(const TimeOfDay& t);

// Whether a typed alarm time is the hh:mm:ss form of a real time of day.
bool isAlarmTimeText(std::string_view text);

// AlarmTime and AlarmArmed, and the check every tick runs.
class AlarmCheck {
  public:
    const std::string& AlarmTime() const { return alarmTime_; }
    bool AlarmArmed() const { return alarmArmed_; }
    // Setting a new time disarms until the clock is seen before it.
    void setAlarmTime(std::string time);
    // True when the alarm fires on this tick.
    bool tick(const std::string& nowText);

  private:
    std::string alarmTime_;
    bool alarmArmed_ = false;
    std::string lastSeen_;  // the time text of the previous tick
};

}  // namespace clockapp
