#pragma once
// The calendar's month table: the weekday of the first day and the length of every month from
// January 1992 to December 1999, stored rather than computed. It does not know about dates
// outside that range: they have no entry.

#include <string_view>

namespace calendar {

struct MonthEntry {
    int firstWeekday = 0;  // 0 = Sunday ... 6 = Saturday
    int days = 0;
    friend bool operator==(const MonthEntry&, const MonthEntry&) = default;
};

// Keyed by the two-character year ("92" to "99") and month ("01" to "12") texts; a year and
// month with no entry give first weekday 0 and 0 days.
MonthEntry lookupMonth(std::string_view year, std::string_view month);

// "JANUARY " to "DECEMBER ", each with its trailing blank; empty for a text that names no month.
std::string_view monthName(std::string_view month);

}  // namespace calendar
