/*
 * A calendar desk is put through disk failures, and the tests check that the user is told and that
 * no note or list is lost. A test sets a failure on desk.drive, or puts a directory where a file
 * belongs, and then acts through double clicks and month buttons with the answers queued
 * beforehand. It then compares the message, the files on the host and the cell's colour, where 12
 * is a marked cell and 14 an unmarked one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "calendar/date_notes.h"
#include "calendar_desk.h"

namespace {

using caltest::Desk;

// SetUp writes files for the two May entries only; the December one is just a line in the list.
constexpr const char* List = "05-03-93.008\r\n05-19-93.024\r\n12-25-93.028\r\n";

// A desk on 19 May 1993 with three notes, one of them today's (cell 24).
struct FailingDisk : ::testing::Test {
    Desk desk{{1993, 5, 19}};

    void SetUp() override {
        desk.home.write("DATES.DAT", List);
        desk.home.write("05-19-93.024", "Dentist\r\n");
        desk.home.write("05-03-93.008", "Keep me\r\n");
        desk.start();
        // Drops the boxes that came up at start, so a test sees only those its own action causes.
        desk.t->clearBoxes();
    }
    // Answers are queued in the order the boxes appear: OK to the first, then Yes to the question
    // whether to delete. They must be in place before the double click, which runs the whole
    // exchange.
    void deleteCell(int i) {
        desk.t->answerNextBox(engine::box::AnswerOk);
        desk.t->answerNextBox(engine::box::AnswerYes);
        desk.doubleClickCell(i);
    }
    void noteOnCell(int i, std::string text) {
        desk.t->answerNextInput(std::move(text));
        desk.doubleClickCell(i);
    }
    // The one message that says what failed.
    std::string failure() {
        // The failure has to be the last box shown. The fixed text makes a missing message
        // readable in the test's output.
        auto last = desk.t->lastBox();
        if (!last || last->title != "Calendar Message") return "no failure message";
        return last->text;
    }
    void expectListUntouched() {
        EXPECT_EQ(desk.file("DATES.DAT"), List);
        EXPECT_EQ(desk.file("05-19-93.024"), "Dentist\r\n");
        EXPECT_EQ(desk.file("05-03-93.008"), "Keep me\r\n");
        EXPECT_FALSE(desk.exists("DATES.NEW"));
    }
};

TEST_F(FailingDisk, ADeleteThatCannotWriteTheNewListKeepsTheNoteAndItsMark) {
    // A directory of this name keeps the new list from being created as a file. It also rules out
    // expectListUntouched below, which wants no DATES.NEW at all.
    std::filesystem::create_directory(desk.home / "DATES.NEW");
    deleteCell(24);
    EXPECT_EQ(failure(), "The note could not be deleted: Access denied.");
    EXPECT_EQ(desk.file("DATES.DAT"), List);
    EXPECT_EQ(desk.file("05-19-93.024"), "Dentist\r\n");
    EXPECT_EQ(desk.cell(24).foreColor(), 12);
}

TEST_F(FailingDisk, ADiskFullWhileTheListIsRewrittenKeepsTheWholeList) {
    // Stays in force for the whole test, so it meets both the delete and the later save.
    desk.drive->diskFullWriting = "DATES.DAT";
    deleteCell(24);
    EXPECT_EQ(failure(),
              "The note could not be deleted: " + pc::describe(pc::DosError::DiskFull) + ".");
    expectListUntouched();
    EXPECT_EQ(desk.cell(24).foreColor(), 12);
    noteOnCell(25, "Cannot be kept");
    EXPECT_EQ(failure(),
              "The note could not be saved: " + pc::describe(pc::DosError::DiskFull) + ".");
    expectListUntouched();
    // The note's own file could be written, but without its line in the list it must not stay
    // behind.
    EXPECT_FALSE(desk.exists("05-20-93.025"));
    EXPECT_EQ(desk.cell(25).foreColor(), 14);
}

TEST_F(FailingDisk, ANoteThatCannotBeWrittenWholeLeavesNoFileAndNoLine) {
    // Here the note's file fails and not the list, so the list must not gain a line for it.
    desk.drive->diskFullWriting = "05-20-93.025";
    noteOnCell(25, "A note longer than the disk has room for");
    EXPECT_EQ(failure(),
              "The note could not be saved: " + pc::describe(pc::DosError::DiskFull) + ".");
    expectListUntouched();
    EXPECT_FALSE(desk.exists("05-20-93.025"));
    EXPECT_EQ(desk.cell(25).foreColor(), 14);
}

TEST_F(FailingDisk, ANewListThatCannotBeRenamedIntoPlaceLeavesTheOldOne) {
    // The new list can be written in full, and only the last step, putting it in place, fails.
    desk.drive->renamesFail = true;
    deleteCell(24);
    EXPECT_EQ(failure(), "The note could not be deleted: Access denied.");
    expectListUntouched();
    EXPECT_FALSE(desk.exists("DATES.TMP"));
    EXPECT_EQ(desk.cell(24).foreColor(), 12);
}

TEST_F(FailingDisk, ANewListLeftByAnEarlierRewriteIsTakenUpAtTheNextLoad) {
    // This list lacks the entry for 19 May, while DATES.DAT still has it, so the colour of cell 24
    // tells which of the two was read.
    desk.home.write("DATES.NEW", "05-03-93.008\r\n12-25-93.028\r\n");
    // While that list cannot be settled, it is the list shown and no change may replace it.
    desk.drive->diskFullWriting = "DATES.DAT";
    // Going a month on and back loads May again.
    desk.click("MonFbut");
    desk.click("MonBbut");
    EXPECT_EQ(desk.cell(24).foreColor(), 14);
    noteOnCell(25, "Waits for room");
    EXPECT_EQ(failure(),
              "The note could not be saved: " + pc::describe(pc::DosError::DiskFull) + ".");
    EXPECT_EQ(desk.file("DATES.NEW"), "05-03-93.008\r\n12-25-93.028\r\n");
    EXPECT_EQ(desk.file("DATES.DAT"), List);

    // With room again, the next load must carry the waiting list into DATES.DAT and remove
    // DATES.NEW.
    desk.drive->diskFullWriting.reset();
    desk.click("MonFbut");
    desk.click("MonBbut");
    EXPECT_EQ(desk.cell(8).foreColor(), 12);
    EXPECT_EQ(desk.cell(24).foreColor(), 14);
    EXPECT_EQ(desk.file("DATES.DAT"), "05-03-93.008\r\n12-25-93.028\r\n");
    EXPECT_FALSE(desk.exists("DATES.NEW"));
}

TEST_F(FailingDisk, AnUnreadableListIsReportedAndTheGridStillShows) {
    std::filesystem::remove(desk.home / "DATES.DAT");
    std::filesystem::create_directory(desk.home / "DATES.DAT");
    desk.click("MonFbut");
    // rfind with position 0 tests only how the message begins; the reason after the colon is left
    // open.
    EXPECT_EQ(failure().rfind("The list of notes could not be read: ", 0), 0u) << failure();
    EXPECT_EQ(desk.heading(), "JUNE 93");
    // June 1993 begins on a Tuesday, so with Sunday as cell 0 the 1st is in cell 2 and the 9th in
    // cell 10, hence the name 06-09-93.010 below.
    EXPECT_EQ(desk.cell(2).caption(), "1");
    // Nothing is written over a list that could not be read.
    noteOnCell(10, "Not saved");
    EXPECT_EQ(failure().rfind("The note could not be saved: ", 0), 0u) << failure();
    EXPECT_TRUE(std::filesystem::is_directory(desk.home / "DATES.DAT"));
    EXPECT_FALSE(desk.exists("06-09-93.010"));
}

TEST_F(FailingDisk, AnUnreadableNoteIsReportedAndItsDeleteStillOffered) {
    std::filesystem::remove(desk.home / "05-19-93.024");
    // The name exists but cannot be read as a file, which is a different case from a missing note.
    std::filesystem::create_directory(desk.home / "05-19-93.024");
    desk.t->answerNextBox(engine::box::AnswerOk);
    // The No keeps the list as it was, so the test shows the offer without a deletion.
    desk.t->answerNextBox(engine::box::AnswerNo);
    desk.doubleClickCell(24);
    ASSERT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.t->boxes()[0].title, "Calendar Message");
    EXPECT_EQ(desk.t->boxes()[0].text.rfind("The note could not be read: ", 0), 0u);
    EXPECT_EQ(desk.t->boxes()[1].text, "Do you want to DELETE this message?");
    EXPECT_EQ(desk.file("DATES.DAT"), List);
}

}  // namespace
