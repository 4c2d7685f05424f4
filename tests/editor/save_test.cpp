#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "editor_desk.h"

namespace {

using edtest::Desk;
using edtest::hostFile;
using edtest::hostWrite;
namespace fs = std::filesystem;

TEST(Save, WritesTheTextAndCrLfUnderTheDirectoryShown) {
    struct Case {
        const char* why;
        std::string directory;  // below C:
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"root: no doubled backslash", "", "hello", "hello\r\n"},
        {"subdirectory: one backslash", "WORK", "a\r\nb", "a\r\nb\r\n"},
        {"empty document", "", "", "\r\n"},
    };
    for (const Case& k : cases) {
        Desk desk;
        if (!k.directory.empty()) fs::create_directory(desk.c() / k.directory);
        desk.open();
        desk.t->get<engine::DirListBox>("Text50.Dir1").setPath("C:\\" + k.directory);
        desk.text().setText(k.text);
        desk.save("NEW.TXT");
        EXPECT_EQ(hostFile(desk.c() / k.directory / "NEW.TXT"), k.written) << k.why;
        EXPECT_EQ(desk.t->boxes().size(), 1u) << k.why << ": a new name asks once";
        EXPECT_EQ(desk.listed(), std::vector<std::string>{"NEW.TXT"}) << k.why;
        EXPECT_EQ(desk.bells(), 1) << k.why;
        EXPECT_EQ(desk.t->form("Text50").mousePointer(), 0) << k.why;
    }
}

TEST(Save, OntoAnExistingFileAsksTwiceAndAFileOpenedAndSavedGrowsByCrLf) {
    Desk desk;
    hostWrite(desk.c() / "AUTOEXEC.BAT", "@echo off\r\n");
    desk.open();
    desk.load("AUTOEXEC.BAT");
    desk.save("AUTOEXEC.BAT");
    ASSERT_EQ(desk.t->boxes().size(), 2u);
    EXPECT_EQ(desk.t->boxes()[0].text, "Are You Sure?");
    EXPECT_EQ(desk.t->boxes()[0].title, "System Message");
    EXPECT_EQ(desk.t->boxes()[1].text, "Overwrite File?");
    EXPECT_EQ(desk.t->boxes()[1].title, "System Message");
    EXPECT_EQ(hostFile(desk.c() / "AUTOEXEC.BAT"), "@echo off\r\n\r\n");
    EXPECT_EQ(desk.listed(), std::vector<std::string>{"AUTOEXEC.BAT"}) << "no temporary file";
}

TEST(Save, NoAtEitherQuestionWritesNothingButStillBeepsAndRefreshesTheList) {
    for (int declined : {0, 1}) {
        Desk desk;
        hostWrite(desk.c() / "KEEP.TXT", "kept\r\n");
        desk.open();
        desk.text().setText("new text");
        desk.name().setText("KEEP.TXT");
        // A file that appears behind the editor's back shows after the refresh.
        hostWrite(desk.c() / "LATER.TXT", "");
        if (declined == 1) desk.t->answerNextBox(engine::box::AnswerYes);
        desk.t->answerNextBox(engine::box::AnswerNo);
        desk.click("savebut");
        EXPECT_EQ(desk.t->boxes().size(), static_cast<std::size_t>(declined + 1));
        EXPECT_EQ(hostFile(desk.c() / "KEEP.TXT"), "kept\r\n") << declined;
        EXPECT_EQ(desk.bells(), 1) << declined;
        EXPECT_EQ(desk.listed(), (std::vector<std::string>{"KEEP.TXT", "LATER.TXT"})) << declined;
        EXPECT_EQ(desk.text().text(), "new text");
    }
}

TEST(Save, KeepsTheHostFilesLowerCaseName) {
    Desk desk;
    hostWrite(desk.c() / "notes.txt", "old\r\n");
    desk.open();
    desk.text().setText("new");
    desk.save("NOTES.TXT");
    EXPECT_EQ(hostFile(desk.c() / "notes.txt"), "new\r\n");
    EXPECT_FALSE(fs::exists(desk.c() / "NOTES.TXT"));
}

TEST(Save, KeepsTheHostFilesPermissions) {
    Desk desk;
    const fs::path secret = desk.c() / "SECRET.TXT";
    hostWrite(secret, "old\r\n");
    ::chmod(secret.c_str(), 0600);
    desk.open();
    desk.text().setText("new");
    desk.save("SECRET.TXT");
    EXPECT_EQ(hostFile(secret), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
