// The screen-wide settings and the desktop they paint.

#include <gtest/gtest.h>

#include "demo_forms.h"
#include "term/headless_frontend.h"

using engine::TestDriver;

namespace {

TEST(ScreenSettings, SwitchesStore255ColoursRefuseOver15AndFillTakesAnyByte) {
    struct Case {
        int index, value;
        int stored;  // -1: refused
    };
    const Case cases[] = {
        {3, 1, 255},   {3, 77, 255}, {3, 0, 0},     {15, 2, 255}, {15, 0, 0},
        {7, 176, 176}, {7, 0, 0},    {7, 255, 255}, {7, 256, -1}, {0, 14, 14},
        {0, 15, 15},   {0, 16, -1},  {4, 11, 11},   {5, 4, 4},    {6, 200, -1},
        {17, 0, 0},    {18, 0, -1},  {-1, 0, -1},   {12, -1, -1},
    };
    for (const auto& c : cases) {
        TestDriver t;
        std::string name = "setting " + std::to_string(c.index) + " = " + std::to_string(c.value);
        if (c.stored < 0) {
            EXPECT_THROW(t.engine().setScreenSetting(c.index, c.value), engine::EngineError)
                << name;
            continue;
        }
        t.engine().setScreenSetting(c.index, c.value);
        EXPECT_EQ(t.engine().screenSetting(c.index), c.stored) << name;
    }
}

TEST(ScreenSettings, RefusedValueLeavesTheOldOne) {
    TestDriver t;
    t.engine().setScreenSetting(5, 4);
    EXPECT_THROW(t.engine().setScreenSetting(5, 16), engine::EngineError);
    EXPECT_EQ(t.engine().screenSetting(5), 4);
}

TEST(ScreenSettings, DesktopShowsTheFillInItsColoursAndAChangeRedraws) {
    TestDriver t;
    auto& fe = dynamic_cast<term::HeadlessFrontEnd&>(t.engine().frontEnd());
    t.engine().redraw();
    t.engine().setScreenSetting(5, 4);
    t.engine().setScreenSetting(6, 7);
    t.engine().setScreenSetting(7, 176);
    int frames = fe.frameCount();
    t.engine().setScreenSetting(7, 176);  // unchanged: no redraw
    EXPECT_EQ(fe.frameCount(), frames);
    t.engine().setScreenSetting(7, 177);
    EXPECT_EQ(fe.frameCount(), frames + 1);
    for (auto [r, c] : {std::pair{0, 0}, {49, 79}, {25, 40}}) {
        EXPECT_EQ(t.screen().at(r, c).ch, 177);
        EXPECT_EQ(t.screen().at(r, c).attr, term::makeAttr(7, 4));
    }
    EXPECT_EQ(fe.frame(), t.screen());
}

TEST(ScreenSettings, ButtonTextAndAccessKeyFollowSettings4And0) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign());
    t.start("Panel");
    t.get<engine::TextBox>("Panel.txtName").setFocus();
    t.engine().setScreenSetting(4, 11);
    t.engine().setScreenSetting(0, 14);
    // cmdGo sits at client (1, 1), 3 x 10; its caption "Go" is centred on the middle row.
    auto& g = t.screen().at(3 + 2, 5 + 1 + 4);
    auto& o = t.screen().at(3 + 2, 5 + 1 + 5);
    EXPECT_EQ(g.ch, 'G');
    EXPECT_EQ(term::foreOf(g.attr), 14);
    EXPECT_EQ(o.ch, 'o');
    EXPECT_EQ(term::foreOf(o.attr), 11);
    EXPECT_EQ(term::backOf(o.attr), 1);
}

TEST(ScreenSettings, ShadowSwitchDarkensTheDesktopBesideForms) {
    TestDriver t;
    t.engine().registerForm(demo::plainForm("Alpha", 5, 5, 6, 20));
    t.engine().show("Alpha");
    EXPECT_NE(t.screen().at(11, 10).attr, 0x08);
    t.engine().setScreenSetting(3, 1);
    EXPECT_EQ(t.screen().at(11, 10).attr, 0x08);  // below the form
    EXPECT_EQ(t.screen().at(7, 25).attr, 0x08);   // right of it
}

}  // namespace
