#include "calendar/date_notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar_desk.h"

namespace {

using caltest::Desk;

constexpr const char* Prompt =
    "Please enter notes for this date. These notes will be saved for later examination.";

// 19 May 1993 lies in cell 24 of May 1993, which begins on a Saturday.
struct NotesOnMay19 : ::testing::Test {
    Desk desk{{1993, 5, 19}};

    std::string cellColours(int i) {
        engine::Label& l = desk.cell(i);
        engine::Rect client = l.form().client();
        return desk.t->colours({client.top + l.top() + 1, client.left + l.left() + 1, 1, 1});
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& b : desk.t->boxes()) out.push_back(b.title);
        return out;
    }
};

TEST_F(NotesOnMay19, SavingANoteWritesItsFileAndListLineAndMarksTheCellAtOnce) {
    desk.start();
    ASSERT_FALSE(desk.exists("DATES.DAT"));
    const std::string text = R"(Lunch, "Joe's" at 12, then "more", commas,,)";
    desk.t->answerNextInput(text);
    desk.doubleClickCell(24);
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    const engine::ModalBox& box = desk.t->boxes()[0];
    EXPECT_EQ(box.kind, engine::ModalBox::Kind::Input);
    EXPECT_EQ(box.text, Prompt);
    EXPECT_EQ(box.title, "05-19-93");
    EXPECT_EQ(box.defaultText, "");
    EXPECT_EQ(desk.file("05-19-93.024"), text + "\r\n");
    EXPECT_EQ(desk.file("DATES.DAT"), "05-19-93.024\r\n");
    EXPECT_EQ(desk.cell(24).foreColor(), 12);
    EXPECT_EQ(desk.cell(24).backColor(), 1);

    // Shown back whole, then kept when the delete is declined.
    desk.t->clearBoxes();
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.t->answerNextBox(engine::box::AnswerNo);
    desk.doubleClickCell(24);
    ASSERT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.t->boxes()[0].text, text);
    EXPECT_EQ(desk.t->boxes()[0].title, "Message for this date.\"");
    EXPECT_EQ(desk.t->boxes()[0].type, engine::box::Ok);
    EXPECT_EQ(desk.t->boxes()[1].text, "Do you want to DELETE this message?");
    EXPECT_EQ(desk.t->boxes()[1].title, "Calendar Request");
    EXPECT_EQ(desk.t->boxes()[1].type, engine::box::YesNo);
    EXPECT_EQ(desk.file("05-19-93.024"), text + "\r\n");
    EXPECT_EQ(desk.file("DATES.DAT"), "05-19-93.024\r\n");
    EXPECT_EQ(desk.cell(24).foreColor(), 12);
}

TEST_F(NotesOnMay19, TheCellTurnsRedWhileItsNoteIsEnteredAndBlueAfter) {
    desk.start();
    desk.t->answerNextInput(std::nullopt);
    desk.doubleClickCell(24);
    const term::ScreenBuffer& during = desk.t->screenAtLastBox();
    engine::Label& l = desk.cell(24);
    engine::Rect client = l.form().client();
    EXPECT_EQ(term::backOf(during.at(client.top + l.top() + 1, client.left + l.left() + 1).attr),
              4);
    EXPECT_EQ(cellColours(24), "1E\n");
}

TEST_F(NotesOnMay19, CancelledOrEmptyEntriesAndCellsWithoutADayChangeNothing) {
    desk.home.write("DATES.DAT", "01-02-93.005\r\n");
    desk.start();
    desk.t->answerNextInput(std::nullopt);
    desk.doubleClickCell(24);
    desk.t->answerNextInput("");
    desk.doubleClickCell(24);
    EXPECT_EQ(desk.t->boxes().size(), 2u);
    desk.doubleClickCell(0);  // May 1993 begins in cell 6
    desk.doubleClickCell(41);
    EXPECT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.file("DATES.DAT"), "01-02-93.005\r\n");
    EXPECT_FALSE(desk.exists("05-19-93.024"));
    for (int i : {0, 24, 41}) {
        EXPECT_EQ(desk.cell(i).foreColor(), 14) << "cell " << i;
        EXPECT_EQ(desk.cell(i).backColor(), 1) << "cell " << i;
    }
}

TEST_F(NotesOnMay19, DeletingRemovesTheFileAndEveryLineOfItsNameKeepingTheOthersInOrder) {
    desk.home.write("DATES.DAT",
                    "05-19-93.024\r\n05-03-93.008\r\n05-19-93.024\r\n12-25-93.028\r\n");
    desk.home.write("05-19-93.024", "Dentist\r\n");
    desk.home.write("05-03-93.008", "Keep me\r\n");
    desk.t->answerNextBox(engine::box::AnswerOk);  // today's note, announced at Load
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.start();
    EXPECT_EQ(desk.cell(8).foreColor(), 12);
    desk.t->clearBoxes();
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.t->answerNextBox(engine::box::AnswerYes);
    desk.doubleClickCell(24);
    EXPECT_EQ(desk.t->boxes()[0].text, "Dentist");
    EXPECT_FALSE(desk.exists("05-19-93.024"));
    EXPECT_EQ(desk.file("DATES.DAT"), "05-03-93.008\r\n12-25-93.028\r\n");
    EXPECT_EQ(desk.file("05-03-93.008"), "Keep me\r\n");
    EXPECT_EQ(desk.cell(24).foreColor(), 14);
    EXPECT_EQ(desk.cell(8).foreColor(), 12);
    EXPECT_FALSE(desk.exists("DATES.NEW"));
}

TEST_F(NotesOnMay19, AMarkWhoseFileIsMissingShowsAnEmptyNoteAndCanBeCleared) {
    desk.home.write("DATES.DAT", "05-20-93.025\r\n");
    desk.start();
    ASSERT_EQ(desk.cell(25).foreColor(), 12);
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.t->answerNextBox(engine::box::AnswerYes);
    desk.doubleClickCell(25);
    ASSERT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.t->boxes()[0].text, "");
    EXPECT_EQ(desk.t->boxes()[0].title, "Message for this date.\"");
    EXPECT_EQ(desk.file("DATES.DAT"), "");
    EXPECT_EQ(desk.cell(25).foreColor(), 14);
}

TEST_F(NotesOnMay19, AListLongerThanAThousandLinesKeepsEveryOtherLine) {
    std::string list, kept;
    for (int i = 0; i < 1500; ++i) {
        std::string line = "01-" + std::string(i % 2 ? "02" : "03") + "-9" +
                           std::to_string(2 + i % 8) + ".0" + std::to_string(10 + i % 30);
        list += line + "\r\n";
        kept += line + "\r\n";
        if (i == 1200) list += "05-21-93.026\r\n";
    }
    desk.home.write("DATES.DAT", list);
    desk.start();
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.t->answerNextBox(engine::box::AnswerYes);
    desk.doubleClickCell(26);
    EXPECT_EQ(desk.file("DATES.DAT"), kept);
}

TEST_F(NotesOnMay19, ANoteIsMarkedOnlyWhileItsMonthIsShown) {
    desk.home.write("DATES.DAT", "05-04-93.009\r\n06-04-93.005\r\n");
    desk.start();
    EXPECT_EQ(desk.cell(9).foreColor(), 12);
    EXPECT_EQ(desk.cell(5).foreColor(), 14);
    desk.click("MonFbut");
    EXPECT_EQ(desk.cell(9).foreColor(), 14);
    EXPECT_EQ(desk.cell(5).foreColor(), 12);
    desk.click("yerFbut");
    for (int i = 0; i < 42; ++i) EXPECT_EQ(desk.cell(i).foreColor(), 14) << "cell " << i;
    desk.click("yerBbut");
    desk.click("MonBbut");
    EXPECT_EQ(desk.cell(9).foreColor(), 12);
    EXPECT_EQ(desk.cell(5).foreColor(), 14);
    EXPECT_TRUE(desk.t->boxes().empty());
}

TEST_F(NotesOnMay19, LinesWithoutACellOfTheGridMarkNothing) {
    desk.home.write("DATES.DAT", "05-19-93.099\r\n05-1\r\n\r\n05-02-93.007");
    desk.start();
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(desk.cell(i).foreColor(), i == 7 ? 12 : 14) << "cell " << i;
}

TEST_F(NotesOnMay19, TheListKeepsTheHostFileItIsWhateverTheCaseOfItsName) {
    desk.home.write("dates.dat", "05-03-93.008\r\n");
    desk.start();
    desk.t->answerNextInput("Second");
    desk.doubleClickCell(7);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(desk.home.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"05-02-93.007", "dates.dat"}));
    EXPECT_EQ(desk.file("dates.dat"), "05-03-93.008\r\n05-02-93.007\r\n");
}

TEST_F(NotesOnMay19, ListLinesEndInCrLfOrABareLineFeedAndTheListEndsAtCtrlZ) {
    desk.home.write("DATES.DAT", std::string("05-04-93.009\n05-05-93.010\r\n\x1A"
                                             "05-06-93.011\r\n"));
    desk.home.write("05-04-93.009", "First line\r\nSecond line\r\n");
    desk.start();
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(desk.cell(i).foreColor(), i == 9 || i == 10 ? 12 : 14) << "cell " << i;
    desk.t->answerNextBox(engine::box::AnswerOk);
    desk.t->answerNextBox(engine::box::AnswerNo);
    desk.doubleClickCell(9);
    ASSERT_FALSE(desk.t->boxes().empty());
    EXPECT_EQ(desk.t->boxes()[0].text, "First line");
}

TEST_F(NotesOnMay19, AMissingListIsCreatedByTheFirstNote) {
    desk.start();
    EXPECT_TRUE(desk.t->boxes().empty());
    desk.t->answerNextInput("First");
    desk.doubleClickCell(6);
    EXPECT_EQ(desk.file("05-01-93.006"), "First\r\n");
    EXPECT_EQ(desk.file("DATES.DAT"), "05-01-93.006\r\n");
}

}  // namespace

namespace {

TEST_F(NotesOnMay19, ADayCellTakesANoteFromTheKeyboardAlone) {
    desk.start();
    desk.t->engine().setFocus("Calen");
    // Past the four step buttons the grid's one stop is today, 19 May (cell 24); the arrows
    // go to the 1st (cell 6), two weeks up and four days left.
    for (int i = 0; i < 4; ++i) desk.t->press(term::Key::Tab);
    ASSERT_TRUE(desk.cell(24).hasFocus());
    for (term::Key k : {term::Key::Up, term::Key::Up, term::Key::Left, term::Key::Left,
                        term::Key::Left, term::Key::Left})
        desk.t->press(k);
    ASSERT_TRUE(desk.cell(6).hasFocus());
    desk.t->answerNextInput("first of May");
    desk.t->press(term::Key::Enter);
    ASSERT_EQ(desk.t->boxes().size(), 1u);
    EXPECT_EQ(desk.t->boxes()[0].title, "05-01-93");
    EXPECT_EQ(desk.file("05-01-93.006"), "first of May\r\n");
}

}  // namespace
