/*
 * The calendar's table of months is compared with the calendar of std::chrono for 1992 to 1999,
 * and lookups outside it must give an empty entry. Both lookupMonth and monthName take their
 * numbers as two-digit text, which twoDigits makes.
 */
#include "calendar/month_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono;

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

TEST(MonthTable, EveryMonthOf1992To1999MatchesTheGregorianCalendar) {
    for (int y = 1992; y <= 1999; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            year_month ym{year{y}, month{m}};
            // c_encoding counts from Sunday as 0, as the table does. June 1993 gives weekday 2, a
            // Tuesday, and 30 days.
            calendar::MonthEntry expected{static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding()),
                                          static_cast<int>(unsigned{(ym / last).day()})};
            std::string yy = twoDigits(y % 100);
            std::string mm = twoDigits(static_cast<int>(m));
            calendar::MonthEntry got = calendar::lookupMonth(yy, mm);
            EXPECT_EQ(got.firstWeekday, expected.firstWeekday) << yy << ", " << mm;
            EXPECT_EQ(got.days, expected.days) << yy << ", " << mm;
        }
    }
}

// The text must match exactly: "1" is not taken for "01", nor "1993" for "93". A result of no days
// is how a caller can tell that there is no entry.
TEST(MonthTable, YearsAndMonthsWithoutAnEntryGiveWeekdayZeroAndNoDays) {
    for (auto [yy, mm] : {std::pair{"91", "12"},
                          {"00", "01"},
                          {"-1", "12"},
                          {"93", "13"},
                          {"93", "00"},
                          {"93", "1"},
                          {"1993", "01"},
                          {"", ""}}) {
        EXPECT_EQ(calendar::lookupMonth(yy, mm), (calendar::MonthEntry{0, 0}))
            << '"' << yy << "\", \"" << mm << '"';
    }
}

TEST(MonthTable, MonthNamesEndInABlankAndFebruaryKeepsItsSpelling) {
    const char* names[] = {"JANUARY ",   "FEBUARY ", "MARCH ",    "APRIL ",
                           "MAY ",       "JUNE ",    "JULY ",     "AUGUST ",
                           "SEPTEMBER ", "OCTOBER ", "NOVEMBER ", "DECEMBER "};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(calendar::monthName(twoDigits(m)), names[m - 1]) << twoDigits(m);
    // An unknown month gives an empty name, without even the blank.
    for (const char* other : {"00", "13", "1", ""})
        EXPECT_EQ(calendar::monthName(other), "") << '"' << other << '"';
}

}  // namespace
