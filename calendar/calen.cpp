#include "calendar/calen.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "calendar/date_notes.h"
#include "calendar/month_table.h"
#include "engine/number_text.h"

namespace calendar {

namespace {

using engine::ControlDesign;
using engine::ControlKind;

constexpr int MarkedText = 12;
constexpr int NormalText = 14;
constexpr int EnteringBack = 4;
constexpr int NormalBack = 1;
constexpr int DayCells = 42;

constexpr char LeftTriangle = 17;
constexpr char RightTriangle = 16;

ControlDesign stepButton(std::string name, int left, char glyph) {
    return {.name = std::move(name),
            .kind = ControlKind::CommandButton,
            .top = 0,
            .left = left,
            .height = 2,
            .width = 3,
            .backColor = 1,
            .caption = std::string(1, glyph)};
}

engine::FormDesign calenDesign() {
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
                             stepButton("MonBbut", 1, LeftTriangle),
                             stepButton("MonFbut", 4, RightTriangle),
                             {.name = "datlab",
                              .kind = ControlKind::Label,
                              .top = 0,
                              .left = 9,
                              .height = 1,
                              .width = 12,
                              .backColor = 1,
                              .foreColor = 14,
                              .caption = "1993",
                              .alignment = 2},
                             stepButton("yerBbut", 23, LeftTriangle),
                             stepButton("yerFbut", 26, RightTriangle),
                         }};
    constexpr std::string_view Weekdays = "SMTWTFS";
    for (int i = 0; i < 7; ++i)
        d.controls.push_back({.name = "Label2",
                              .kind = ControlKind::Label,
                              .index = i,
                              .top = 2,
                              .left = 1 + 4 * i,
                              .height = 1,
                              .width = 3,
                              .backColor = 1,
                              .foreColor = 15,
                              .caption = std::string(1, Weekdays[static_cast<std::size_t>(i)]),
                              .alignment = 2});
    for (int cell = 0; cell < DayCells; ++cell)
        d.controls.push_back({.name = "l1",
                              .kind = ControlKind::Label,
                              .index = cell,
                              .top = 3 + 3 * (cell / 7),
                              .left = 1 + 4 * (cell % 7),
                              .height = 3,
                              .width = 4,
                              .backColor = 1,
                              .foreColor = 14,
                              .alignment = 2,
                              .borderStyle = 1});
    return d;
}

constexpr std::string_view NotePrompt =
    "Please enter notes for this date. These notes will be saved for later examination.";

enum class Step { MonthBack, MonthForward, YearBack, YearForward };

// The shown month and year after a step button; the month buttons carry the year without a
// bound, the year buttons cycle through 92 to 99.
std::pair<int, int> stepped(Step step, int m, int y) {
    switch (step) {
        case Step::MonthForward:
            if (++m > 12) m = 1, ++y;
            break;
        case Step::MonthBack:
            if (--m < 1) m = 12, --y;
            break;
        case Step::YearForward:
            if (++y > 99) y = 92;
            break;
        case Step::YearBack:
            if (--y < 92) y = 99;
            break;
    }
    return {m, y};
}

std::string lastTwo(const std::string& text) {
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

int numberIn(std::string_view text) {
    return static_cast<int>(engine::textToNumber(text));
}

// Module state: lives as long as the program, outside the live form.
struct Calen {
    engine::Engine& e;
    pc::Dos& dos;
    std::function<CalendarDate()> today;
    bool CalendarStarted = false;
    std::string ShownDate;
    std::string ShownMonth;
    std::string ShownYear;

    struct Controls {
        engine::Label& datlab;
        engine::ControlArray<engine::Label> l1;
    };
    std::optional<Controls> c;

    // The system date in the form mm-dd-yyyy.
    std::string systemDateText() const {
        CalendarDate t = today();
        char text[32];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
        return text;
    }

    void Calen_Load() {
        if (!CalendarStarted) ShownDate = systemDateText();
        CalendarStarted = true;
        ShownYear = lastTwo(ShownDate);
        ShownMonth = ShownDate.substr(0, 2);
        c->datlab.setCaption(std::string(monthName(ShownMonth)) + ShownYear);
        MonthEntry month = lookupMonth(ShownYear, ShownMonth);
        std::string sys = systemDateText();
        std::string todayText = sys.substr(0, 6) + lastTwo(sys);
        markNotes(todayText);
        for (int d = 1; d <= month.days; ++d)
            c->l1[month.firstWeekday + d - 1].setCaption(engine::integerToText(d));
    }

    // Colours the cells of the shown month's notes and announces a note for today.
    void markNotes(const std::string& todayText) {
        DatesList list = readDatesList(dos);
        if (list.error != pc::DosError::None)
            return fileFailure("The list of notes could not be read", list.error);
        int cell = 0;
        for (const std::string& L : list.lines) {
            if (L.size() >= 8 && L.substr(0, 2) == ShownMonth && L.substr(6, 2) == ShownYear) {
                int named = numberIn(L.substr(L.size() - 3));
                // A line naming no cell of the grid marks nothing.
                if (c->l1.has(named)) {
                    cell = named;
                    c->l1[cell].setForeColor(MarkedText);
                }
            }
            if (L.substr(0, 8) == todayText && c->l1[cell].foreColor() == MarkedText)
                e.msgBox("You have a message waiting for TODAY", engine::box::Ok,
                         "Calendar Message");
        }
    }

    void step(Step s) {
        ShownMonth = ShownDate.substr(0, 2);
        ShownYear = lastTwo(ShownDate);
        auto [m, y] = stepped(s, numberIn(ShownMonth), numberIn(ShownYear));
        ShownYear = engine::integerToText(y);
        ShownMonth = (m < 10 ? "0" : "") + engine::integerToText(m);
        ShownDate = ShownMonth + "-01-19" + ShownYear;
        // The live form and its controls go with the unload; Show builds and loads a new one.
        c.reset();
        e.unload("Calen");
        if (e.isRegistered("Ccswitch")) e.setFocus("Ccswitch");
        e.show("Calen");
    }

    // The date text mm-dd-yy of a cell; shorter than 7 characters for a cell without a day.
    std::string dateOf(int i) const {
        std::string d = c->l1[i].caption();
        if (d.size() == 1) d = "0" + d;
        return ShownMonth + "-" + d + "-" + ShownYear;
    }
    static std::string cellNumber(int i) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d", i);
        return text;
    }

    void l1_DblClick(int i) {
        if (c->l1[i].foreColor() == MarkedText)
            viewAndDelete(i);
        else
            createNote(i);
        c->l1[i].setBackColor(NormalBack);
    }

    void createNote(int i) {
        c->l1[i].setBackColor(EnteringBack);
        std::string date = dateOf(i);
        if (date.size() < 7) return;
        std::string t = e.inputBox(NotePrompt, date, "");
        if (t.empty()) return;
        std::string name = date + "." + cellNumber(i);
        if (pc::DosError err = writeNote(dos, name, t); err != pc::DosError::None)
            return fileFailure("The note could not be saved", err);
        if (pc::DosError err = addToDatesList(dos, name); err != pc::DosError::None) {
            // A note file the list does not name would never be shown.
            deleteNote(dos, name);
            return fileFailure("The note could not be saved", err);
        }
        c->l1[i].setForeColor(MarkedText);
    }

    void viewAndDelete(int i) {
        std::string name = dateOf(i) + "." + cellNumber(i);
        NoteText note = readNote(dos, name);
        if (note.error != pc::DosError::None)
            fileFailure("The note could not be read", note.error);
        else
            e.msgBox(note.text, engine::box::Ok, "Message for this date.\"");
        if (e.msgBox("Do you want to DELETE this message?", engine::box::YesNo,
                     "Calendar Request") == engine::box::AnswerNo)
            return;
        // The list goes first: should it fail, the note and its mark stay as they were.
        if (pc::DosError err = removeFromDatesList(dos, name); err != pc::DosError::None)
            return fileFailure("The note could not be deleted", err);
        c->l1[i].setForeColor(NormalText);
        if (pc::DosError err = deleteNote(dos, name); err != pc::DosError::None)
            fileFailure("The note's file " + name + " could not be deleted", err);
    }

    void fileFailure(const std::string& what, pc::DosError err) {
        e.msgBox(what + ": " + pc::describe(err) + ".", engine::box::Ok, "Calendar Message");
    }

    void bind(engine::Form& f) {
        c.emplace(Controls{f.get<engine::Label>("datlab"), f.array<engine::Label>("l1")});
        f.onLoad([this] { Calen_Load(); });
        for (auto [name, s] : {std::pair{"MonBbut", Step::MonthBack},
                               {"MonFbut", Step::MonthForward},
                               {"yerBbut", Step::YearBack},
                               {"yerFbut", Step::YearForward}})
            f.get<engine::Button>(name).onClick([this, s = s] { step(s); });
        c->l1.onDblClick([this](int i) { l1_DblClick(i); });
    }
};

}  // namespace

CalendarDate systemDate() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void registerCalen(engine::Engine& e, pc::Dos& dos, std::function<CalendarDate()> today) {
    auto module = std::make_shared<Calen>(Calen{e, dos, std::move(today), false, {}, {}, {}, {}});
    e.registerForm(calenDesign(), [module](engine::Form& f) { module->bind(f); });
}

}  // namespace calendar
