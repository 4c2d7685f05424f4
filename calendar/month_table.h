#pragma once
// The calendar's month table: the weekday of the first day and the length of every month from
// January 1992 to December 1999, stored rather than computed. It does not know about dates
// outside that range: they have no entry.

#include <string>
#include <string_view>
#include <vector>

namespace calendar {

struct MonthEntry {
    int firstWeekday = 0;  // 0 = Sunday ... 6 = Saturday
    int days = 0;
    friend bool operator==(const MonthEntry&, const MonthEntry&) = default;
};

// The years a table covers, at most 100 so that two-digit years stay unique.
struct YearRange {
    int first = 1992;
    int last = 1999;
    bool isDefault() const { return first == 1992 && last == 1999; }
    friend bool operator==(const YearRange&, const YearRange&) = default;
};

// A month table for a range of years: the stored one for 1992 to 1999, else the same kind of
// table filled from the Gregorian calendar when the machine is set up for other years.
class MonthTable {
  public:
    explicit MonthTable(YearRange years = {});
    MonthEntry lookup(std::string_view year, std::string_view month) const;
    const YearRange& years() const { return years_; }

  private:
    struct Row {
        std::string year, month;
        MonthEntry entry;
    };
    YearRange years_;
    std::vector<Row> rows_;
};

// Keyed by the two-character year ("92" to "99") and month ("01" to "12") texts; a year and
// month with no entry give first weekday 0 and 0 days.
MonthEntry lookupMonth(std::string_view year, std::string_view month);

// "JANUARY " to "DECEMBER ", each with its trailing blank; empty for a text that names no month.
std::string_view monthName(std::string_view month);

}  // namespace calendar
