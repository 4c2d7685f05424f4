#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_desk.h"

namespace {

using caltest::Desk;
using caltest::monthCells;

struct ShownMonth {
    calendar::CalendarDate today;
    std::string heading;
    int firstCell;
    int days;
};

TEST(CalendarGrid, StartsOnTheSystemMonthWithEachDayInItsWeekdayCell) {
    const ShownMonth cases[] = {
        {{1993, 6, 15}, "JUNE 93", 2, 30},      {{1994, 1, 10}, "JANUARY 94", 6, 31},
        {{1996, 2, 1}, "FEBUARY 96", 4, 29},    {{1993, 2, 28}, "FEBUARY 93", 1, 28},
        {{1999, 12, 31}, "DECEMBER 99", 3, 31}, {{2000, 1, 15}, "JANUARY 00", 0, 0},
        {{1991, 12, 1}, "DECEMBER 91", 0, 0},
    };
    for (const ShownMonth& c : cases) {
        Desk desk(c.today);
        desk.start();
        std::string date = std::to_string(c.today.year) + "-" + std::to_string(c.today.month);
        EXPECT_EQ(desk.heading(), c.heading) << date;
        EXPECT_EQ(desk.days(), monthCells(c.firstCell, c.days)) << date;
        for (int i = 0; i < 42; ++i) {
            EXPECT_EQ(desk.cell(i).foreColor(), 14) << date << " cell " << i;
            EXPECT_EQ(desk.cell(i).backColor(), 1) << date << " cell " << i;
        }
        EXPECT_TRUE(desk.t->boxes().empty()) << date;
    }
}

TEST(CalendarGrid, JuneNinetyThreeAsDrawn) {
    Desk desk({1993, 6, 15});
    desk.start();
    // The first step button holds the focus, marked by the engine with triangles either side.
    desk.t->engine().setFocus("Calen");
    EXPECT_EQ(desk.t->screenText({27, 43, 23, 32}),
              "+========== Calendar ==========+\n"
              "|  <  >     JUNE 93      <  >  |\n"
              "|                              |\n"
              "|  S   M   T   W   T   F   S   |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |  ||  ||1 ||2 ||3 ||4 ||5 | |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |6 ||7 ||8 ||9 ||10||11||12| |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |13||14||15||16||17||18||19| |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |20||21||22||23||24||25||26| |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |27||28||29||30||  ||  ||  | |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "| |  ||  ||  ||  ||  ||  ||  | |\n"
              "| +--++--++--++--++--++--++--+ |\n"
              "+==============================#\n");
}

struct Steps {
    calendar::CalendarDate today;
    std::vector<std::string> buttons;
    std::string heading;
    int firstCell;
    int days;
};

TEST(CalendarGrid, StepButtonsMoveTheMonthAndYearWithTheirWraps) {
    const Steps cases[] = {
        {{1993, 12, 5}, {"MonFbut"}, "JANUARY 94", 6, 31},
        {{1993, 1, 5}, {"MonBbut"}, "DECEMBER 92", 2, 31},
        {{1999, 6, 5}, {"yerFbut"}, "JUNE 92", 1, 30},
        {{1992, 6, 5}, {"yerBbut"}, "JUNE 99", 2, 30},
        {{1993, 6, 15}, {"MonFbut", "MonFbut", "MonBbut"}, "JULY 93", 4, 31},
        {{1999, 12, 5}, {"MonFbut"}, "JANUARY 00", 0, 0},
        {{1992, 1, 5}, {"MonBbut"}, "DECEMBER 91", 0, 0},
        {{1999, 12, 5}, {"MonFbut", "yerBbut"}, "JANUARY 99", 5, 31},
        {{1992, 1, 5}, {"MonBbut", "yerBbut"}, "DECEMBER 99", 3, 31},
        {{2000, 1, 15}, {"yerBbut"}, "JANUARY 99", 5, 31},
        // The year 0 is written "0", so "02-01-190" reads as 90 at the next Load.
        {{1999, 12, 5}, {"MonFbut", "MonFbut"}, "FEBUARY 90", 0, 0},
        {{1992, 1, 5}, {"MonBbut", "MonFbut"}, "JANUARY 92", 3, 31},
        // The year 0 stepped back is -1 without a bound; its text keeps the sign.
        {{1999, 12, 5}, {"MonFbut", "MonBbut"}, "DECEMBER -1", 0, 0},
        // The year 1 joins "-01-19" as "191", whose last two characters read as 91.
        {{2000, 1, 15}, {"yerFbut"}, "JANUARY 91", 0, 0},
    };
    for (const Steps& c : cases) {
        Desk desk(c.today);
        desk.start();
        std::string what = std::to_string(c.today.year) + "-" + std::to_string(c.today.month);
        for (const std::string& b : c.buttons) {
            desk.click(b);
            what += " " + b;
        }
        EXPECT_EQ(desk.heading(), c.heading) << what;
        EXPECT_EQ(desk.days(), monthCells(c.firstCell, c.days)) << what;
    }
}

TEST(CalendarGrid, AStepReloadsTheWindowOnTopOfTheSwitchPanel) {
    Desk desk({1993, 6, 15});
    desk.start();
    desk.cell(0).setCaption("x");
    desk.cell(5).setForeColor(12);
    desk.click("MonFbut");
    desk.click("MonBbut");
    EXPECT_EQ(desk.heading(), "JUNE 93");
    EXPECT_EQ(desk.cell(0).caption(), "");
    EXPECT_EQ(desk.cell(5).foreColor(), 14);
    auto z = desk.t->engine().zOrder();
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[z.size() - 2]->name(), "Ccswitch");
    EXPECT_EQ(z.back()->name(), "Calen");
}

TEST(CalendarGrid, HidingAndShowingKeepsTheGridAndDoesNotRereadTheList) {
    Desk desk({1993, 6, 15});
    desk.start();
    desk.click("MonFbut");
    desk.home.write("DATES.DAT", "07-04-93.007\r\n");
    desk.t->click("Ccswitch.Command2");  // the calculator is not part of this desk
    desk.t->click("Ccswitch.Command1");
    EXPECT_TRUE(desk.t->engine().isVisible("Calen"));
    EXPECT_EQ(desk.heading(), "JULY 93");
    EXPECT_EQ(desk.cell(7).foreColor(), 14);
    desk.click("MonBbut");
    desk.click("MonFbut");
    EXPECT_EQ(desk.cell(7).foreColor(), 12);
}

}  // namespace

namespace {

TEST(CalendarGrid, AMachineSetUpForOtherYearsShowsThemAndTheYearButtonsCycleThroughThem) {
    Desk desk({2026, 12, 25}, calendar::YearRange{1992, 2091});
    desk.start();
    EXPECT_EQ(desk.heading(), "DECEMBER 26");
    EXPECT_EQ(desk.days(), monthCells(2, 31));
    struct Step {
        const char* button;
        std::string heading;
    } steps[] = {
        {"Calen.MonFbut", "JANUARY 27"},
        {"Calen.MonBbut", "DECEMBER 26"},
        {"Calen.yerFbut", "DECEMBER 27"},
        {"Calen.MonBbut", "NOVEMBER 27"},
    };
    for (const Step& s : steps) {
        desk.t->click(s.button);
        EXPECT_EQ(desk.heading(), s.heading) << s.button;
    }
    // From the last year of the range the next is the first, and back again.
    Desk end({2091, 3, 1}, calendar::YearRange{1992, 2091});
    end.start();
    end.t->click("Calen.yerFbut");
    EXPECT_EQ(end.heading(), "MARCH 92");
    EXPECT_EQ(end.days(), monthCells(0, 31));
    end.t->click("Calen.yerBbut");
    EXPECT_EQ(end.heading(), "MARCH 91");
    // 2000 is a leap year, and its two-digit year keeps its zero through the steps.
    Desk leap({2000, 2, 10}, calendar::YearRange{1992, 2091});
    leap.start();
    EXPECT_EQ(leap.heading(), "FEBUARY 00");
    EXPECT_EQ(leap.days(), monthCells(2, 29));
    leap.t->click("Calen.MonFbut");
    EXPECT_EQ(leap.heading(), "MARCH 00");
}

// With years of the machine's choosing the current day is marked on green, in its own month
// only, and keeps the mark after a note is written on it; the described 1992 to 1999 calendar
// marks no day.
TEST(CalendarGrid, TodayIsMarkedInAConfiguredRangeOnly) {
    auto backOf = [](Desk& d, int cell) {
        return d.t->get<engine::Label>("Calen.l1(" + std::to_string(cell) + ")").backColor();
    };
    auto marked = [&](Desk& d) {
        std::vector<int> cells;
        for (int i = 0; i < 42; ++i)
            if (backOf(d, i) != 1) cells.push_back(i);
        return cells;
    };
    Desk range({2027, 1, 2}, calendar::YearRange{1992, 2037});
    range.start();
    EXPECT_EQ(marked(range), std::vector<int>{6}) << "2 January 2027, a Saturday";
    range.t->answerNextInput("Call the bank");
    range.t->doubleClick("Calen.l1(6)");
    EXPECT_EQ(marked(range), std::vector<int>{6});
    range.t->click("Calen.MonFbut");
    EXPECT_EQ(marked(range), std::vector<int>{}) << "February";
    range.t->click("Calen.MonBbut");
    EXPECT_EQ(marked(range), std::vector<int>{6});

    Desk described({1993, 6, 15});
    described.start();
    EXPECT_EQ(marked(described), std::vector<int>{});
}

}  // namespace

namespace {

// The day cell that has the keyboard's focus, by its caption; empty for none.
std::string focusedDay(Desk& desk) {
    for (int i = 0; i < 42; ++i)
        if (desk.cell(i).hasFocus()) return desk.cell(i).caption();
    return {};
}

TEST(CalendarGrid, TheGridIsOneTabStopOnTheChosenDayAndTheArrowsMoveIt) {
    Desk desk({1993, 6, 15});
    desk.start();
    desk.t->engine().setFocus("Calen");
    // After the four step buttons, today; one more Tab goes round to the first button.
    for (int i = 0; i < 4; ++i) desk.t->press(term::Key::Tab);
    EXPECT_EQ(focusedDay(desk), "15");
    desk.t->press(term::Key::Tab);
    EXPECT_TRUE(desk.t->get<engine::CommandButton>("Calen.MonBbut").hasFocus());
    desk.t->press(term::Key::Tab, term::mod::Shift);
    EXPECT_EQ(focusedDay(desk), "15");
    const std::pair<term::Key, const char*> moves[] = {
        {term::Key::Right, "16"}, {term::Key::Down, "23"}, {term::Key::Left, "22"},
        {term::Key::Up, "15"},    {term::Key::Up, "8"},    {term::Key::Up, "1"}};
    for (const auto& [k, day] : moves) {
        desk.t->press(k);
        EXPECT_EQ(focusedDay(desk), day);
    }
    // Enter there is a double click: a note for 1 June.
    desk.t->answerNextInput("first of June");
    desk.t->press(term::Key::Enter);
    EXPECT_EQ(desk.file("06-01-93.002"), "first of June\r\n");
}

TEST(CalendarGrid, ArrowsPastTheMonthAndThePageKeysStepTheMonthKeepingTheGridsFocus) {
    struct Case {
        calendar::CalendarDate today;  // where the grid's stop starts
        term::Key key;
        std::string heading;
        std::string day;
    } cases[] = {
        {{1993, 6, 15}, term::Key::PageDown, "JULY 93", "15"},
        {{1993, 6, 15}, term::Key::PageUp, "MAY 93", "15"},
        {{1993, 1, 31}, term::Key::PageDown, "FEBUARY 93", "28"},
        {{1993, 6, 1}, term::Key::Left, "MAY 93", "31"},
        {{1993, 6, 30}, term::Key::Right, "JULY 93", "1"},
        {{1993, 6, 29}, term::Key::Down, "JULY 93", "6"},
        {{1993, 6, 3}, term::Key::Up, "MAY 93", "27"},
        {{1993, 12, 31}, term::Key::Right, "JANUARY 94", "1"},
    };
    for (const Case& c : cases) {
        Desk desk(c.today);
        desk.start();
        desk.t->engine().setFocus("Calen");
        for (int i = 0; i < 4; ++i) desk.t->press(term::Key::Tab);
        desk.t->press(c.key);
        const std::string what = desk.heading() + " after key " + std::to_string(int(c.key));
        EXPECT_EQ(desk.heading(), c.heading) << what;
        EXPECT_EQ(focusedDay(desk), c.day) << what;
        EXPECT_EQ(desk.t->engine().activeForm()->name(), "Calen") << what;
    }
    // From a step button the page keys step the month too, and the focus stays off the grid.
    Desk desk({1993, 6, 15});
    desk.start();
    desk.t->engine().setFocus("Calen");
    desk.t->press(term::Key::PageDown);
    EXPECT_EQ(desk.heading(), "JULY 93");
    EXPECT_EQ(focusedDay(desk), "");
}

}  // namespace
