#pragma once
// The calendar window `Calen`: one month of the years 1992 to 1999 as a grid of day cells,
// stepped by month and by year, with the dated notes marked in bright red and kept, shown and
// deleted by double-clicking a day.

#include <functional>

#include "engine/engine.h"
#include "pc/dos.h"

namespace calendar {

struct CalendarDate {
    int year = 1993;
    int month = 1;  // 1 to 12
    int day = 1;
};

// The host's local date, for the real desktop.
CalendarDate systemDate();

// Registers `Calen`; its state lives as long as the registration. Notes are kept through dos
// in its current directory.
void registerCalen(engine::Engine& e, pc::Dos& dos,
                   std::function<CalendarDate()> today = systemDate);

}  // namespace calendar
