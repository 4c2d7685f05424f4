#include "format/format_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diskette/image_tools.h"
#include "engine/test_driver.h"
#include "format/waitple.h"
#include "pc/bios_diskette.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "pc/scripted_clock.h"
#include "pc/temp_directory.h"
#include "shell/launch_routines.h"
#include "shell/winmenu.h"

namespace {

namespace fs = std::filesystem;

std::uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

std::string textOf(const term::ScreenBuffer& screen) {
    std::string text;
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int col = 0; col < term::ScreenCols; ++col)
            text += static_cast<char>(screen.at(r, col).ch);
        text += '\n';
    }
    return text;
}

// The control panel's format tool over two diskette drives whose diskettes are image files.
struct FormatTool : ::testing::Test {
    pc::TempDirectory c, user, images;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;
    std::vector<std::int16_t> tunes;
    std::vector<bool> noticeUpAtChime;

    fs::path imageA() const { return images.path() / "a.img"; }
    fs::path imageB() const { return images.path() / "b.img"; }

    void start(pc::DisketteDriveType typeA = pc::DisketteDriveType::M1_44) {
        fs::create_directory(c.path() / "ZEL");
        std::ofstream(imageA()).put('\0');
        std::ofstream(imageB()).put('\0');
        pc::MachineConfig config = pc::loadMachineConfig(c.path() / "ZEL", user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{typeA, imageA()};
        config.drives[1] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, imageB()};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()});
        engine::Engine& e = t->engine();
        format::FormatServices fmt{&machine->diskettes(), [this, &e](std::int16_t n) {
                                       tunes.push_back(n);
                                       noticeUpAtChime.push_back(e.isVisible("Waitple"));
                                   }};
        shell::WinmenuServices s;
        s.programPath = [this] { return ProgramPath(*machine); };
        s.formatDiskette = [&e, fmt] { format::formatbut_Click(e, fmt); };
        shell::registerWinmenu(e, s);
        format::registerWaitple(e);
        t->start("Winmenu");
    }
    void check(const char* box) { t->click(std::string("Winmenu.") + box); }
};

TEST_F(FormatTool, NeitherBoxCheckedFormatsDriveAAndChimes) {
    start();
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 1u);
    EXPECT_EQ(t->boxes()[0].text, "Are you sure you want to Format this disk");
    EXPECT_EQ(t->boxes()[0].title, "System Message");
    EXPECT_EQ(t->boxes()[0].type, engine::box::OkCancel);
    EXPECT_EQ(sizeOf(imageA()), 1474560u);
    EXPECT_EQ(sizeOf(imageB()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
    EXPECT_EQ(noticeUpAtChime, (std::vector<bool>{false}));
    auto verdict = diskette_test::fsck(imageA());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
}

TEST_F(FormatTool, FilesOthersCopyOntoTheNewDisketteShowInTheFileList) {
    start();
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    std::ofstream(user.path() / "game.exe") << "MZ and the rest";
    auto copy = diskette_test::mtool(
        "mcopy", imageA(), diskette_test::quoted(user.path() / "game.exe") + " ::GAME.EXE");
    ASSERT_EQ(copy.exitCode, 0) << copy.output;
    t->get<engine::DriveListBox>("Winmenu.Drive1").setDrive("a:");
    ASSERT_EQ(t->boxes().size(), 1u) << t->lastBox()->text;
    auto& files = t->get<engine::FileListBox>("Winmenu.File1");
    ASSERT_EQ(files.listCount(), 1);
    EXPECT_EQ(files.list(0), "GAME.EXE");
}

TEST_F(FormatTool, BothBoxesCheckedFormatsDriveBToTheChosenCapacity) {
    start();
    check("ChkA");
    check("ChkB");
    check("opt720");
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(sizeOf(imageB()), 737280u);
    EXPECT_EQ(t->boxes().size(), 1u);
}

TEST_F(FormatTool, CancelFormatsNothingButStillChimes) {
    start();
    t->answerNextBox(engine::box::AnswerCancel);
    t->click("Winmenu.formatbut");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
    EXPECT_FALSE(t->engine().isVisible("Waitple"));
}

TEST_F(FormatTool, ACapacityTheDriveCannotTakeFailsAtOnceThenChimes) {
    start(pc::DisketteDriveType::K360);
    t->answerNextBox(engine::box::AnswerOk);
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 2u);
    EXPECT_EQ(t->boxes()[1].text, "Format Failed");
    EXPECT_EQ(t->boxes()[1].title, "System Error Message");
    EXPECT_EQ(sizeOf(imageA()), 1u);  // refused before the diskette is touched
    // The failure shows while the notice is still up; the notice is gone before the chime.
    EXPECT_NE(textOf(t->screenAtLastBox()).find("Disk is being Formatted"), std::string::npos);
    EXPECT_EQ(noticeUpAtChime, (std::vector<bool>{false}));
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
}

TEST_F(FormatTool, AWriteProtectedDisketteFailsAndStaysAsItWas) {
    start();
    ::chmod(imageA().c_str(), 0444);
    t->answerNextBox(engine::box::AnswerOk);
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 2u);
    EXPECT_EQ(t->boxes()[1].text, "Format Failed");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
}

}  // namespace
