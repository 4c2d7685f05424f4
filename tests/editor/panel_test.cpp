#include <gtest/gtest.h>

#include <string>

#include "calc/calc.h"
#include "editor_desk.h"
#include "engine/text_edit.h"

namespace {

using edtest::Desk;
namespace fs = std::filesystem;

TEST(Panel, ShowsTheFilePanelBelowTheDocument) {
    Desk desk;
    fs::create_directory(desk.c() / "DOCS");
    edtest::hostWrite(desk.c() / "README.TXT", "");
    desk.open();
    EXPECT_EQ(desk.t->screenText({0, 0, 2, 80}),
              "+============================== Text Editor 1.0 ===============================+\n"
              "|+----------------------------------------------------------------------------+|\n");
    EXPECT_EQ(desk.t->screenText({34, 0, 16, 80}),
              "|                               Control Panel                                  |\n"
              "| c:         v                            +------------+                       |\n"
              "| C:\\             README.TXT              |untitled.txt|        +------------+ |\n"
              "|  DOCS                                   +------------+        |            | |\n"
              "|                                     +---------+ +---------+   |    QUIT    | |\n"
              "|                                     |  NEW    | |  COPY   |   |            | |\n"
              "|                                     +---------+ +---------+   +------------+ |\n"
              "|                                     +---------+ +---------+                  |\n"
              "|                                     |  OPEN   | |  CUT    |   +------------+ |\n"
              "|                                     +---------+ +---------+   |            | |\n"
              "|                                     +---------+ +---------+   |   PRINT    | |\n"
              "|                                     |  SAVE   | |  PASTE  |   |            | |\n"
              "|                                     +---------+ +---------+   +------------+ |\n"
              "|                                                                              |\n"
              "|                                                                              |\n"
              "+==============================================================================+\n");
}

TEST(Panel, TabStaysInTheDocument) {
    Desk desk;
    desk.open();
    desk.t->click("Text50.Text1");
    desk.t->press(term::Key::Tab);
    desk.t->type("x");
    EXPECT_EQ(desk.text().text(), "x");
}

TEST(Panel, NewAsksAndOnYesEmptiesTheDocumentAndItsName) {
    for (int answer : {engine::box::AnswerYes, engine::box::AnswerNo}) {
        Desk desk;
        desk.open();
        desk.text().setText("draft");
        desk.name().setText("DRAFT.TXT");
        desk.t->answerNextBox(answer);
        desk.click("newbut");
        ASSERT_TRUE(desk.t->lastBox());
        EXPECT_EQ(desk.t->lastBox()->text, "Are You Sure?");
        EXPECT_EQ(desk.t->lastBox()->title, "Message");
        const bool yes = answer == engine::box::AnswerYes;
        EXPECT_EQ(desk.text().text(), yes ? "" : "draft");
        EXPECT_EQ(desk.name().text(), yes ? "untitled.txt" : "DRAFT.TXT");
    }
}

TEST(Clipboard, CopyCutAndPasteGoThroughTheEnginesClipboard) {
    struct Case {
        const char* button;
        std::size_t selStart, selLength;
        std::string clipboardBefore;
        std::string document, clipboard;
    };
    const Case cases[] = {
        {"copybut", 6, 5, "old", "hello world", "world"},
        {"cutbut", 0, 6, "old", "world", "hello "},
        {"copybut", 3, 0, "old", "hello world", ""},
        {"cutbut", 3, 0, "old", "hello world", ""},
        {"pastbut", 6, 5, "there", "hello there", "there"},
        {"pastbut", 5, 0, ",", "hello, world", ","},
        {"pastbut", 0, 6, "", "world", ""},
        {"pastbut", 2, 0, "", "hello world", ""},
    };
    for (const Case& k : cases) {
        Desk desk;
        desk.open();
        desk.text().setText("hello world");
        desk.t->engine().setClipboardText(k.clipboardBefore);
        desk.text().editor().setSelection(k.selStart, k.selLength);
        desk.click(k.button);
        const std::string why = std::string(k.button) + " at " + std::to_string(k.selStart);
        EXPECT_EQ(desk.text().text(), k.document) << why;
        EXPECT_EQ(desk.t->engine().clipboardText(), k.clipboard) << why;
    }
}

TEST(Drive, AnEmptyDisketteDriveSaysDriveErrorAndTheListGoesBack) {
    Desk desk;  // no image: no diskette in A:
    desk.open();
    auto& drive = desk.t->get<engine::DriveListBox>("Text50.Drive1");
    drive.setDrive("a:");
    EXPECT_EQ(desk.lastMessage(), "System Message: Drive Error");
    EXPECT_EQ(drive.drive().substr(0, 2), "c:");
    EXPECT_EQ(desk.files().path(), "C:\\");
}

TEST(Quit, UnloadsTheEditorAndHidesTheCalculator) {
    Desk desk;
    engine::registerModule<calc::FrmCalc>(desk.t->engine());
    desk.t->engine().show("frmCalc");
    desk.open();
    desk.text().setText("lost on quit");
    desk.click("quitbut");
    EXPECT_FALSE(desk.t->engine().isLoaded("Text50"));
    EXPECT_FALSE(desk.t->engine().isVisible("frmCalc"));
    EXPECT_TRUE(desk.t->lastBox() == std::nullopt) << "quit asks nothing";
    desk.open();
    EXPECT_EQ(desk.text().text(), "");
    EXPECT_EQ(desk.name().text(), "untitled.txt");
}

}  // namespace
