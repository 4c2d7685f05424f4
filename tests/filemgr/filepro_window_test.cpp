#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "filemgr_desk.h"

namespace {

using fmtest::Desk;
using fmtest::write;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(FileproWindow, OpensWithBothPanesAtTheProgramDrivesRootAndItsLabelsFilled) {
    Desk desk;
    desk.start();
    auto& t = *desk.t;
    EXPECT_EQ(t.get<engine::FileListBox>("Filepro.File1").path(), "C:\\");
    EXPECT_EQ(t.get<engine::FileListBox>("Filepro.File2").path(), "C:\\");
    EXPECT_EQ(t.get<engine::TextBox>("Filepro.leftpthtxt").text(), "C:\\");
    EXPECT_EQ(t.get<engine::TextBox>("Filepro.rightpthtxt").text(), "C:\\");
    EXPECT_EQ(desk.label("dosverlab"), "DOS 6.22");
    // A blank in front, no grouping.
    std::string free = desk.label("disk1rmlab");
    ASSERT_GE(free.size(), 2u);
    EXPECT_EQ(free[0], ' ');
    EXPECT_EQ(free.find_first_not_of("0123456789", 1), std::string::npos) << free;
    EXPECT_EQ(desk.label("disk2rmlab"), free);
    EXPECT_EQ(desk.label("tagamountlab"), "");
    EXPECT_EQ(desk.label("tclab"), "");
}

TEST(FileproWindow, ShowsTheDosVersionWithTheMinorNumberUnpadded) {
    const struct {
        pc::DosVersionNumber v;
        const char* shown;
    } cases[] = {{{6, 22}, "DOS 6.22"}, {{3, 30}, "DOS 3.30"}, {{5, 0}, "DOS 5.0"}};
    for (const auto& k : cases) {
        Desk desk({.version = k.v});
        desk.start();
        EXPECT_EQ(desk.label("dosverlab"), k.shown);
    }
}

TEST(FileproWindow, DrawsItsButtonColumnAndHeadings) {
    Desk desk;
    desk.start();
    // The button column, rows 7 to 33 of the client area (screen rows 8 to 34).
    std::string column;
    for (int row = 8; row <= 34; row += 3) column += desk.t->screenText({row + 1, 35, 1, 12});
    EXPECT_EQ(column,
              "| TAG ALL  |\n"
              "| CLR ALL  |\n"
              "|   COPY   |\n"
              "|  RENAME  |\n"
              "|  CREATE  |\n"
              "|  DELETE  |\n"
              "|   READ   |\n"
              "| UNZIP    |\n"
              "|   QUIT   |\n");
    EXPECT_EQ(desk.t->screenText({5, 1, 1, 60}),
              " SOURCE               Tagged                   Destination  \n");
}

TEST(FileproTags, CountBytesAndTagsInTagOrderOnceEach) {
    Desk desk;
    write(desk.c / "B.TXT", std::string(100, 'b'));
    write(desk.c / "A.TXT", std::string(20380, 'a'));
    write(desk.c / "EMPTY.TXT", "");
    desk.start();
    desk.tag("B.TXT");
    EXPECT_EQ(desk.label("tagamountlab"), " 100/ 1");
    desk.tag("A.TXT");
    desk.tag("B.TXT");  // already tagged: nothing changes
    desk.tag("EMPTY.TXT");
    EXPECT_EQ(desk.tags(), (Names{"B.TXT", "A.TXT", "EMPTY.TXT"}));
    EXPECT_EQ(desk.label("tagamountlab"), " 20480/ 3");
    // Untagging the selected entry recounts; the last one shows zero of zero.
    for (int i = 0; i < 3; ++i) desk.t->doubleClickItem("Filepro.List1", 0);
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tagamountlab"), " 0/ 0");
}

TEST(FileproTags, TagAllTakesTheListOrderAndClearAllBlanksTheCounter) {
    Desk desk;
    write(desk.c / "Z.TXT", "zz");
    write(desk.c / "M.TXT", "m");
    write(desk.c / ".HIDDEN", "h");  // a host dot-file is hidden: never listed, never tagged
    desk.start();
    desk.tag("Z.TXT");
    desk.click("ALLbut");
    EXPECT_EQ(desk.tags(), desk.files("File1"));
    EXPECT_EQ(desk.label("tagamountlab"), " 3/ 2");
    desk.click("clearbut");
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tagamountlab"), "");
}

TEST(FileproTags, TagAllInADirectoryWithoutFilesShowsZeroOfZero) {
    Desk desk;
    desk.start();
    fs::create_directories(desk.c / "EMPTY" / "SUB");
    desk.setDir("Dir1", "C:\\EMPTY");
    desk.click("ALLbut");
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tagamountlab"), " 0/ 0");
}

TEST(FileproTags, JoinNamesToARootWithoutAnExtraBackslashAndCountMissingFilesAsMinusOne) {
    Desk desk;
    write(desk.c / "ROOT.TXT", "12345");
    write(desk.c / "SUB" / "IN.TXT", "123");
    desk.start();
    desk.tag("ROOT.TXT");
    EXPECT_EQ(desk.label("tagamountlab"), " 5/ 1");
    desk.setDir("Dir1", "C:\\SUB");
    desk.tag("IN.TXT");
    EXPECT_EQ(desk.label("tagamountlab"), " 3/ 1");
    fs::remove(desk.c / "SUB" / "IN.TXT");
    desk.click("ALLbut");  // the list still names the file that went away
    EXPECT_EQ(desk.label("tagamountlab"), "-1/ 1");
}

// Sizes past 2 GB: each file counts at most the 2,147,483,647 bytes DOS can give, and so does
// the total, which never wraps into a negative number (sparse files, no disk used).
TEST(FileproTags, ATotalPastTwoGigabytesIsCappedLikeOneFile) {
    Desk desk;
    for (const char* n : {"HALF1.BIN", "HALF2.BIN"}) {
        write(desk.c / "BIG" / n, "");
        fs::resize_file(desk.c / "BIG" / n, 1'500'000'000);
    }
    write(desk.c / "BIG" / "HUGE.BIN", "");
    fs::resize_file(desk.c / "BIG" / "HUGE.BIN", 3'000'000'000);
    desk.start();
    desk.setDir("Dir1", "C:\\BIG");
    desk.tag("HALF1.BIN");
    EXPECT_EQ(desk.label("tagamountlab"), " 1500000000/ 1");
    desk.tag("HALF2.BIN");
    EXPECT_EQ(desk.label("tagamountlab"), " 2147483647/ 2");
    desk.click("clearbut");
    desk.tag("HUGE.BIN");
    EXPECT_EQ(desk.label("tagamountlab"), " 2147483647/ 1");
}

TEST(FileproTags, GoWithASourceChangeButStayWithADestinationChange) {
    Desk desk;
    write(desk.c / "A.TXT", "a");
    fs::create_directory(desk.c / "SUB");
    desk.start();
    desk.tag("A.TXT");
    desk.setDir("Dir2", "C:\\SUB");
    EXPECT_EQ(desk.tags(), Names{"A.TXT"});
    EXPECT_EQ(desk.t->get<engine::TextBox>("Filepro.rightpthtxt").text(), "C:\\SUB");
    desk.setDir("Dir1", "C:\\SUB");
    EXPECT_EQ(desk.tags(), Names{});
    EXPECT_EQ(desk.label("tagamountlab"), "");
    EXPECT_EQ(desk.t->get<engine::TextBox>("Filepro.leftpthtxt").text(), "C:\\SUB");
}

TEST(FileproDrives, AnEmptyDisketteDriveFallsBackSilentlyAndAReadableOneIsTaken) {
    Desk desk;
    desk.start();
    auto& drive1 = desk.t->get<engine::DriveListBox>("Filepro.Drive1");
    drive1.setDrive("b:");
    EXPECT_EQ(drive1.drive().substr(0, 1), "c");
    // Back on C:, in that drive's current directory: the desktop's own.
    EXPECT_EQ(desk.t->get<engine::DirListBox>("Filepro.Dir1").path(), "C:\\ZEL");
    EXPECT_TRUE(desk.t->boxes().empty());
    auto& drive2 = desk.t->get<engine::DriveListBox>("Filepro.Drive2");
    drive2.setDrive("a:");
    EXPECT_EQ(desk.t->get<engine::FileListBox>("Filepro.File2").path(), "A:\\");
    EXPECT_EQ(desk.label("disk2rmlab"), " 1457664");  // a fresh 1.44 MB diskette
    drive2.setDrive("b:");
    EXPECT_EQ(desk.t->get<engine::FileListBox>("Filepro.File2").path(), "A:\\");
    EXPECT_TRUE(desk.t->boxes().empty());
}

// Picking the drive already shown reads that pane's lists again, in the same directory, so
// files another program made show; nothing changed, so the tags stay.
TEST(FileproDrives, PickingTheDriveShownAgainReadsItsPaneAgain) {
    const struct {
        const char* how;
        std::vector<std::pair<term::Key, char>> keys;  // after a click on the drive list
    } ways[] = {
        {"from the drop-down", {{term::Key::Enter, 0}}},
        {"by its letter", {{term::Key::Escape, 0}, {term::Key::Char, 'c'}}},
    };
    for (const auto& way : ways) {
        Desk desk;
        write(desk.c / "SUB" / "OLD.TXT", "x");
        desk.start();
        desk.setDir("Dir1", "C:\\SUB");
        desk.tag("OLD.TXT");
        write(desk.c / "SUB" / "NEW.TXT", "made elsewhere");
        std::filesystem::create_directory(desk.c / "SUB" / "NEWDIR");
        ASSERT_EQ(desk.files("File1"), Names{"OLD.TXT"});
        desk.t->click("Filepro.Drive1");
        for (const auto& [key, ch] : way.keys) {
            if (key == term::Key::Char)
                desk.t->type(std::string(1, ch));
            else
                desk.t->press(key);
        }
        EXPECT_EQ(desk.files("File1"), (Names{"NEW.TXT", "OLD.TXT"})) << way.how;
        EXPECT_EQ(desk.t->get<engine::DirListBox>("Filepro.Dir1").path(), "C:\\SUB") << way.how;
        auto& dir1 = desk.t->get<engine::DirListBox>("Filepro.Dir1");
        EXPECT_EQ(dir1.list(dir1.listCount() - 1), "C:\\SUB\\NEWDIR") << way.how;
        EXPECT_EQ(desk.tags(), Names{"OLD.TXT"}) << way.how;
    }
}

TEST(FileproHelp, FollowsTheMouseAndComesBackOverTheBareForm) {
    Desk desk;
    desk.start();
    const struct {
        const char* control;
        const char* text;
    } cases[] = {
        {"Dir1", "Select your SOURCE directory by DOUBLE CLICK here"},
        {"File1", "Move files to the TAGGED window by DOUBLE CLICK here."},
        {"List1", "Untag files by DOUBLE CLICK here."},
        {"Dir2", "Select your destination directory by DOUBLE CLICK here."},
        {"File2", "These are the files in the destination directory."},
    };
    for (const auto& k : cases) {
        desk.t->moveOver(std::string("Filepro.") + k.control);
        EXPECT_EQ(desk.label("helplab"), k.text);
    }
    desk.t->moveOver("Filepro.cpybut");  // no help text of its own: the line stays
    EXPECT_EQ(desk.label("helplab"), cases[4].text);
    desk.t->moveTo(40, 40);  // the bare form between the buttons and the path boxes
    EXPECT_EQ(desk.label("helplab"), "Help text will be shown here. Just move mouse over control.");
}

TEST(FileproQuit, UnloadsTheWindowAndTheViewerAndOpensAfreshNextTime) {
    Desk desk;
    write(desk.c / "A.TXT", "a");
    fs::create_directory(desk.c / "SUB");
    desk.start();
    desk.setDir("Dir1", "C:\\SUB");
    desk.t->engine().load("Reader");
    desk.click("quitbut");
    EXPECT_FALSE(desk.t->engine().isLoaded("Filepro"));
    EXPECT_FALSE(desk.t->engine().isLoaded("Reader"));
    desk.start();
    EXPECT_EQ(desk.t->get<engine::FileListBox>("Filepro.File1").path(), "C:\\");
    EXPECT_EQ(desk.tags(), Names{});
}

}  // namespace

namespace {

// What a button did, as far as the user can tell.
struct Outcome {
    std::vector<std::string> boxes{};
    std::vector<std::string> commands{};
    std::vector<std::string> source{}, destination{};
    bool open = false;
    bool viewer = false;
    bool operator==(const Outcome&) const = default;
};

Outcome pressed(const std::function<void(fmtest::Desk&)>& press) {
    fmtest::Desk desk;
    fmtest::write(desk.c / "A.TXT", "some text\r\n");
    desk.start();
    desk.setDir("Dir2", "D:\\");
    desk.tag("A.TXT");
    press(desk);
    Outcome o{.commands = desk.commands.lines,
              .open = desk.t->engine().isLoaded("Filepro"),
              .viewer = desk.t->engine().isVisible("Reader")};
    for (const auto& b : desk.t->boxes()) o.boxes.push_back(b.title + ": " + b.text);
    for (const auto& e : std::filesystem::directory_iterator(desk.c.path()))
        o.source.push_back(e.path().filename().string());
    for (const auto& e : std::filesystem::directory_iterator(desk.d.path()))
        o.destination.push_back(e.path().filename().string());
    std::sort(o.source.begin(), o.source.end());
    return o;
}

TEST(FileproKeys, FunctionKeysDoWhatAClickOnTheirButtonDoes) {
    const std::pair<term::Key, const char*> keys[] = {{term::Key::F3, "readbut"},
                                                      {term::Key::F5, "cpybut"},
                                                      {term::Key::F7, "crebut"},
                                                      {term::Key::F8, "delbut"},
                                                      {term::Key::F10, "quitbut"}};
    const Outcome untouched = pressed([](fmtest::Desk&) {});
    for (const auto& [key, button] : keys) {
        const Outcome clicked = pressed([b = button](fmtest::Desk& d) { d.click(b); });
        const Outcome typed = pressed([k = key](fmtest::Desk& d) { d.t->press(k); });
        EXPECT_NE(clicked, untouched) << button << " shows nothing of its work here";
        EXPECT_EQ(typed, clicked) << button;
    }
}

}  // namespace
