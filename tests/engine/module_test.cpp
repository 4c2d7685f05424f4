// The module shape: controls bound at every Load, let go at Unload, handlers by member.

#include "engine/module.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_driver.h"

namespace {

struct PadControls {
    engine::Label& lblCount;
    engine::CommandButton& cmdAdd;
};

// Counts clicks in module state, which outlives the live form.
class FrmPad : public engine::Module<FrmPad, PadControls> {
  public:
    using Module::Module;
    static engine::FormDesign design() {
        using enum engine::ControlKind;
        return {.name = "frmPad",
                .height = 6,
                .width = 20,
                .controls = {engine::row("lblCount", Label, "0", 0, 0, 1, 5),
                             engine::row("cmdAdd", CommandButton, "&Add", 1, 0, 3, 8)}};
    }
    static Controls bind(engine::Form& f) {
        return {f.get<engine::Label>("lblCount"), f.get<engine::CommandButton>("cmdAdd")};
    }
    void connect(engine::Form& f) {
        f.onLoad(handler(&FrmPad::frmPad_Load));
        c().cmdAdd.onClick(handler(&FrmPad::cmdAdd_Click));
    }
    void frmPad_Load() { ++loads; }
    void cmdAdd_Click() { c().lblCount.setCaption(std::to_string(++clicks)); }
    int loads = 0, clicks = 0;
    using Module::c;
};

TEST(ModuleShape, ControlsAreBoundAtEveryLoadAndLetGoAtUnload) {
    engine::TestDriver t;
    FrmPad& pad = engine::registerModule<FrmPad>(t.engine());
    EXPECT_FALSE(pad.loaded());
    t.start("frmPad");
    t.engine().show("frmPad");
    t.click("frmPad.cmdAdd");
    t.click("frmPad.cmdAdd");
    EXPECT_EQ(t.get<engine::Label>("frmPad.lblCount").caption(), "2");

    t.engine().unload("frmPad");
    EXPECT_FALSE(pad.loaded());
    EXPECT_THROW(pad.c(), engine::EngineError);

    // The new live form starts from its design; the module's count goes on.
    t.engine().show("frmPad");
    EXPECT_EQ(pad.loads, 2);
    EXPECT_EQ(t.get<engine::Label>("frmPad.lblCount").caption(), "0");
    t.click("frmPad.cmdAdd");
    EXPECT_EQ(t.get<engine::Label>("frmPad.lblCount").caption(), "3");
}

TEST(ModuleShape, AFormThatIsLoadedCannotBeRegisteredAgain) {
    engine::TestDriver t;
    engine::registerModule<FrmPad>(t.engine());
    t.start("frmPad");
    EXPECT_THROW(engine::registerModule<FrmPad>(t.engine()), engine::EngineError);
}

// The module behind a form is found by its type, and only a module's own form has one.
TEST(ModuleShape, IsFoundByItsTypeOnlyWhereItWasRegistered) {
    engine::TestDriver t;
    EXPECT_THROW(engine::registeredModule<FrmPad>(t.engine()), engine::EngineError);
    t.engine().registerForm(FrmPad::design());  // the same form without its module
    EXPECT_THROW(engine::registeredModule<FrmPad>(t.engine()), engine::EngineError);
    FrmPad& pad = engine::registerModule<FrmPad>(t.engine());
    EXPECT_EQ(&engine::registeredModule<FrmPad>(t.engine()), &pad);
}

}  // namespace
