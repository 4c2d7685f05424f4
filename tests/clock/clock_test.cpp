#include "clock/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/clock_time.h"
#include "support/test_desk.h"

namespace {

using clockapp::TimeOfDay;

TEST(ClockTime, FormatsTwelveHourClock) {
    struct Case {
        TimeOfDay t;
        const char* shown;
    } cases[] = {
        {{12, 0, 0}, "12:00:00 PM"},   {{0, 0, 0}, "12:00:00 AM"},   {{13, 5, 9}, "1:05:09 PM"},
        {{9, 5, 7}, "9:05:07 AM"},     {{0, 30, 15}, "12:30:15 AM"}, {{23, 59, 59}, "11:59:59 PM"},
        {{11, 59, 59}, "11:59:59 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockapp::formatClockTime(c.t), c.shown) << c.t.hour << ":" << c.t.minute;
}

TEST(ClockTime, AlarmTextRoundsSecondsUpFromFiftyHundredths) {
    EXPECT_EQ(clockapp::alarmClockText({7, 5, 9, 49}), "07:05:09");
    EXPECT_EQ(clockapp::alarmClockText({7, 5, 9, 50}), "07:05:10");
    EXPECT_EQ(clockapp::alarmClockText({7, 59, 59, 99}), "08:00:00");
    EXPECT_EQ(clockapp::alarmClockText({23, 59, 59, 99}), "23:59:59");
}

TEST(ClockTime, AcceptsOnlyRealTimesOfDayAsAlarm) {
    for (const char* good : {"00:00:00", "07:30:00", "23:59:59"})
        EXPECT_TRUE(clockapp::isAlarmTimeText(good)) << good;
    for (const char* bad :
         {"", "7:30:00", "24:00:00", "12:60:00", "12:00:60", "12-00-00", "12:00:00 ", "ab:cd:ef"})
        EXPECT_FALSE(clockapp::isAlarmTimeText(bad)) << bad;
}

TEST(AlarmCheck, FiresOnceWhenTheClockPassesTheAlarmAfterBeingSeenBeforeIt) {
    clockapp::AlarmCheck a;
    EXPECT_FALSE(a.tick("10:00:00"));  // nothing set: silent
    a.setAlarmTime("10:00:02");
    std::vector<bool> fired;
    for (const char* now : {"10:00:00", "10:00:01", "10:00:02", "10:00:03", "10:00:04"})
        fired.push_back(a.tick(now));
    EXPECT_EQ(fired, (std::vector<bool>{false, false, true, false, false}));
}

TEST(AlarmCheck, AlarmAlreadyPastWaitsForTheNextDay) {
    clockapp::AlarmCheck a;
    a.setAlarmTime("08:00:00");
    EXPECT_FALSE(a.tick("09:00:00"));
    EXPECT_FALSE(a.tick("23:59:59"));
    EXPECT_FALSE(a.tick("00:00:00"));  // seen before the alarm: armed
    EXPECT_FALSE(a.tick("07:59:59"));
    EXPECT_TRUE(a.tick("08:00:00"));
}
TEST(AlarmCheck, AlarmAtTheStartOfTheDayRingsWhenTheDayBegins) {
    // No time of day is earlier than these, so only the new day can arm them; the second
    // case misses the midnight tick.
    for (auto [alarm, ticks] : {std::pair<const char*, std::vector<const char*>>{
                                    "00:00:00", {"23:59:58", "23:59:59", "00:00:00"}},
                                {"00:00:01", {"00:00:01", "23:59:59", "00:00:01"}}}) {
        clockapp::AlarmCheck a;
        a.setAlarmTime(alarm);
        std::vector<bool> fired;
        for (const char* now : ticks) fired.push_back(a.tick(now));
        fired.push_back(a.tick("00:00:05"));
        EXPECT_EQ(fired, (std::vector<bool>{false, false, true, false})) << alarm;
    }
}

struct ClockWindow : ::testing::Test {
    desktop::TestDesk desk{{.windows = {shell::windows::Clock}, .timeOfDay = {12, 0, 0, 0}}};
    engine::TestDriver& t = *desk.t;
    TimeOfDay& now = desk.timeOfDay;
    std::vector<std::string>& played = desk.music;

    void SetUp() override {
        t.start("frmClock");
        t.engine().show("frmClock");
    }
    std::string shown() { return t.get<engine::Label>("frmClock.lblTime").caption(); }
};

TEST_F(ClockWindow, ShowsTheTimeAtOnceAndRereadsTheClockEverySecond) {
    EXPECT_EQ(shown(), "12:00:00 PM");
    now = {0, 0, 0, 0};
    t.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(shown(), "12:00:00 PM");
    t.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(shown(), "12:00:00 AM");
}

TEST_F(ClockWindow, AlarmSetByDoubleClickRingsWithMusicAndMessage) {
    t.answerNextInput("12:00:02");
    t.doubleClick("frmClock.lblTime");
    t.clearBoxes();
    for (int s = 1; s <= 3; ++s) {
        now = {12, 0, s, 0};
        t.answerNextBox(engine::box::AnswerOk);
        t.advance(std::chrono::seconds(1));
    }
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].text, "The time is now 12:00:02 PM!");
    EXPECT_EQ(t.boxes()[0].title, "Alarm");
    EXPECT_EQ(t.boxes()[0].type, engine::box::Ok);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].substr(0, 2), "MB");
}

TEST_F(ClockWindow, CancelKeepsTheAlarmThatWasSet) {
    t.answerNextInput("12:00:02");
    t.doubleClick("frmClock.lblTime");
    t.answerNextInput(std::nullopt);
    t.doubleClick("frmClock.lblTime");
    t.clearBoxes();
    for (int s = 1; s <= 2; ++s) {
        now = {12, 0, s, 0};
        t.answerNextBox(engine::box::AnswerOk);
        t.advance(std::chrono::seconds(1));
    }
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].text, "The time is now 12:00:02 PM!");
}

TEST_F(ClockWindow, MistypedAlarmIsRefusedAndEmptyAnswerClearsIt) {
    t.answerNextInput("noon");
    t.doubleClick("frmClock.lblTime");
    ASSERT_EQ(t.boxes().size(), 2u);
    EXPECT_EQ(t.boxes()[1].title, "Alarm");
    t.answerNextInput("12:00:01");
    t.doubleClick("frmClock.lblTime");
    t.answerNextInput("");
    t.doubleClick("frmClock.lblTime");
    t.clearBoxes();
    now = {12, 0, 5, 0};
    t.advance(std::chrono::seconds(2));
    EXPECT_TRUE(t.boxes().empty());
    EXPECT_TRUE(played.empty());
}

}  // namespace

namespace {

TEST_F(ClockWindow, TheAlarmCanBeSetFromTheKeyboardAlone) {
    ASSERT_TRUE(t.get<engine::Label>("frmClock.lblTime").hasFocus());
    t.answerNextInput("07:30:00");
    t.press(term::Key::Enter);
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].title, "Alarm");
    EXPECT_EQ(t.boxes()[0].defaultText, "");
    t.answerNextInput(std::nullopt);
    t.press(term::Key::Enter);
    ASSERT_EQ(t.boxes().size(), 2u);
    EXPECT_EQ(t.boxes()[1].defaultText, "07:30:00");
}

}  // namespace
