#include "clock/clock_time.h"

#include <cstdio>

namespace clockapp {

namespace {

std::string twoDigits(int v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

}  // namespace

std::string formatClockTime(const TimeOfDay& t) {
    int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return std::to_string(h12) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) +
           (t.hour < 12 ? " AM" : " PM");
}

std::string alarmClockText(const TimeOfDay& t) {
    int h = t.hour, m = t.minute, s = t.second;
    if (t.hundredths >= 50 && !(h == 23 && m == 59 && s == 59)) {
        if (++s == 60) {
            s = 0;
            if (++m == 60) {
                m = 0;
                ++h;
            }
        }
    }
    return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

bool isAlarmTimeText(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    auto field = [&](std::size_t at, int max) {
        char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        return (a - '0') * 10 + (b - '0') <= max;
    };
    return field(0, 23) && field(3, 59) && field(6, 59);
}

void AlarmCheck::setAlarmTime(std::string time) {
    alarmTime_ = std::move(time);
    alarmArmed_ = false;
}

bool AlarmCheck::tick(const std::string& nowText) {
    // The clock going from the afternoon back to the morning is a new day: that arms an alarm
    // which no time of day is earlier than (00:00:00, or the first second a late tick shows).
    // Setting clocks back an hour never crosses noon, so it does not ring an alarm again.
    bool newDay = !lastSeen_.empty() && lastSeen_ >= "12" && nowText < "12";
    lastSeen_ = nowText;
    if (alarmTime_.empty()) return false;
    if (newDay) alarmArmed_ = true;
    if (nowText >= alarmTime_ && alarmArmed_) {
        alarmArmed_ = false;
        return true;
    }
    if (nowText < alarmTime_) alarmArmed_ = true;
    return false;
}

}  // namespace clockapp
