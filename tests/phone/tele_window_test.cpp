// The directory window as the user meets it: its place and controls, the list read from
// TELE.DAT, the letter search's walk, the double click, and the windows it hides and shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/tele_file.h"
#include "tele_desk.h"

namespace {

using teletest::Desk;
using teletest::entry;

const std::string Sample = "1,2,555\r\n" + entry("Pizza Shop", "1-555-010-0147") + "\r\n" +
                           entry("Dentist", "1-555-010-0133") + "\r\n" +
                           entry("Hotel Riverside", "1-212-010-0184") + "\r\n";

TEST(TeleWindow, OpensBesideTheControlPanelWithItsEntriesSortedAndCounted) {
    Desk desk;
    desk.open(Sample);
    EXPECT_EQ(desk.t->screenText({2, 37, 35, 41}),
              ".........................................\n"
              ".+======== Telephone Directory ========+.\n"
              ".|      3 Telephone Numbers Stored     |.\n"
              ".|                                     |.\n"
              ".|       NAME           NUMBER         |.\n"
              ".| Dentist            1-555-010-0133   |.\n"
              ".| Hotel Riverside    1-212-010-0184   |.\n"
              ".| Pizza Shop         1-555-010-0147   |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".|                                     |.\n"
              ".| +---------------------------------+ |.\n"
              ".| |                                 | |.\n"
              ".| +---------------------------------+ |.\n"
              ".|+-++-++-++-++-++-++-++-++-++-++-++-+ |.\n"
              ".||A||B||C||D||E||F||G||H||I||J||K||L| |.\n"
              ".|+-++-++-++-++-++-++-++-++-++-++-++-+ |.\n"
              ".|+-++-++-++-++-++-++-++-++-++-++-++-+ |.\n"
              ".||M||N||O||P||Q||R||S||T||U||V||W||X| |.\n"
              ".|+-++-++-++-++-++-++-++-++-++-++-++-+ |.\n"
              ".|+-++-++----++----++-----++---------+ |.\n"
              ".||Y||Z||DIAL||DROP||FORCE||  CLOSE  | |.\n"
              ".|+-++-++----++----++-----++---------+ |.\n"
              ".|                                     |.\n"
              ".+=====================================+.\n"
              ".........................................\n");
    EXPECT_EQ(desk.shown(), (std::vector<std::string>{"Winmenu", "Tele"}));
    EXPECT_EQ(desk.t->form("Tele").mousePointer(), 6);
    EXPECT_EQ(desk.t->control("Tele.tellist").mousePointer(), 6);
    EXPECT_EQ(desk.t->control("Tele.tellab").mousePointer(), 6);
}

TEST(TeleWindow, LetterButtonsFollowTheirFormulaAndTheTabOrderIsTheDirectorysOwn) {
    Desk desk;
    desk.open(Sample);
    for (int k = 0; k < 26; ++k) {
        auto& b = desk.t->get<engine::CommandButton>("Tele.Command1(" + std::to_string(k) + ")");
        EXPECT_EQ(b.caption(), std::string(1, static_cast<char>('A' + k)));
        EXPECT_EQ(b.top(), 21 + 3 * (k / 12)) << k;
        EXPECT_EQ(b.left(), 3 * (k % 12)) << k;
    }
    std::vector<std::string> order = {"tellist", "tellab", "telehide"};
    for (int k = 0; k < 26; ++k) order.push_back("Command1(" + std::to_string(k) + ")");
    for (const char* name : {"Text1", "dialbut", "DROPBUT", "FORCEBUT", "telehlplab"})
        order.emplace_back(name);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(desk.t->control("Tele." + order[i]).tabIndex(), static_cast<int>(i)) << order[i];
}

TEST(TeleLoad, ListsTheNonEmptyEntryLinesAndHidesTheDialerWhenSwitchedOff) {
    struct Case {
        const char* why;
        std::string file;  // nullptr-like empty name: no file at all
        bool present;
        std::vector<std::string> items;
        const char* count;
        bool dialer;
    };
    const std::string a = entry("Apple", "1-555-010-0001"), b = entry("bakery", "1-555-010-0002"),
                      z = entry("Zoo", "1-555-010-0003");
    const Case cases[] = {
        {"only the configuration line",
         "1,2,555\r\n",
         true,
         {},
         " 0 Telephone Numbers Stored",
         true},
        {"empty lines skipped and uncounted",
         "1,2,555\r\n\r\n" + z + "\r\n\r\n" + a + "\r\n",
         true,
         {a, z},
         " 2 Telephone Numbers Stored",
         true},
        {"sorted whatever the case",
         "1,2,555\r\n" + z + "\r\n" + b + "\r\n" + a + "\r\n",
         true,
         {a, b, z},
         " 3 Telephone Numbers Stored",
         true},
        {"dialer off", "0,2,555\r\n" + a + "\r\n", true, {a}, " 1 Telephone Numbers Stored", false},
        {"a space is not 0",
         " 0,2,555\r\n" + a + "\r\n",
         true,
         {a},
         " 1 Telephone Numbers Stored",
         true},
        {"no line end on the last line, bare LF between",
         "0,2,555\n" + a + "\n" + z,
         true,
         {a, z},
         " 2 Telephone Numbers Stored",
         false},
        {"reading stops at Ctrl-Z",
         "1,2,555\r\n" + a + "\r\n\x1a" + z + "\r\n",
         true,
         {a},
         " 1 Telephone Numbers Stored",
         true},
        {"no file: an empty directory", "", false, {}, " 0 Telephone Numbers Stored", true},
        {"an empty file", "", true, {}, " 0 Telephone Numbers Stored", true},
    };
    for (const Case& c : cases) {
        Desk desk;
        if (c.present) {
            desk.open(c.file);
        } else {
            std::filesystem::remove(desk.home / "tele.dat");
            desk.t->start("Winmenu");
            desk.t->click("Winmenu.telswbut");
        }
        EXPECT_EQ(desk.items(), c.items) << c.why;
        EXPECT_EQ(desk.count(), c.count) << c.why;
        for (const char* button : {"Tele.dialbut", "Tele.DROPBUT", "Tele.FORCEBUT"})
            EXPECT_EQ(desk.t->control(button).visible(), c.dialer) << c.why << " " << button;
        EXPECT_TRUE(desk.t->boxes().empty()) << c.why;
    }
}

// A directory file past the largest the window reads is refused, by its size, before a byte
// of it is read; the window opens empty. (The file is sparse: it costs no disk.)
TEST(TeleLoad, AFileTooLargeToHoldIsRefusedWithItsSize) {
    Desk desk;
    desk.open("1,2,555\r\n");
    desk.t->click("Tele.telehide");
    std::filesystem::resize_file(desk.home / "tele.dat", phone::TeleFileLimit + 1);
    desk.t->click("Winmenu.telswbut");
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->text,
              "TELE.DAT is 67108865 bytes; the directory reads files of up to 67108864 bytes.");
    EXPECT_TRUE(desk.items().empty());
    EXPECT_EQ(desk.count(), " 0 Telephone Numbers Stored");
}

// The file is read in pieces: a line end, a CR LF or a Ctrl-Z split between two pieces reads
// as in one piece.
TEST(TeleFile, LinesSplitAcrossPiecesReadAsInOne) {
    for (std::string text : {std::string("1,2,555\r\nAda\r\nBo\rCy\nDee"),
                             std::string("x\r\n\r\ny\r"), std::string("a\r\nb\x1a\r\nc")}) {
        const auto whole = phone::TextLines(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            std::vector<std::string> lines;
            phone::TextLineSplitter split([&](std::string l) { lines.push_back(std::move(l)); });
            if (split.take(std::string_view(text).substr(0, cut)))
                split.take(std::string_view(text).substr(cut));
            split.finish();
            EXPECT_EQ(lines, whole) << "cut at " << cut << " of " << text.size();
        }
    }
    EXPECT_EQ(phone::TextLines("1,2,555\r\nAda\r\nBo\rCy\nDee"),
              (std::vector<std::string>{"1,2,555", "Ada", "Bo", "Cy", "Dee"}));
}

// Entries in list order: S names at positions 4 and 9, lower-case s names between them.
std::string walkFile() {
    std::string f = "1,2,555\r\n";
    for (const char* name : {"Wirt", "Swift", "shop", "seal", "scout", "sauna", "Tate", "Sand",
                             "Dunn", "Cole", "Baker", "Adams"})
        f += entry(name, "1-555-010-0100") + "\r\n";
    return f;
}

TEST(LetterSearch, StepsThroughOneInitialAndRestartsAfterAMiss) {
    Desk desk;
    desk.open(walkFile());
    const std::string sand = entry("Sand", "1-555-010-0100"),
                      swift = entry("Swift", "1-555-010-0100");
    ASSERT_EQ(desk.items()[4], sand);
    ASSERT_EQ(desk.items()[9], swift);
    struct Step {
        char letter;
        std::string text1;
        int position;
    };
    const Step walk[] = {
        {'S', sand, 5},
        {'S', swift, 10},
        {'S', swift, 0},  // the miss leaves Text1 alone
        {'S', sand, 5},
        // Another letter goes on from the position: Baker lies above it, Wirt below.
        {'B', sand, 0},
        {'B', entry("Baker", "1-555-010-0100"), 2},
        {'W', entry("Wirt", "1-555-010-0100"), 12},
        {'W', entry("Wirt", "1-555-010-0100"), 0},
        {'Q', entry("Wirt", "1-555-010-0100"), 0},
    };
    for (const Step& s : walk) {
        desk.letter(s.letter);
        EXPECT_EQ(desk.text1(), s.text1) << s.letter << " to " << s.position;
        EXPECT_EQ(desk.tele->searchPosition(), s.position) << s.letter;
    }
    // The lower-case name is never found, and the list's selection never moves.
    EXPECT_EQ(desk.t->get<engine::ListBox>("Tele.tellist").listIndex(), -1);
}

TEST(LetterSearch, CloseResetsThePositionAndReopeningRereadsTheFile) {
    Desk desk;
    desk.open(walkFile());
    desk.letter('S');
    EXPECT_EQ(desk.tele->searchPosition(), 5);
    desk.t->click("Tele.telehide");
    EXPECT_EQ(desk.tele->searchPosition(), 0);
    desk.home.write("tele.dat", "1,2,555\r\n" + entry("Swift", "1-555-010-0100") + "\r\n");
    desk.t->click("Winmenu.telswbut");
    EXPECT_EQ(desk.items(), std::vector<std::string>{entry("Swift", "1-555-010-0100")});
    EXPECT_EQ(desk.text1(), "");
    desk.letter('S');
    EXPECT_EQ(desk.text1(), entry("Swift", "1-555-010-0100"));
}

TEST(TeleList, DoubleClickCopiesTheWholeEntry) {
    Desk desk;
    desk.open(Sample);
    desk.t->doubleClickItem("Tele.tellist", 1);
    EXPECT_EQ(desk.text1(), entry("Hotel Riverside", "1-212-010-0184"));
    EXPECT_EQ(desk.t->rowText(23).substr(40, 35), "|Hotel Riverside    1-212-010-0184|");
}

// Keys past the long tab walk: Alt and a letter is that letter's button (Alt+Q too, while the
// directory is on top), F2 the number box, F5 DIAL, F10 CLOSE.
TEST(TeleKeys, AltLettersSearchAndFunctionKeysReachTheFarControls) {
    Desk desk;  // no device on COM2: DIAL says so
    desk.open(Sample + entry("Quayside Taxi", "1-555-010-0190") + "\r\n");
    const struct {
        char letter;
        std::string text1;
    } searches[] = {
        {'d', entry("Dentist", "1-555-010-0133")},
        {'P', entry("Pizza Shop", "1-555-010-0147")},
        {'Q', entry("Quayside Taxi", "1-555-010-0190")},
    };
    for (const auto& s : searches) {
        desk.t->alt(s.letter);
        EXPECT_EQ(desk.text1(), s.text1) << "Alt+" << s.letter;
    }
    EXPECT_TRUE(desk.t->engine().isLoaded("Tele")) << "Alt+Q searched and did not quit";
    desk.t->press(term::Key::F2);
    EXPECT_TRUE(desk.t->get<engine::TextBox>("Tele.Text1").hasFocus());
    desk.t->press(term::Key::F5);
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->lastBox()->title, "Error Message");
    desk.t->press(term::Key::F10);
    EXPECT_FALSE(desk.t->engine().isLoaded("Tele"));
}

TEST(TeleWindows, TelephoneHidesTheSixAndCloseShowsTheSevenInOrder) {
    Desk desk;
    desk.open(Sample);
    EXPECT_EQ(desk.shown(), (std::vector<std::string>{"Winmenu", "Tele"}));
    desk.t->click("Tele.telehide");
    EXPECT_FALSE(desk.t->engine().isLoaded("Tele"));
    // The calculator comes too, though it was not on screen before.
    EXPECT_EQ(desk.shown(), (std::vector<std::string>{"Winmenu", "frmCalc", "frmClock", "Calen",
                                                      "Ccswitch", "Rebooter"}));
    desk.t->click("Winmenu.telswbut");
    EXPECT_EQ(desk.shown(), (std::vector<std::string>{"Winmenu", "Tele"}));
}

// More entries than the directory had room for: all are listed, scrolled and searched.
TEST(TeleList, TwoThousandEntriesAreAllListedScrolledAndSearched) {
    std::string f = "1,2,555\r\n";
    for (int i = 1999; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%04d", 'A' + i % 26, i);
        f += entry(name, "1-555-010-0100") + "\r\n";
    }
    Desk desk;
    desk.open(f);
    auto items = desk.items();
    ASSERT_EQ(items.size(), 2000u);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    EXPECT_EQ(desk.count(), " 2000 Telephone Numbers Stored");
    desk.letter('Z');
    EXPECT_EQ(desk.text1(), entry("Z0025", "1-555-010-0100"));
    auto& list = desk.t->get<engine::ListBox>("Tele.tellist");
    desk.t->clickItem("Tele.tellist", 0);
    desk.t->press(term::Key::End);
    EXPECT_EQ(list.listIndex(), 1999);
    EXPECT_EQ(desk.t->rowText(21).substr(40, 18), "Z1975             ");
}

}  // namespace
