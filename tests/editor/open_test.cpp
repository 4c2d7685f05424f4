#include <gtest/gtest.h>

#include <string>

#include "editor_desk.h"

namespace {

using edtest::Desk;

std::string lines(std::size_t size) {
    std::string text;
    while (text.size() < size) text += "short line\r\n";
    text.resize(size);
    return text;
}

struct OpenCase {
    const char* why;
    std::string content;
    bool loads;
};

TEST(Open, LoadsUpToTheLimitAndRefusesLongerFilesOrACtrlZ) {
    const OpenCase cases[] = {
        {"exactly 32767 bytes", lines(32767), true},
        {"32768 bytes", lines(32768), false},
        {"an empty file", "", true},
        {"bytes kept as stored", "a\tb\rc\nd\r\n\xE9", true},
        {"a Ctrl-Z as the last byte", "echo off\r\n\x1A", false},
        {"a Ctrl-Z inside",
         "ab\x1A"
         "cd",
         false},
    };
    for (const OpenCase& k : cases) {
        Desk desk;
        edtest::hostWrite(desk.c.path() / "DOC.TXT", k.content);
        desk.open();
        desk.text().setText("old text");
        desk.load("DOC.TXT");
        EXPECT_EQ(desk.text().text(), k.loads ? k.content : "") << k.why;
        EXPECT_EQ(desk.lastMessage(), k.loads ? "no box" : "Error Message: Cannot Load file.")
            << k.why;
        EXPECT_EQ(desk.bells(), 1) << k.why;
    }
}

TEST(Open, AMissingNameSaysFileNotFoundAndEmptiesTheDocument) {
    Desk desk;
    desk.open();
    desk.text().setText("old text");
    desk.load("NOSUCH.TXT");
    EXPECT_EQ(desk.lastMessage(), "Error Message: File Not Found");
    EXPECT_EQ(desk.text().text(), "");
    EXPECT_EQ(desk.bells(), 1);
}

TEST(Open, ADoubleClickedFileNamesTheDocumentAndOpensFromTheDirectoryShown) {
    Desk desk;
    std::filesystem::create_directory(desk.c.path() / "NOTES");
    edtest::hostWrite(desk.c.path() / "NOTES" / "TODO.TXT", "milk\r\n");
    desk.open();
    desk.t->get<engine::DirListBox>("Text50.Dir1").setPath("C:\\NOTES");
    EXPECT_EQ(desk.files().path(), "C:\\NOTES");
    desk.t->doubleClickItem("Text50.File1", 0);
    EXPECT_EQ(desk.name().text(), "TODO.TXT");
    desk.click("openbut");
    EXPECT_EQ(desk.text().text(), "milk\r\n");
}

TEST(Open, ReadsFromADiskette) {
    Desk desk;
    desk.formatDiskette();
    edtest::hostWrite(desk.dir / "src.txt", "from the diskette\r\n");
    ASSERT_EQ(diskette_test::mtool("mcopy", desk.image(),
                                   diskette_test::quoted(desk.dir / "src.txt") + " ::DISK.TXT")
                  .exitCode,
              0);
    desk.open();
    desk.t->get<engine::DriveListBox>("Text50.Drive1").setDrive("a:");
    desk.load("DISK.TXT");
    EXPECT_EQ(desk.text().text(), "from the diskette\r\n");
}

}  // namespace
