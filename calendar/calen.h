#pragma once
// The calendar window `Calen`: one month of the years 1992 to 1999 as a grid of day cells,
// stepped by month and by year, with the dated notes marked in bright red and kept, shown and
// deleted by double-clicking a day.

#include <functional>
#include <optional>
#include <string>

#include "calendar/month_table.h"
#include "engine/module.h"
#include "pc/dos/dos.h"

namespace calendar {

struct CalendarDate {
    int year = 1993;
    int month = 1;  // 1 to 12
    int day = 1;
};

// The host's local date, for the real desktop.
CalendarDate systemDate();

struct CalenControls {
    engine::Label& datlab;
    engine::ControlArray<engine::Label> l1;
    engine::CommandButton& MonBbut;
    engine::CommandButton& MonFbut;
    engine::CommandButton& yerBbut;
    engine::CommandButton& yerFbut;
};

// Notes are kept through dos in its current directory.
class Calen : public engine::Module<Calen, CalenControls> {
  public:
    // The month table covers 1992 to 1999 unless the machine asks for other years.
    Calen(engine::Engine& e, pc::Dos& dos, std::function<CalendarDate()> today = systemDate,
          YearRange years = {});
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Calen_Load();
    void MonBbut_Click();
    void MonFbut_Click();
    void yerBbut_Click();
    void yerFbut_Click();
    void l1_DblClick(int index);
    // The grid by keyboard: the arrows move the chosen day, Page Up and Page Down step the
    // month as its buttons do.
    bool Calen_KeyPreview(const term::KeyEvent& k);

    enum class Step { MonthBack, MonthForward, YearBack, YearForward };

  private:
    std::string systemDateText() const;
    void markNotes(const std::string& todayText);
    void step(Step s);
    std::string dateOf(int i) const;
    void createNote(int i);
    void viewAndDelete(int i);
    void fileFailure(const std::string& what, pc::DosError err);
    void chooseDay(const std::string& systemDate);
    int chosenCell() const;
    void moveChosenDay(int by);

    pc::Dos& dos_;
    std::function<CalendarDate()> today_;
    MonthTable table_;
    bool CalendarStarted = false;
    std::string ShownDate;
    std::string ShownMonth;
    std::string ShownYear;
    int todayCell_ = -1;  // the cell marked as today in this load, -1 for none
    // The keyboard's place in the grid, its one tab stop: a day of the shown month. Before a
    // step it may lie beyond the month, counted on into the next one or back from the end of
    // the one before (0 is the last day there).
    std::optional<int> ChosenDay;
    MonthEntry Shown;
    bool GridFocused = false;  // a step from the grid gives the grid the focus again
};

}  // namespace calendar
