#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "shell/ccswitch.h"
#include "shell/rebooter.h"
#include "shell/warm_reboot.h"
#include "support/test_driver.h"

namespace {

// Stand-ins for the calendar and the calculator: only their place and visibility matter here.
engine::FormDesign cornerWindow(std::string name, int left) {
    return {.name = std::move(name), .top = 27, .left = left, .height = 20, .width = 31};
}

struct SwitchPanel : ::testing::Test {
    engine::TestDriver t;
    void SetUp() override {
        t.engine().registerForm(cornerWindow("Calen", 43));
        t.engine().registerForm(cornerWindow("frmCalc", 44));
        engine::registerModule<shell::Ccswitch>(t.engine());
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
    engine::TestDriver t;
    engine::registerModule<shell::Ccswitch>(t.engine());
    t.start("Ccswitch");
    t.engine().show("Ccswitch");
    t.click("Ccswitch.Command1");
    t.click("Ccswitch.Command2");
    EXPECT_TRUE(t.boxes().empty());
}

struct RebooterWindow : ::testing::Test {
    engine::TestDriver t;
    pc::BiosDataArea bda{t.clock()};
    void SetUp() override {
        engine::registerModule<shell::Rebooter>(t.engine(), bda);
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

}  // namespace
