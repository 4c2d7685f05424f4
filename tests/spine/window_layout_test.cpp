// The always-on windows and their controls where the user sees them: place, size, colours and
// the exact texts, typos and trailing blanks included.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calendar/calen.h"
#include "clock/clock.h"
#include "engine/list_controls.h"
#include "engine/test_driver.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "pc/scripted_clock.h"
#include "pc/temp_directory.h"
#include "shell/ccswitch.h"
#include "shell/launch_routines.h"
#include "shell/rebooter.h"
#include "shell/winmenu.h"

namespace {

struct FormCase {
    std::string name, caption;
    int top, left, height, width, borderStyle;
};

// Colours of -1 are the engine's own (buttons' text); a caption of nullopt is not checked.
struct ControlCase {
    std::string path;
    int top, left, height, width, back, fore;
    std::optional<std::string> caption;
};

std::string captionOf(engine::Control& c) {
    if (auto* l = dynamic_cast<engine::Label*>(&c)) return l->caption();
    if (auto* b = dynamic_cast<engine::CommandButton*>(&c)) return b->caption();
    if (auto* k = dynamic_cast<engine::CheckBox*>(&c)) return k->caption();
    if (auto* o = dynamic_cast<engine::OptionButton*>(&c)) return o->caption();
    if (auto* f = dynamic_cast<engine::Frame*>(&c)) return f->caption();
    if (auto* x = dynamic_cast<engine::ComboBox*>(&c)) return x->text();
    return {};
}

struct Desktop : ::testing::Test {
    pc::TempDirectory c, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;

    void SetUp() override {
        pc::MachineConfig config = pc::loadMachineConfig(c.path(), user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()});
        engine::registerModule<shell::Winmenu>(t->engine(),
                                               shell::WinmenuServices{.machine = *machine});
        engine::registerModule<shell::Ccswitch>(t->engine());
        engine::registerModule<shell::Rebooter>(t->engine(), machine->bios());
        engine::registerModule<clockapp::FrmClock>(
            t->engine(), clockapp::ClockServices{[] {
                                                     return clockapp::TimeOfDay{9, 5, 7, 0};
                                                 },
                                                 {}});
        engine::registerModule<calendar::Calen>(t->engine(), machine->dos(), [] {
            return calendar::CalendarDate{1993, 2, 1};
        });
        engine::registerModule<calc::FrmCalc>(t->engine(), [] { return std::string("."); });
        t->start("Winmenu");
        t->engine().show("frmCalc");
    }
};

TEST_F(Desktop, FormsStandWhereTheyBelong) {
    const std::vector<FormCase> forms = {
        {"Winmenu", "ZEL Desktop V1.10", 0, 0, 50, 37, 1},
        {"Rebooter", "Rebooter", 0, 40, 5, 18, 2},
        {"frmClock", "Clock", 0, 59, 5, 19, 1},
        {"Ccswitch", "Calendar/Calculator", 21, 46, 5, 26, 1},
        {"Calen", "Calendar", 27, 43, 23, 32, 2},
        {"frmCalc", "Calculator", 27, 44, 20, 31, 1},
    };
    for (const FormCase& w : forms) {
        engine::Form& f = t->form(w.name);
        EXPECT_EQ(f.caption(), w.caption) << w.name;
        EXPECT_EQ((std::vector{f.top(), f.left(), f.height(), f.width(), f.borderStyle()}),
                  (std::vector{w.top, w.left, w.height, w.width, w.borderStyle}))
            << w.name;
        EXPECT_EQ(f.backColor(), 1) << w.name;
        EXPECT_EQ(f.foreColor(), 15) << w.name;
    }
}

TEST_F(Desktop, ControlsStandWhereTheyBelongWithTheirExactTexts) {
    const std::vector<ControlCase> controls = {
        {"Winmenu.Drive1", 0, 1, 1, 12, 9, 15, std::nullopt},
        {"Winmenu.Dir1", 1, 1, 23, 16, 9, 15, std::nullopt},
        {"Winmenu.File1", 1, 18, 23, 16, 9, 15, std::nullopt},
        {"Winmenu.quitbut", 25, 20, 7, 12, 1, -1, "&Quit"},
        {"Winmenu.Frame1", 34, 1, 14, 33, 1, 15, "Disk Format Tool"},
        {"Winmenu.opt360", 35, 2, 3, 15, 1, 15, "360KB 5.25"},
        {"Winmenu.opt12", 38, 2, 3, 14, 1, 15, "1.2MB 5.25"},
        {"Winmenu.opt720", 41, 2, 3, 14, 1, 15, "720KB 3.5"},
        {"Winmenu.Opt144", 44, 2, 3, 14, 1, 15, "1.44MB 3.5"},
        {"Winmenu.formatbut", 42, 19, 3, 12, 1, -1, "FORMAT"},
        {"Winmenu.ChkA", 35, 19, 3, 13, 1, 12, "Drive A:"},
        {"Winmenu.ChkB", 38, 19, 3, 12, 1, 12, "Drive B:"},
        {"Winmenu.Combo1", 0, 18, 1, 12, 9, 15, "*.EXE"},
        {"Winmenu.telswbut", 24, 3, 3, 12, 1, -1, "Telephone"},
        {"Winmenu.edtextbut", 27, 3, 3, 12, 1, -1, "Text ED "},
        {"Winmenu.fileprobut", 30, 3, 3, 12, 1, -1, "ZEL File"},
        {"Ccswitch.Command1", 0, 0, 3, 12, -1, -1, "Calendar"},
        {"Ccswitch.Command2", 0, 12, 3, 12, -1, -1, "Calculator"},
        {"Rebooter.REBUBUT", 0, 2, 3, 12, -1, -1, "REBOOT"},
        {"frmClock.lblTime", 1, 3, 1, 11, 1, 14, "9:05:07 AM"},
        {"Calen.MonBbut", 0, 1, 2, 3, 1, -1, "\x11"},
        {"Calen.MonFbut", 0, 4, 2, 3, 1, -1, "\x10"},
        {"Calen.datlab", 0, 9, 1, 12, 1, 14, "FEBUARY 93"},
        {"Calen.yerBbut", 0, 23, 2, 3, 1, -1, "\x11"},
        {"Calen.yerFbut", 0, 26, 2, 3, 1, -1, "\x10"},
        {"frmCalc.lblReadout", 1, 1, 3, 27, 1, 15, "0"},
        {"frmCalc.cmdDecimal", 14, 11, 3, 5, 1, -1, "."},
        {"frmCalc.cmdCancel", 5, 18, 3, 5, 1, -1, "C"},
        {"frmCalc.cmdCancelEntry", 5, 23, 3, 5, 1, -1, "CE"},
        {"frmCalc.cmdPercent", 14, 23, 3, 5, 1, -1, "%"},
        {"frmCalc.pctKeyTrap", 18, 2, 2, 23, 7, 0, std::nullopt},
    };
    for (const ControlCase& want : controls) {
        engine::Control& got = t->control(want.path);
        EXPECT_EQ((std::vector{got.top(), got.left(), got.height(), got.width()}),
                  (std::vector{want.top, want.left, want.height, want.width}))
            << want.path;
        if (want.back >= 0) {
            EXPECT_EQ(got.backColor(), want.back) << want.path;
        }
        if (want.fore >= 0) {
            EXPECT_EQ(got.foreColor(), want.fore) << want.path;
        }
        if (want.caption) {
            EXPECT_EQ(captionOf(got), *want.caption) << want.path;
        }
    }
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
