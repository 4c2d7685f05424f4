#include <gtest/gtest.h>

#include <string>

#include "editor_desk.h"
#include "engine/text_edit.h"

namespace {

using edtest::Desk;
namespace fs = std::filesystem;

TEST(Panel, ShowsTheFilePanelBelowTheDocument) {
    Desk desk;
    fs::create_directory(desk.c.path() / "DOCS");
    edtest::hostWrite(desk.c.path() / "README.TXT", "");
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

// The document is the window's only tab stop: Tab keeps the focus there and is stored.
TEST(Panel, TabIsStoredInTheDocument) {
    Desk desk;
    desk.open();
    desk.t->click("Text50.Text1");
    desk.t->press(term::Key::Tab);
    desk.t->type("x");
    EXPECT_EQ(desk.text().text(), "\tx");
    EXPECT_TRUE(desk.text().hasFocus());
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
    desk.add({shell::windows::Calculator});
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

namespace {

// The buttons by keyboard while the editor is on top: each key does what a click does, its
// questions included (each declined here), and Alt+Q is the editor's QUIT.
TEST(Panel, KeysPressTheButtonsAsClicksDo) {
    struct Case {
        const char* name;
        term::KeyEvent key;
        const char* box;  // the first question or message, or nullptr when the editor closed
    } cases[] = {
        {"F2", {term::Key::F2, 0, 0}, "System Message: Are You Sure?"},
        {"Alt+S", term::KeyEvent{term::Key::Char, 's', term::mod::Alt},
         "System Message: Are You Sure?"},
        {"F3", {term::Key::F3, 0, 0}, "Error Message: File Not Found"},
        {"Alt+O", term::KeyEvent{term::Key::Char, 'O', term::mod::Alt},
         "Error Message: File Not Found"},
        {"Alt+N", term::KeyEvent{term::Key::Char, 'n', term::mod::Alt}, "Message: Are You Sure?"},
        {"Alt+P", term::KeyEvent{term::Key::Char, 'p', term::mod::Alt},
         "System Message: Make Sure Printer is Ready"},
        {"F10", {term::Key::F10, 0, 0}, nullptr},
        {"Alt+Q", term::KeyEvent{term::Key::Char, 'q', term::mod::Alt}, nullptr},
    };
    for (const Case& c : cases) {
        Desk desk;
        desk.open();
        desk.text().setText("draft");
        desk.t->engine().dispatch(c.key);
        if (c.box) {
            EXPECT_EQ(desk.lastMessage(), c.box) << c.name;
            EXPECT_EQ(desk.t->boxes().size(), 1u) << c.name;
        } else {
            EXPECT_FALSE(desk.t->engine().isLoaded("Text50")) << c.name;
            EXPECT_TRUE(desk.t->boxes().empty()) << c.name;
        }
    }
}

TEST(Panel, AFileNamedSavedAndOpenedAgainByKeyboardAlone) {
    Desk desk;
    desk.open();
    desk.t->type("hello");
    // Alt+F goes to the file name, whose text typing replaces; Tab comes back to the text,
    // the only tab stop.
    desk.t->alt('f');
    ASSERT_TRUE(desk.name().hasFocus());
    desk.t->type("NOTE.TXT");
    EXPECT_EQ(desk.name().text(), "NOTE.TXT");
    desk.t->press(term::Key::Tab);
    ASSERT_TRUE(desk.text().hasFocus());
    desk.t->answerNextBox(engine::box::AnswerYes);
    desk.t->press(term::Key::F2);
    EXPECT_EQ(edtest::hostFile(desk.c.path() / "NOTE.TXT"), "hello\r\n");
    desk.t->type(" again");
    desk.t->press(term::Key::F3);
    EXPECT_EQ(desk.text().text(), "hello\r\n");
    // The file list by keyboard: Alt+L, then Enter on its cursor row names its first file.
    desk.name().setText("OTHER.TXT");
    desk.t->alt('l');
    desk.t->press(term::Key::Enter);
    EXPECT_EQ(desk.name().text(), "NOTE.TXT");
}

}  // namespace
