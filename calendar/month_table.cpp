#include "calendar/month_table.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

namespace calendar {

namespace {

struct MonthRow {
    std::string_view year;
    std::string_view month;
    MonthEntry entry;
};

// clang-format off
constexpr std::array<MonthRow, 96> StoredMonths{{
    {"92", "01", {3, 31}}, {"92", "02", {6, 29}}, {"92", "03", {0, 31}}, {"92", "04", {3, 30}},
    {"92", "05", {5, 31}}, {"92", "06", {1, 30}}, {"92", "07", {3, 31}}, {"92", "08", {6, 31}},
    {"92", "09", {2, 30}}, {"92", "10", {4, 31}}, {"92", "11", {0, 30}}, {"92", "12", {2, 31}},
    {"93", "01", {5, 31}}, {"93", "02", {1, 28}}, {"93", "03", {1, 31}}, {"93", "04", {4, 30}},
    {"93", "05", {6, 31}}, {"93", "06", {2, 30}}, {"93", "07", {4, 31}}, {"93", "08", {0, 31}},
    {"93", "09", {3, 30}}, {"93", "10", {5, 31}}, {"93", "11", {1, 30}}, {"93", "12", {3, 31}},
    {"94", "01", {6, 31}}, {"94", "02", {2, 28}}, {"94", "03", {2, 31}}, {"94", "04", {5, 30}},
    {"94", "05", {0, 31}}, {"94", "06", {3, 30}}, {"94", "07", {5, 31}}, {"94", "08", {1, 31}},
    {"94", "09", {4, 30}}, {"94", "10", {6, 31}}, {"94", "11", {2, 30}}, {"94", "12", {4, 31}},
    {"95", "01", {0, 31}}, {"95", "02", {3, 28}}, {"95", "03", {3, 31}}, {"95", "04", {6, 30}},
    {"95", "05", {1, 31}}, {"95", "06", {4, 30}}, {"95", "07", {6, 31}}, {"95", "08", {2, 31}},
    {"95", "09", {5, 30}}, {"95", "10", {0, 31}}, {"95", "11", {3, 30}}, {"95", "12", {5, 31}},
    {"96", "01", {1, 31}}, {"96", "02", {4, 29}}, {"96", "03", {5, 31}}, {"96", "04", {1, 30}},
    {"96", "05", {3, 31}}, {"96", "06", {6, 30}}, {"96", "07", {1, 31}}, {"96", "08", {4, 31}},
    {"96", "09", {0, 30}}, {"96", "10", {2, 31}}, {"96", "11", {5, 30}}, {"96", "12", {0, 31}},
    {"97", "01", {3, 31}}, {"97", "02", {6, 28}}, {"97", "03", {6, 31}}, {"97", "04", {2, 30}},
    {"97", "05", {4, 31}}, {"97", "06", {0, 30}}, {"97", "07", {2, 31}}, {"97", "08", {5, 31}},
    {"97", "09", {1, 30}}, {"97", "10", {3, 31}}, {"97", "11", {6, 30}}, {"97", "12", {1, 31}},
    {"98", "01", {4, 31}}, {"98", "02", {0, 28}}, {"98", "03", {0, 31}}, {"98", "04", {3, 30}},
    {"98", "05", {5, 31}}, {"98", "06", {1, 30}}, {"98", "07", {3, 31}}, {"98", "08", {6, 31}},
    {"98", "09", {2, 30}}, {"98", "10", {4, 31}}, {"98", "11", {0, 30}}, {"98", "12", {2, 31}},
    {"99", "01", {5, 31}}, {"99", "02", {1, 28}}, {"99", "03", {1, 31}}, {"99", "04", {4, 30}},
    {"99", "05", {6, 31}}, {"99", "06", {2, 30}}, {"99", "07", {4, 31}}, {"99", "08", {0, 31}},
    {"99", "09", {3, 30}}, {"99", "10", {5, 31}}, {"99", "11", {1, 30}}, {"99", "12", {3, 31}},
}};
// clang-format on

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> MonthNames{{
    {"01", "JANUARY "},
    {"02", "FEBUARY "},
    {"03", "MARCH "},
    {"04", "APRIL "},
    {"05", "MAY "},
    {"06", "JUNE "},
    {"07", "JULY "},
    {"08", "AUGUST "},
    {"09", "SEPTEMBER "},
    {"10", "OCTOBER "},
    {"11", "NOVEMBER "},
    {"12", "DECEMBER "},
}};

}  // namespace

MonthTable::MonthTable(YearRange years) : years_(years) {
    if (years.isDefault()) {
        for (const MonthRow& row : StoredMonths)
            rows_.push_back({std::string(row.year), std::string(row.month), row.entry});
        return;
    }
    using namespace std::chrono;
    for (int y = years.first; y <= years.last; ++y)
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month ym{year{y}, month{m}};
            char yy[8], mm[8];
            std::snprintf(yy, sizeof yy, "%02d", y % 100);
            std::snprintf(mm, sizeof mm, "%02u", m);
            rows_.push_back({yy,
                             mm,
                             {static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding()),
                              static_cast<int>(unsigned{(ym / last).day()})}});
        }
}

MonthEntry MonthTable::lookup(std::string_view year, std::string_view month) const {
    for (const Row& row : rows_)
        if (row.year == year && row.month == month) return row.entry;
    return {};
}

MonthEntry lookupMonth(std::string_view year, std::string_view month) {
    for (const MonthRow& row : StoredMonths)
        if (row.year == year && row.month == month) return row.entry;
    return {};
}

std::string_view monthName(std::string_view month) {
    for (const auto& [number, name] : MonthNames)
        if (number == month) return name;
    return {};
}

}  // namespace calendar
