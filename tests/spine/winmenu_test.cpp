#include "shell/winmenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/launch_routines.h"
#include "support/test_desk.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// The control panel on the desktop's machine, whose C: is a temporary directory holding the
// desktop directory ZEL and a few files of each kind; D: is a second temporary directory.
struct ControlPanel : ::testing::Test, desktop::TestDesk {
    ControlPanel()
        : TestDesk({.windows = {shell::windows::ControlPanel, shell::windows::SwitchPanel,
                                shell::windows::Rebooter, shell::windows::Clock},
                    .home = "ZEL",
                    .firstStart = true,
                    .driveD = true,
                    .imageA = "no.img"}) {}

    void SetUp() override {
        fs::create_directory(c.path() / "GAMES");
        for (const char* f : {"GAME.EXE", "RUN.BAT", "TOOL.COM", "README.TXT", ".SECRET.EXE"})
            touch(c.path() / f);
        touch(c.path() / "GAMES" / "PAC.EXE");
        touch(d.path() / "OTHER.EXE");
    }

    std::vector<std::string> files() {
        auto& f = t->get<engine::FileListBox>("Winmenu.File1");
        std::vector<std::string> names;
        for (int i = 0; i < f.listCount(); ++i) names.push_back(f.list(i));
        return names;
    }
    std::vector<std::string> visibleForms() {
        std::vector<std::string> names;
        for (const engine::Form* f : t->engine().zOrder()) names.push_back(f->name());
        return names;
    }
    void pickPattern(int item) {
        auto& combo = t->get<engine::ComboBox>("Winmenu.Combo1");
        engine::Rect client = combo.form().client();
        t->clickAt(client.top + combo.top(), client.left + combo.left() + combo.width() - 1);
        auto popup = combo.popup();
        ASSERT_TRUE(popup.has_value());
        t->clickAt(popup->top + item, popup->left + 1);
    }
};

TEST_F(ControlPanel, StartUpShowsTheExeFilesOfTheProgramDrivesRootAndTheSmallWindows) {
    t->start("Winmenu");
    EXPECT_EQ(t->get<engine::DirListBox>("Winmenu.Dir1").path(), "C:\\");
    EXPECT_EQ(files(), (std::vector<std::string>{"GAME.EXE"}));
    auto& combo = t->get<engine::ComboBox>("Winmenu.Combo1");
    ASSERT_EQ(combo.listCount(), 4);
    EXPECT_EQ(combo.list(0) + combo.list(1) + combo.list(2) + combo.list(3), "*.EXE*.BAT*.COM*.*");
    for (auto [index, value] : {std::pair{5, 4}, {6, 7}, {7, 176}, {4, 11}, {0, 14}})
        EXPECT_EQ(t->engine().screenSetting(index), value) << "setting " << index;
    // The windows that exist come up in the start-up order, the control panel last.
    EXPECT_EQ(visibleForms(),
              (std::vector<std::string>{"frmClock", "Rebooter", "Ccswitch", "Winmenu"}));
    EXPECT_EQ(t->get<engine::Label>("frmClock.lblTime").caption(), "9:05:07 AM");
    EXPECT_TRUE(tunes.empty());
}

TEST_F(ControlPanel, PickingAPatternChirpsAndNeverListsHiddenFiles) {
    t->start("Winmenu");
    pickPattern(3);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{6}));
    EXPECT_EQ(t->get<engine::ComboBox>("Winmenu.Combo1").text(), "*.*");
    EXPECT_EQ(files(), (std::vector<std::string>{"GAME.EXE", "README.TXT", "RUN.BAT", "TOOL.COM"}));
}

TEST_F(ControlPanel, TypingAPatternFiltersAtEveryKeystrokeWithoutAChirp) {
    t->start("Winmenu");
    t->get<engine::ComboBox>("Winmenu.Combo1").setFocus();
    t->press(term::Key::End);
    for (int i = 0; i < 5; ++i) t->press(term::Key::Backspace);
    std::vector<std::size_t> counts;
    for (char ch : std::string("*.BAT")) {
        t->type(std::string(1, ch));
        counts.push_back(files().size());
    }
    // "*" and "*." match names without an extension only; "*.B" and "*.BA" match nothing.
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(files(), (std::vector<std::string>{"RUN.BAT"}));
    EXPECT_TRUE(tunes.empty());
}

TEST_F(ControlPanel, DirectoryChangeMovesTheFileListWithThePattern) {
    t->start("Winmenu");
    t->get<engine::DirListBox>("Winmenu.Dir1").setPath("C:\\GAMES");
    EXPECT_EQ(t->get<engine::FileListBox>("Winmenu.File1").path(), "C:\\GAMES");
    EXPECT_EQ(files(), (std::vector<std::string>{"PAC.EXE"}));
}

TEST_F(ControlPanel, AFailingDriveShowsDriveErrorAndReturnsBothListsToTheDriveBefore) {
    t->start("Winmenu");
    fs::remove_all(d.path());  // the drive's directory is gone: DOS cannot read it
    t->answerNextBox(engine::box::AnswerOk);
    t->get<engine::DriveListBox>("Winmenu.Drive1").setDrive("d:");
    ASSERT_EQ(t->boxes().size(), 1u);
    EXPECT_EQ(t->boxes()[0].text, "Drive Error");
    EXPECT_EQ(t->boxes()[0].title, "System Message");
    EXPECT_EQ(t->get<engine::DriveListBox>("Winmenu.Drive1").drive().substr(0, 2), "c:");
    // The nested drive change goes to that drive's current directory as DOS keeps it: here
    // the desktop directory, where the desktop was started.
    EXPECT_EQ(t->get<engine::DirListBox>("Winmenu.Dir1").path(), "C:\\ZEL");
    EXPECT_EQ(t->get<engine::FileListBox>("Winmenu.File1").path(), "C:\\ZEL");
}

TEST_F(ControlPanel, ADisketteDriveWithoutADisketteShowsDriveError) {
    t->start("Winmenu");
    t->get<engine::DirListBox>("Winmenu.Dir1").setPath("C:\\GAMES");
    t->answerNextBox(engine::box::AnswerOk);
    t->get<engine::DriveListBox>("Winmenu.Drive1").setDrive("a:");
    ASSERT_EQ(t->boxes().size(), 1u);
    EXPECT_EQ(t->boxes()[0].text, "Drive Error");
    EXPECT_EQ(t->get<engine::DriveListBox>("Winmenu.Drive1").drive().substr(0, 2), "c:");
    EXPECT_EQ(t->get<engine::FileListBox>("Winmenu.File1").path(),
              t->get<engine::DirListBox>("Winmenu.Dir1").path());
}

TEST_F(ControlPanel, AnotherDriveShowsItsCurrentDirectory) {
    t->start("Winmenu");
    t->get<engine::DriveListBox>("Winmenu.Drive1").setDrive("d:");
    EXPECT_EQ(t->get<engine::DirListBox>("Winmenu.Dir1").path(), "D:\\");
    EXPECT_EQ(files(), (std::vector<std::string>{"OTHER.EXE"}));
    EXPECT_TRUE(t->boxes().empty());
}

TEST_F(ControlPanel, TelephoneLeavesOnlyTheControlPanelAndTheDirectory) {
    t->engine().registerForm({.name = "Tele", .top = 3, .left = 38, .height = 33, .width = 39});
    t->start("Winmenu");
    t->click("Winmenu.telswbut");
    EXPECT_EQ(visibleForms(), (std::vector<std::string>{"Winmenu", "Tele"}));
}

TEST_F(ControlPanel, TelephoneWithoutItsWindowLeavesEveryWindowOnScreen) {
    t->start("Winmenu");
    auto before = visibleForms();
    t->click("Winmenu.telswbut");
    EXPECT_EQ(visibleForms(), before);
}

TEST_F(ControlPanel, EditorAndFileManagerButtonsShowTheirWindowAndHideNothing) {
    for (const char* form : {"Text50", "Filepro"})
        t->engine().registerForm({.name = form, .top = 0, .left = 0, .height = 50, .width = 80});
    t->start("Winmenu");
    for (auto [button, form] :
         {std::pair{"Winmenu.edtextbut", "Text50"}, {"Winmenu.fileprobut", "Filepro"}}) {
        auto before = visibleForms();
        t->click(button);
        before.push_back(form);
        EXPECT_EQ(visibleForms(), before) << button;
        t->engine().hide(form);  // it covers the whole screen
    }
}

TEST_F(ControlPanel, StartUpShowsTheCalendarFirstAndLeavesTheCalculatorUnloaded) {
    today = {1993, 6, 15};
    add({shell::windows::Calendar, shell::windows::Calculator});
    t->start("Winmenu");
    EXPECT_EQ(visibleForms(),
              (std::vector<std::string>{"Calen", "frmClock", "Rebooter", "Ccswitch", "Winmenu"}));
    EXPECT_EQ(t->get<engine::Label>("Calen.datlab").caption(), "JUNE 93");
    EXPECT_FALSE(t->engine().isLoaded("frmCalc"));
}

TEST_F(ControlPanel, QuitEndsTheProgramWithoutWritingAFile) {
    t->start("Winmenu");
    auto before = std::distance(fs::directory_iterator(c.path() / "ZEL"), {});
    t->click("Winmenu.quitbut");
    EXPECT_TRUE(t->engine().ended());
    EXPECT_EQ(std::distance(fs::directory_iterator(c.path() / "ZEL"), {}), before);
}

}  // namespace
