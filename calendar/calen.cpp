#include "calendar/calen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/date_notes.h"
#include "calendar/month_table.h"
#include "engine/number_text.h"
#include "shell/desktop_windows.h"

namespace calendar {

namespace {

using engine::ControlDesign;
using engine::ControlKind;

constexpr int MarkedText = 12;
constexpr int NormalText = 14;
constexpr int EnteringBack = 4;
constexpr int NormalBack = 1;
constexpr int TodayBack = 2;
constexpr int DayCells = 42;

constexpr char LeftTriangle = 17;
constexpr char RightTriangle = 16;

constexpr std::string_view NotePrompt =
    "Please enter notes for this date. These notes will be saved for later examination.";

// A month button's step: the month wraps round and carries the year, without a bound.
void stepMonth(Calen::Step step, int& m, int& y) {
    if (step == Calen::Step::MonthForward && ++m > 12) m = 1, ++y;
    if (step == Calen::Step::MonthBack && --m < 1) m = 12, --y;
}

// The shown month and year after a step button; the year buttons cycle through 92 to 99.
std::pair<int, int> stepped(Calen::Step step, int m, int y) {
    if (step == Calen::Step::YearForward && ++y > 99) y = 92;
    if (step == Calen::Step::YearBack && --y < 92) y = 99;
    stepMonth(step, m, y);
    return {m, y};
}

// The same steps over a range of the machine's choosing, in whole years: the year buttons
// cycle through the range, and a shown year outside it starts again from its first year.
std::pair<int, int> steppedInRange(Calen::Step step, int m, int y, const YearRange& r) {
    int full = r.first;
    for (int candidate = r.first; candidate <= r.last; ++candidate)
        if (candidate % 100 == y) full = candidate;
    if (step == Calen::Step::YearForward && ++full > r.last) full = r.first;
    if (step == Calen::Step::YearBack && --full < r.first) full = r.last;
    stepMonth(step, m, full);
    return {m, full % 100};
}

std::string lastTwo(const std::string& text) {
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

int numberIn(std::string_view text) {
    return static_cast<int>(engine::textToNumber(text));
}

std::string cellNumber(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", i);
    return text;
}

}  // namespace

engine::FormDesign Calen::design() {
    using enum engine::ControlKind;
    using engine::row;
    const std::string back(1, LeftTriangle), forward(1, RightTriangle);
    engine::FormDesign d{.name = "Calen",
                         .caption = "Calendar",
                         .top = 27,
                         .left = 43,
                         .height = 23,
                         .width = 32,
                         .backColor = 1,
                         .foreColor = 15,
                         .borderStyle = 2,
                         .controls = {
                             row("MonBbut", CommandButton, back, 0, 1, 2, 3, {1}),
                             row("MonFbut", CommandButton, forward, 0, 4, 2, 3, {1}),
                             row("datlab", Label, "1993", 0, 9, 1, 12, {1, 14}, {.alignment = 2}),
                             row("yerBbut", CommandButton, back, 0, 23, 2, 3, {1}),
                             row("yerFbut", CommandButton, forward, 0, 26, 2, 3, {1}),
                         }};
    constexpr std::string_view Weekdays = "SMTWTFS";
    for (int i = 0; i < 7; ++i)
        d.controls.push_back(row("Label2(" + std::to_string(i) + ")", Label,
                                 std::string(1, Weekdays[static_cast<std::size_t>(i)]), 2,
                                 1 + 4 * i, 1, 3, {1, 15}, {.alignment = 2}));
    for (int cell = 0; cell < DayCells; ++cell)
        d.controls.push_back(row("l1(" + std::to_string(cell) + ")", Label, "", 3 + 3 * (cell / 7),
                                 1 + 4 * (cell % 7), 3, 4, {1, 14},
                                 {.alignment = 2, .borderStyle = 1}));
    return d;
}

Calen::Calen(engine::Engine& e, pc::Dos& dos, std::function<CalendarDate()> today, YearRange years)
    : Module(e), dos_(dos), today_(std::move(today)), table_(years) {}

Calen::Controls Calen::bind(engine::Form& f) {
    using engine::CommandButton;
    return {
        .datlab = f.get<engine::Label>("datlab"),
        .l1 = f.array<engine::Label>("l1"),
        .MonBbut = f.get<CommandButton>("MonBbut"),
        .MonFbut = f.get<CommandButton>("MonFbut"),
        .yerBbut = f.get<CommandButton>("yerBbut"),
        .yerFbut = f.get<CommandButton>("yerFbut"),
    };
}

void Calen::connect(engine::Form& f) {
    f.onLoad(handler(&Calen::Calen_Load));
    c().MonBbut.onClick(handler(&Calen::MonBbut_Click));
    c().MonFbut.onClick(handler(&Calen::MonFbut_Click));
    c().yerBbut.onClick(handler(&Calen::yerBbut_Click));
    c().yerFbut.onClick(handler(&Calen::yerFbut_Click));
    c().l1.onDblClick(handler(&Calen::l1_DblClick));
    f.onKeyPreview([this](const term::KeyEvent& k) { return Calen_KeyPreview(k); });
}

void Calen::MonBbut_Click() {
    step(Step::MonthBack);
}
void Calen::MonFbut_Click() {
    step(Step::MonthForward);
}
void Calen::yerBbut_Click() {
    step(Step::YearBack);
}
void Calen::yerFbut_Click() {
    step(Step::YearForward);
}

// The system date in the form mm-dd-yyyy.
std::string Calen::systemDateText() const {
    CalendarDate t = today_();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
    return text;
}

void Calen::Calen_Load() {
    if (!CalendarStarted) ShownDate = systemDateText();
    CalendarStarted = true;
    ShownYear = lastTwo(ShownDate);
    ShownMonth = ShownDate.substr(0, 2);
    c().datlab.setCaption(std::string(monthName(ShownMonth)) + ShownYear);
    MonthEntry month = table_.lookup(ShownYear, ShownMonth);
    std::string sys = systemDateText();
    std::string todayText = sys.substr(0, 6) + lastTwo(sys);
    markNotes(todayText);
    for (int d = 1; d <= month.days; ++d)
        c().l1[month.firstWeekday + d - 1].setCaption(engine::integerToText(d));
    // Years the machine chose go past the described calendar, which marks no day; there the
    // current day is shown on green, whatever the range.
    todayCell_ = -1;
    const int day = numberIn(sys.substr(3, 2));
    if (!table_.years().isDefault() && sys.substr(0, 2) == ShownMonth &&
        lastTwo(sys) == ShownYear && day >= 1 && day <= month.days) {
        todayCell_ = month.firstWeekday + day - 1;
        c().l1[todayCell_].setBackColor(TodayBack);
    }
    Shown = month;
    chooseDay(sys);
}

// The grid's tab stop goes on the chosen day: the one kept from before, else today in
// today's month, else the 1st.
void Calen::chooseDay(const std::string& systemDate) {
    const bool todayShown =
        systemDate.substr(0, 2) == ShownMonth && lastTwo(systemDate) == ShownYear;
    int day = ChosenDay.value_or(todayShown ? numberIn(systemDate.substr(3, 2)) : 1);
    if (day <= 0) day += Shown.days;
    ChosenDay = std::clamp(day, 1, std::max(Shown.days, 1));
    const int chosen = Shown.days > 0 ? chosenCell() : -1;
    for (int i = 0; i < DayCells; ++i) c().l1[i].setTabStop(i == chosen);
}

int Calen::chosenCell() const {
    return Shown.firstWeekday + *ChosenDay - 1;
}

bool Calen::Calen_KeyPreview(const term::KeyEvent& k) {
    using term::Key;
    if (k.mods != 0) return false;
    bool inGrid = false;
    for (int i = 0; i < DayCells; ++i) inGrid |= c().l1[i].hasFocus();
    if (k.key == Key::PageUp || k.key == Key::PageDown) {
        GridFocused = inGrid;
        (k.key == Key::PageUp ? c().MonBbut : c().MonFbut).click();
        return true;
    }
    const int by = k.key == Key::Left    ? -1
                   : k.key == Key::Right ? 1
                   : k.key == Key::Up    ? -7
                   : k.key == Key::Down  ? 7
                                         : 0;
    if (by == 0 || !inGrid) return false;
    moveChosenDay(by);
    return true;
}

// A day, or a week, on; past either end of the month the month steps as its buttons do.
void Calen::moveChosenDay(int by) {
    const int day = *ChosenDay + by;
    if (day >= 1 && day <= Shown.days) {
        c().l1[chosenCell()].setTabStop(false);
        ChosenDay = day;
        c().l1[chosenCell()].setTabStop(true);
        c().l1[chosenCell()].setFocus();
        return;
    }
    ChosenDay = day < 1 ? day : day - Shown.days;
    GridFocused = true;
    (day < 1 ? c().MonBbut : c().MonFbut).click();
}

// Colours the cells of the shown month's notes and announces a note for today.
void Calen::markNotes(const std::string& todayText) {
    // Only the shown month's lines and today's mark or announce anything; the list itself
    // may be far larger than the desktop's memory. What they do is kept in the list's order
    // as the cells newly marked, each with the announcements that follow it: a few dozen
    // entries however long the list.
    struct Marking {
        int cell = -1;  // none: announcements before any mark of this load
        std::size_t announcements = 0;
    };
    std::vector<Marking> marking;
    std::array<bool, DayCells> marked{};
    for (int i = 0; i < DayCells; ++i)
        marked[static_cast<std::size_t>(i)] = c().l1.has(i) && c().l1[i].foreColor() == MarkedText;
    const std::string_view month = ShownMonth, year = ShownYear, today = todayText;
    std::vector<LinePattern> patterns;
    if (month.size() == 2 && year.size() == 2)
        patterns.push_back({month[0], month[1], '?', '?', '?', '?', year[0], year[1]});
    if (today.size() == 8) {
        LinePattern p{};
        std::copy(today.begin(), today.end(), p.begin());
        patterns.push_back(p);
    }
    int cell = 0;
    pc::DosError read = forEachDatesLineLike(dos_, patterns, [&](std::string_view L) {
        if (L.size() < 8) return;  // marks nothing and is no date
        if (L.substr(0, 2) == month && L.substr(6, 2) == year) {
            int named = numberIn(L.substr(L.size() - 3));
            // A line naming no cell of the grid marks nothing.
            if (named >= 0 && named < DayCells && c().l1.has(named)) {
                cell = named;
                if (!std::exchange(marked[static_cast<std::size_t>(cell)], true))
                    marking.push_back({cell, 0});
            }
        }
        if (L.substr(0, 8) == today && marked[static_cast<std::size_t>(cell)]) {
            if (marking.empty()) marking.push_back({});
            ++marking.back().announcements;
        }
    });
    if (read != pc::DosError::None) return fileFailure("The list of notes could not be read", read);
    for (const Marking& m : marking) {
        if (m.cell >= 0) c().l1[m.cell].setForeColor(MarkedText);
        for (std::size_t n = 0; n < m.announcements; ++n)
            engine().msgBox("You have a message waiting for TODAY", engine::box::Ok,
                            "Calendar Message");
    }
}

void Calen::step(Step s) {
    ShownMonth = ShownDate.substr(0, 2);
    ShownYear = lastTwo(ShownDate);
    const YearRange& years = table_.years();
    auto [m, y] = years.isDefault()
                      ? stepped(s, numberIn(ShownMonth), numberIn(ShownYear))
                      : steppedInRange(s, numberIn(ShownMonth), numberIn(ShownYear), years);
    // Outside the stored years a year needs both digits to survive the date text's round trip.
    ShownYear =
        years.isDefault() || y >= 10 ? engine::integerToText(y) : "0" + engine::integerToText(y);
    ShownMonth = (m < 10 ? "0" : "") + engine::integerToText(m);
    ShownDate = ShownMonth + "-01-19" + ShownYear;
    // The live form and its controls go with the unload; Show builds and loads a new one.
    engine().unload("Calen");
    if (engine().isRegistered(shell::windows::SwitchPanel))
        engine().setFocus(shell::windows::SwitchPanel);
    engine().show("Calen");
    if (std::exchange(GridFocused, false) && engine().isVisible("Calen") && Shown.days > 0)
        c().l1[chosenCell()].setFocus();
}

// The date text mm-dd-yy of a cell; shorter than 7 characters for a cell without a day.
std::string Calen::dateOf(int i) const {
    std::string d = c().l1[i].caption();
    if (d.size() == 1) d = "0" + d;
    return ShownMonth + "-" + d + "-" + ShownYear;
}

void Calen::l1_DblClick(int i) {
    if (c().l1[i].foreColor() == MarkedText)
        viewAndDelete(i);
    else
        createNote(i);
    c().l1[i].setBackColor(i == todayCell_ ? TodayBack : NormalBack);
}

void Calen::createNote(int i) {
    c().l1[i].setBackColor(EnteringBack);
    std::string date = dateOf(i);
    if (date.size() < 7) return;
    std::string t = engine().inputBox(NotePrompt, date, "");
    if (t.empty()) return;
    std::string name = date + "." + cellNumber(i);
    if (pc::DosError err = saveNote(dos_, name, t); err != pc::DosError::None)
        return fileFailure("The note could not be saved", err);
    c().l1[i].setForeColor(MarkedText);
}

void Calen::viewAndDelete(int i) {
    std::string name = dateOf(i) + "." + cellNumber(i);
    NoteText note = readNote(dos_, name);
    if (note.error != pc::DosError::None)
        fileFailure("The note could not be read", note.error);
    else
        engine().msgBox(note.text, engine::box::Ok, "Message for this date.\"");
    if (engine().msgBox("Do you want to DELETE this message?", engine::box::YesNo,
                        "Calendar Request") == engine::box::AnswerNo)
        return;
    NoteDrop drop = dropNote(dos_, name);
    if (drop.list != pc::DosError::None)
        return fileFailure("The note could not be deleted", drop.list);
    c().l1[i].setForeColor(NormalText);
    if (drop.file != pc::DosError::None)
        fileFailure("The note's file " + name + " could not be deleted", drop.file);
}

void Calen::fileFailure(const std::string& what, pc::DosError err) {
    engine().msgBox(what + ": " + pc::describe(err) + ".", engine::box::Ok, "Calendar Message");
}

CalendarDate systemDate() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace calendar
