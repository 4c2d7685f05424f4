// The always-on windows and the wait notice as the user sees them: their pictures (place, size
// and the exact texts, typos and trailing blanks included) and their colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/list_controls.h"
#include "shell/launch_routines.h"
#include "support/test_desk.h"

namespace {

struct Desktop : ::testing::Test, desktop::TestDesk {
    Desktop()
        : TestDesk({.windows = {shell::windows::ControlPanel, shell::windows::SwitchPanel,
                                shell::windows::Rebooter, shell::windows::Clock,
                                shell::windows::Calendar, shell::windows::Calculator,
                                shell::windows::WaitNotice},
                    .firstStart = true}) {}

    void SetUp() override {
        t->start("Winmenu");
        t->engine().show("frmCalc");
    }
};

TEST_F(Desktop, ControlPanelDrawsItsDesign) {
    std::string empty;
    for (int i = 0; i < 22; ++i) empty += "|                                   |\n";
    EXPECT_EQ(t->screenText({0, 0, 50, 37}),
              "+-------- ZEL Desktop V1.10 --------+\n"
              "| c:         v     *.EXE      v     |\n"
              "| C:\\                               |\n" +
                  empty +
                  "|   +----------+                    |\n"
                  "|   |Telephone |     +----------+   |\n"
                  "|   +----------+     |          |   |\n"
                  "|   +----------+     |          |   |\n"
                  "|   | Text ED  |     |   Quit   |   |\n"
                  "|   +----------+     |          |   |\n"
                  "|   +----------+     |          |   |\n"
                  "|   | ZEL File |     +----------+   |\n"
                  "|   +----------+                    |\n"
                  "|                                   |\n"
                  "| + Disk Format Tool -------------+ |\n"
                  "| |                               | |\n"
                  "| |( ) 360KB 5.25   [ ] Drive A:  | |\n"
                  "| |                               | |\n"
                  "| |                               | |\n"
                  "| |( ) 1.2MB 5.25   [ ] Drive B:  | |\n"
                  "| |                               | |\n"
                  "| |                               | |\n"
                  "| |( ) 720KB 3.5    +----------+  | |\n"
                  "| |                 |  FORMAT  |  | |\n"
                  "| |                 +----------+  | |\n"
                  "| |(*) 1.44MB 3.5                 | |\n"
                  "| |                               | |\n"
                  "| +-------------------------------+ |\n"
                  "+-----------------------------------+\n");
    // The lists bright white on bright blue, the buttons' captions bright cyan with the
    // access key yellow, the drive check boxes bright red.
    EXPECT_EQ(t->colours({1, 0, 1, 37}),
              "1F1F9F9F9F9F9F9F9F9F9F9F9FF91F1F1F1F1F9F9F9F9F9F9F9F9F9F9F9FF91F1F1F1F1F1F\n");
    EXPECT_EQ(t->colours({29, 0, 1, 37}),
              "1F1F1F1F1B1B1B1B1B1B1B1B1B1B1B1B1F1F1F1F1F1B1B1B1B1E1B1B1B1B1B1B1B1F1F1F1F\n");
    EXPECT_EQ(t->colours({37, 19, 1, 14}), "1F1C1C1C1C1C1C1C1C1C1C1C1C1C\n");
}

TEST_F(Desktop, RebooterClockAndSwitchPanelDrawTheirDesigns) {
    EXPECT_EQ(t->screenText({0, 40, 5, 18}),
              "+--- Rebooter ---+\n"
              "|  +----------+  |\n"
              "|  |  REBOOT  |  |\n"
              "|  +----------+  |\n"
              "+----------------#\n");
    EXPECT_EQ(t->screenText({0, 59, 5, 19}),
              "+----- Clock -----+\n"
              "|                 |\n"
              "|   9:05:07 AM    |\n"
              "|                 |\n"
              "+-----------------+\n");
    EXPECT_EQ(t->screenText({21, 46, 5, 26}),
              "+- Calendar/Calculator --+\n"
              "|+----------++----------+|\n"
              "|| Calendar ||Calculator||\n"
              "|+----------++----------+|\n"
              "+------------------------+\n");
    // The time in yellow; the buttons in bright cyan on blue.
    EXPECT_EQ(t->colours({2, 62, 1, 12}), "1F1E1E1E1E1E1E1E1E1E1E1E\n");
    EXPECT_EQ(t->colours({23, 46, 1, 3}), "1F1B1B\n");
    // The calendar it opens names its month in yellow.
    t->engine().show("Calen");
    EXPECT_EQ(t->colours({28, 52, 1, 13}), "1F1E1E1E1E1E1E1E1E1E1E1E1E\n");
}

TEST_F(Desktop, WaitNoticeIsABorderlessBoxInTheMiddleOfTheScreen) {
    t->engine().show("Waitple");
    // Over the control panel, the switch panel and the desktop, with nothing round it.
    EXPECT_EQ(t->screenText({11, 20, 13, 40}),
              "                |.......................\n"
              "                                       .\n"
              "                                       .\n"
              "                                       .\n"
              "         Disk is being Formatted       .\n"
              "                                       .\n"
              "         This will take a while.       .\n"
              "                                       .\n"
              "    ZEL Desktop - All rights reserved  .\n"
              "                                       .\n"
              "      1993 Tinderbox Software Guild    a\n"
              "                                       +\n"
              "                |.........|| Calendar ||\n");
    // Its texts in yellow on blue.
    EXPECT_EQ(t->colours({15, 28, 1, 3}), "1E1E1E\n");
}

TEST_F(Desktop, ControlPanelTabOrderFollowsItsTable) {
    const std::vector<std::string> order = {
        "Drive1", "Dir1",      "File1", "quitbut", "Frame1", "opt360",   "opt12",     "opt720",
        "Opt144", "formatbut", "ChkA",  "ChkB",    "Combo1", "telswbut", "edtextbut", "fileprobut"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(t->control("Winmenu." + order[i]).tabIndex(), static_cast<int>(i)) << order[i];
    for (const char* off : {"opt360", "opt12", "opt720"})
        EXPECT_FALSE(t->control(std::string("Winmenu.") + off).tabStop()) << off;
}

TEST_F(Desktop, FormatControlsStartOn1_44MbWithNoDriveChecked) {
    EXPECT_EQ((std::vector<bool>{t->get<engine::OptionButton>("Winmenu.opt360").value(),
                                 t->get<engine::OptionButton>("Winmenu.opt12").value(),
                                 t->get<engine::OptionButton>("Winmenu.opt720").value(),
                                 t->get<engine::OptionButton>("Winmenu.Opt144").value()}),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(t->get<engine::CheckBox>("Winmenu.ChkA").value(), 0);
    EXPECT_EQ(t->get<engine::CheckBox>("Winmenu.ChkB").value(), 0);
    EXPECT_FALSE(t->get<engine::ComboBox>("Winmenu.Combo1").sorted());
}

}  // namespace
