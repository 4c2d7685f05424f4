#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "editor_desk.h"

namespace {

using edtest::Desk;
using edtest::hostFile;
using edtest::hostWrite;
namespace fs = std::filesystem;
namespace dt = diskette_test;

constexpr const char* Old = "the old letter\r\n";

// A formatted diskette in A: holding LETTER.TXT, with the document in the window.
struct DisketteSave : ::testing::Test {
    Desk desk;
    std::string document = std::string(20000, 'x');

    void SetUp() override {
        desk.formatDiskette();
        put("LETTER.TXT", Old);
        desk.open();
        desk.t->get<engine::DriveListBox>("Text50.Drive1").setDrive("a:");
        desk.text().setText(document);
    }
    void put(const std::string& name, std::string_view content) {
        hostWrite(desk.dir / "src", content);
        auto r = dt::mtool("mcopy", desk.image(), dt::quoted(desk.dir / "src") + " ::" + name);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::string onDiskette(const std::string& name) {
        return dt::mtool("mtype", desk.image(), "::" + name).output;
    }
    std::string failure() {
        auto box = desk.t->lastBox();
        return box && box->title == "Error Message" ? box->text : "no failure message";
    }
    void expectNothingLost(const char* why) {
        EXPECT_EQ(onDiskette("LETTER.TXT"), Old) << why;
        EXPECT_EQ(desk.text().text(), document) << why;
        EXPECT_EQ(desk.t->form("Text50").mousePointer(), 0) << why;
    }
};

TEST_F(DisketteSave, ReplacesTheFileOnADisketteThatFsckAccepts) {
    desk.save("LETTER.TXT");
    EXPECT_EQ(failure(), "no failure message");
    EXPECT_EQ(onDiskette("LETTER.TXT"), document + "\r\n");
    const dt::FsckVerdict verdict = dt::fsck(desk.image());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
    EXPECT_EQ(desk.listed(), std::vector<std::string>{"LETTER.TXT"});
}

TEST_F(DisketteSave, ANearlyFullDisketteKeepsTheOldFileWhole) {
    // Leave less room than the new text needs (a 1.44 MB diskette holds 1,457,664 bytes).
    put("FILLER.BIN", std::string(1457664 - 512 - 16 * 512, 'f'));
    desk.save("LETTER.TXT");
    EXPECT_EQ(failure(), "The file was not saved (" + pc::describe(pc::DosError::DiskFull) +
                             "). The file on disk is unchanged and the text is still here.");
    expectNothingLost("full diskette");
    const dt::FsckVerdict verdict = dt::fsck(desk.image());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
    EXPECT_EQ(desk.listed(), (std::vector<std::string>{"FILLER.BIN", "LETTER.TXT"}))
        << "no temporary file left behind";
    EXPECT_EQ(desk.bells(), 1);
}

TEST_F(DisketteSave, AWriteProtectedOrMissingDisketteKeepsTheOldFile) {
    dt::makeReadOnly(desk.image());
    desk.save("LETTER.TXT");
    EXPECT_NE(failure(), "no failure message");
    expectNothingLost("write-protected");
    fs::permissions(desk.image(), fs::perms::owner_write, fs::perm_options::add);

    const fs::path away = desk.dir / "away.img";
    fs::rename(desk.image(), away);
    desk.t->clearBoxes();
    desk.save("LETTER.TXT");
    EXPECT_NE(failure(), "no failure message");
    fs::rename(away, desk.image());
    expectNothingLost("diskette taken out");
}

TEST(FailedSave, AReadOnlyFileIsLeftAsItWas) {
    Desk desk;
    const fs::path file = desk.c.path() / "LOCKED.TXT";
    hostWrite(file, Old);
    ::chmod(file.c_str(), 0444);
    desk.open();
    desk.text().setText("new");
    desk.save("LOCKED.TXT");
    ASSERT_TRUE(desk.t->lastBox());
    EXPECT_EQ(desk.t->lastBox()->text,
              "The file was not saved (" + pc::describe(pc::DosError::AccessDenied) +
                  "). The file on disk is unchanged and the text is still here.");
    EXPECT_EQ(hostFile(file), Old);
    EXPECT_EQ(desk.text().text(), "new");
}

}  // namespace
