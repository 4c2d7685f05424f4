#include "calendar/dates_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calendar/date_notes.h"
#include "calendar/dates_split.h"
#include "calendar_desk.h"
#include "engine/number_text.h"
#include "pc/dos/host_drive.h"
#include "support/temp_directory.h"

namespace {

using caltest::Desk;

// The list's lines as the simplest reading sees them: up to the first Ctrl-Z, split at CR LF,
// CR or LF, and a last line without its line end only when it is a whole entry.
std::vector<std::string> simpleReading(std::string_view text) {
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (calendar::isDatesEntry(text.substr(start))) lines.emplace_back(text.substr(start));
    return lines;
}

// A line as far as it is looked at: whole when it could be an entry, else its first eight and
// last three characters.
std::string seen(std::string_view line) {
    if (line.size() <= 12) return std::string(line);
    return std::string(line.substr(0, 8)) + "~" + std::string(line.substr(line.size() - 3));
}

// Entries of all months of 1992 to 1999 in random cells (some past the grid), with the
// oddities a list edited by hand or cut short may hold: other line ends, short and long
// lines, dates without a cell, lines longer than a block.
std::string generatedList(std::mt19937& random, int lines) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    char entry[64];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(entry, sizeof entry, "%02d-%02d-%02d.%03d", 1 + pick(12), 1 + pick(31),
                      92 + pick(8), pick(46));
        std::string line = entry;
        switch (pick(40)) {
            case 0:
                line.resize(static_cast<std::size_t>(pick(12)));
                break;
            case 1:
                line += std::string(static_cast<std::size_t>(pick(200)), 'x') + "007";
                break;
            case 2:
                line[10] = 'q';
                break;
            case 3:
                if (pick(20) == 0) line += std::string(300000, 'y') + "012";
                break;
            case 4:  // today's
                line = "06-15-93.016";
                break;
            case 5:  // today's, further in
                line = std::string(1 + static_cast<std::size_t>(pick(6)), ' ') + "06-15-93.016";
                break;
            default:
                break;
        }
        int end = pick(20);
        text += line + (end == 0 ? "\r" : end == 1 ? "\n" : "\r\n");
    }
    return text;
}

std::vector<std::string> scanned(std::string_view text, std::span<const calendar::LinePattern> p,
                                 std::mt19937& random, std::size_t largest) {
    std::vector<std::string> found;
    calendar::DatesScanner scanner(p, [&](std::string_view l) { found.push_back(seen(l)); });
    for (std::size_t at = 0; at < text.size();) {
        auto space = scanner.space();
        std::size_t n = std::min({text.size() - at, space.size(), 1 + random() % largest});
        std::memcpy(space.data(), text.data() + at, n);
        at += n;
        if (!scanner.take(n)) return found;
    }
    scanner.finish();
    return found;
}

TEST(DatesScanner, FindsWhatTheSimpleReadingFindsHoweverTheListIsCutIntoReads) {
    const std::vector<calendar::LinePattern> patterns = {{'0', '6', '?', '?', '?', '?', '9', '3'},
                                                         {'0', '6', '-', '1', '5', '-', '9', '3'},
                                                         {'1', '2', '?', '?', '?', '?', '9', '7'}};
    auto wanted = [&](std::string_view l) {
        for (const auto& p : patterns) {
            bool all = l.size() >= 8;
            for (std::size_t i = 0; all && i < 8; ++i) all = p[i] == '?' || p[i] == l[i];
            if (all) return true;
        }
        return false;
    };
    const std::string endings[] = {"",
                                   "06-15-93.016",
                                   "06-15-93.01",
                                   "06-15-93.016\r",
                                   "06-15-9\x1a"
                                   "06-15-93.016\r\n",
                                   std::string(70, 'z'),
                                   "06-15-93" + std::string(100, 'y') + ".016"};
    for (unsigned seed = 1; seed <= 7; ++seed) {
        std::mt19937 random(seed);
        const std::string text = generatedList(random, 3000) + endings[seed - 1];
        std::vector<std::string> expected;
        for (const std::string& l : simpleReading(text))
            if (wanted(l)) expected.push_back(seen(l));
        ASSERT_GT(expected.size(), 50u);
        for (std::size_t largest :
             {std::size_t{1}, std::size_t{17}, std::size_t{4096}, std::size_t{1} << 20})
            EXPECT_EQ(scanned(text, patterns, random, largest), expected)
                << "seed " << seed << ", reads of up to " << largest << " bytes";
    }
}

// A dates list on a host drive, read through DOS.
struct HostList {
    explicit HostList(std::string_view text) {
        home.write("DATES.DAT", text);
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home.path());
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
    }
    // The lines found by searching the list in `parts` parts at once.
    std::vector<std::string> inParts(std::span<const calendar::LinePattern> patterns,
                                     std::size_t parts, calendar::SplitScan& outcome) {
        auto h = dos->open("DATES.DAT", pc::OpenMode::Read);
        EXPECT_EQ(h.error, pc::DosError::None);
        auto reader = dos->fileReader(h.value);
        EXPECT_EQ(reader.error, pc::DosError::None);
        dos->close(h.value);
        std::vector<std::string> found;
        auto r = calendar::scanInParts(
            *reader.value, reader.value->size().value, patterns,
            [&](std::string_view l) { found.push_back(seen(l)); }, parts);
        EXPECT_EQ(r.error, pc::DosError::None);
        outcome = r.outcome;
        return found;
    }
    pc::TempDirectory home;
    std::unique_ptr<pc::Dos> dos;
};

const std::vector<calendar::LinePattern> juneAndToday = {{'0', '6', '?', '?', '?', '?', '9', '3'},
                                                         {'0', '6', '-', '1', '5', '-', '9', '3'}};

TEST(DatesSearchInParts, FindsWhatOneSearchFindsWhereverThePartsBeginAndTheTextEnds) {
    // Ctrl-Z early, late and not at all; lists ending torn, in a CR and in a whole entry.
    const std::string endings[] = {"", "06-15-93.016", "06-15-93.01", "06-15-93.016\r",
                                   "06-15-93.016\x1a"
                                   "06-15-93.016\r\n"};
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 random(seed);
        std::string text = generatedList(random, 2000) + endings[seed - 1];
        if (seed == 3) text.insert(text.size() / 3, "\x1a");
        std::vector<std::string> expected;
        for (const std::string& l : simpleReading(text))
            if (l.size() >= 8 && l.substr(0, 2) == "06" && l.substr(6, 2) == "93")
                expected.push_back(seen(l));
        HostList list(text);
        for (std::size_t parts : {1, 2, 3, 7, 64}) {
            calendar::SplitScan outcome{};
            EXPECT_EQ(list.inParts(juneAndToday, parts, outcome), expected)
                << "seed " << seed << ", " << parts << " parts";
            EXPECT_EQ(outcome, calendar::SplitScan::Done);
        }
    }
}

TEST(DatesSearchInParts, ALargeListOfNothingButMatchesIsNotHeldButSearchedInOneGo) {
    // Over 16 MB: large enough for the calendar's reading to split it.
    std::string text;
    for (int i = 0; text.size() < (std::size_t{17} << 20); ++i)
        text += i % 1000 == 999 ? "07-01-93.002\r\n" : "06-15-93.016\r\n";
    HostList list(text);
    calendar::SplitScan outcome{};
    EXPECT_TRUE(list.inParts(juneAndToday, 4, outcome).empty());
    EXPECT_EQ(outcome, calendar::SplitScan::TooManyFound);

    std::size_t found = 0;
    EXPECT_EQ(
        calendar::forEachDatesLineLike(*list.dos, juneAndToday,
                                       [&](std::string_view l) { found += l == "06-15-93.016"; }),
        pc::DosError::None);
    EXPECT_EQ(found, text.size() / 14 - text.size() / 14 / 1000);
}

// What the calendar marks and announces for a list, by the rules read plainly.
struct Marks {
    std::vector<int> cells;
    int announcements = 0;
    bool operator==(const Marks&) const = default;
};

Marks plainMarks(const std::vector<std::string>& lines, std::string_view month,
                 std::string_view year, std::string_view today) {
    bool marked[42] = {};
    int c = 0;
    Marks m;
    for (std::string_view l : lines) {
        if (l.size() < 8) continue;
        if (l.substr(0, 2) == month && l.substr(6, 2) == year) {
            auto n = static_cast<int>(engine::textToNumber(l.substr(l.size() - 3)));
            if (n >= 0 && n < 42) marked[c = n] = true;
        }
        if (l.substr(0, 8) == today && marked[c]) ++m.announcements;
    }
    for (int i = 0; i < 42; ++i)
        if (marked[i]) m.cells.push_back(i);
    return m;
}

TEST(MarkingAtLoad, MarksAndAnnouncesForALargeListWhatTheRulesSay) {
    std::mt19937 random(7);
    Desk desk({1993, 6, 15});
    const std::string text = generatedList(random, 40000);
    desk.home.write("DATES.DAT", text);
    const auto lines = simpleReading(text);
    desk.start();
    // June 1993 and the months around it, and the years before and after.
    struct Step {
        const char* button;
        int month, year;
    };
    const Step steps[] = {{"", 6, 93},        {"MonFbut", 7, 93}, {"MonFbut", 8, 93},
                          {"MonBbut", 7, 93}, {"MonBbut", 6, 93}, {"MonBbut", 5, 93},
                          {"yerFbut", 5, 94}, {"yerBbut", 5, 93}, {"yerBbut", 5, 92}};
    for (const Step& step : steps) {
        if (*step.button) {
            desk.t->clearBoxes();
            desk.click(step.button);
        }
        const std::string heading = desk.heading();
        Marks shown;
        for (int i = 0; i < 42; ++i)
            if (desk.cell(i).foreColor() == 12) shown.cells.push_back(i);
        for (const auto& b : desk.t->boxes())
            if (b.text == "You have a message waiting for TODAY") ++shown.announcements;
        char month[16], year[16];
        std::snprintf(month, sizeof month, "%02d", step.month);
        std::snprintf(year, sizeof year, "%02d", step.year);
        Marks expected = plainMarks(lines, month, year, "06-15-93");
        EXPECT_GT(expected.cells.size(), 20u) << heading;
        EXPECT_EQ(shown, expected) << heading;
    }
}

}  // namespace
