#include <gtest/gtest.h>

#include "shell/warm_reboot.h"
#include "support/test_desk.h"

namespace {

// Stand-ins for the calendar and the calculator: only their place and visibility matter here.
engine::FormDesign cornerWindow(std::string name, int left) {
    return {.name = std::move(name), .top = 27, .left = left, .height = 20, .width = 31};
}

struct SwitchPanel : ::testing::Test {
    desktop::TestDesk desk{{.windows = {shell::windows::SwitchPanel}}};
    engine::TestDriver& t = *desk.t;
    void SetUp() override {
        t.engine().registerForm(cornerWindow("Calen", 43));
        t.engine().registerForm(cornerWindow("frmCalc", 44));
        t.start("Ccswitch");
        t.engine().show("Ccswitch");
    }
    bool visible(const char* f) { return t.engine().isVisible(f); }
};

TEST_F(SwitchPanel, EachButtonLeavesExactlyItsWindowVisible) {
    t.engine().show("Calen");
    t.engine().show("frmCalc");  // both up, as after the telephone window closes
    t.click("Ccswitch.Command1");
    EXPECT_TRUE(visible("Calen"));
    EXPECT_FALSE(visible("frmCalc"));
    t.click("Ccswitch.Command2");
    EXPECT_FALSE(visible("Calen"));
    EXPECT_TRUE(visible("frmCalc"));
    t.click("Ccswitch.Command2");  // already shown: only brought to the top
    EXPECT_TRUE(visible("frmCalc"));
    EXPECT_EQ(t.engine().zOrder().back()->name(), "frmCalc");
}

TEST(SwitchPanelAlone, WorksWithoutTheWindowsItSwitches) {
    desktop::TestDesk desk{{.windows = {shell::windows::SwitchPanel}}};
    engine::TestDriver& t = *desk.t;
    t.start("Ccswitch");
    t.engine().show("Ccswitch");
    t.click("Ccswitch.Command1");
    t.click("Ccswitch.Command2");
    EXPECT_TRUE(t.boxes().empty());
}

struct RebooterWindow : ::testing::Test {
    desktop::TestDesk desk{{.windows = {shell::windows::Rebooter}}};
    engine::TestDriver& t = *desk.t;
    pc::BiosDataArea& bda = desk.machine->bios();
    void SetUp() override {
        t.start("Rebooter");
        t.engine().show("Rebooter");
    }
};

TEST_F(RebooterWindow, NoLeavesEverythingAsItWas) {
    t.answerNextBox(engine::box::AnswerNo);
    t.click("Rebooter.REBUBUT");
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0].text, "Are you sure you want to REBOOT?");
    EXPECT_EQ(t.boxes()[0].title, "System Message");
    EXPECT_EQ(t.boxes()[0].type, engine::box::YesNo);
    EXPECT_EQ(bda.readWord(pc::ResetFlag), 0);
    EXPECT_TRUE(t.engine().isVisible("Rebooter"));
}

TEST_F(RebooterWindow, YesSetsTheResetFlagAndRestartsTheMachine) {
    t.answerNextBox(engine::box::AnswerYes);
    EXPECT_THROW(t.click("Rebooter.REBUBUT"), shell::MachineRestart);
    EXPECT_EQ(bda.readWord(pc::ResetFlag), 0x1234);
}

// REBOOT reads machine.ini again: the next boot gets what it says now, and a file that no
// start would accept is said in a box while the running machine goes on.
TEST(RebooterReadsTheMachineFile, AgainForTheNextBootAndKeepsTheMachineWhenItIsBad) {
    desktop::TestDesk desk{{.windows = {shell::windows::Rebooter}, .home = "zel"}};
    engine::TestDriver& t = *desk.t;
    pc::BiosDataArea& bda = desk.machine->bios();
    desk.c.write("zel/machine.ini", "[devices]\nCOM2 = /dev/ttyUSB1\n");
    t.start("Rebooter");
    t.engine().show("Rebooter");

    t.answerNextBox(engine::box::AnswerYes);
    try {
        t.click("Rebooter.REBUBUT");
        ADD_FAILURE() << "no restart";
    } catch (const shell::MachineRestart& restart) {
        ASSERT_TRUE(restart.config.has_value());
        EXPECT_EQ(restart.config->serialPorts[1], "/dev/ttyUSB1");
    }

    bda.writeWord(pc::ResetFlag, 0);
    desk.c.write("zel/machine.ini", "[devices]\nCOM9 = /dev/ttyUSB1\n");
    t.answerNextBox(engine::box::AnswerYes);
    EXPECT_NO_THROW(t.click("Rebooter.REBUBUT"));
    ASSERT_TRUE(t.lastBox().has_value());
    EXPECT_EQ(t.lastBox()->title, "System Error Message");
    EXPECT_NE(t.lastBox()->text.find("machine.ini:2: expected COM1, COM2, COM3, COM4 or LPT1"),
              std::string::npos)
        << t.lastBox()->text;
    EXPECT_EQ(bda.readWord(pc::ResetFlag), 0);
    EXPECT_TRUE(t.engine().isVisible("Rebooter"));
}

}  // namespace
