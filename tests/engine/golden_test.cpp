// Whole-screen pictures: each border style and each control kind as the engine draws them.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::ControlKind;
using engine::TestDriver;

namespace {

engine::FormDesign bordered(std::string name, int style, int left) {
    return {.name = name,
            .caption = name,
            .top = 1,
            .left = left,
            .height = 5,
            .width = 14,
            .borderStyle = style,
            .controls = {{.name = "lblStyle",
                          .kind = ControlKind::Label,
                          .top = 1,
                          .left = 1,
                          .height = 1,
                          .width = 8,
                          .caption = "style " + std::to_string(style)}}};
}

TEST(GoldenScreens, BorderStyles) {
    TestDriver t;
    int left = 1;
    for (auto [name, style] :
         {std::pair{"None", 0}, {"Single", 1}, {"Sizable", 2}, {"Double", 3}, {"Solid", 5}}) {
        t.engine().registerForm(bordered(name, style, left));
        t.engine().show(name);
        left += 15;
    }
    // A borderless form keeps the margin of a border: its controls sit where the others' do.
    EXPECT_EQ(t.screenText({0, 0, 7, 78}),
              "..............................................................................\n"
              ".              .+-- Single --+.+- Sizable --+.+== Double ==+.### Solid ####...\n"
              ".              .|            |.|            |.|            |.#            #...\n"
              ".  style 0     .| style 1    |.| style 2    |.| style 3    |.# style 5    #...\n"
              ".              .|            |.|            |.|            |.#            #...\n"
              ".              .+------------+.+------------#.+============+.##############...\n"
              "..............................................................................\n");
}

TEST(GoldenScreens, EveryControlKind) {
    TestDriver t;
    engine::FormDesign d{.name = "Kinds",
                         .caption = "All Kinds",
                         .top = 0,
                         .left = 0,
                         .height = 20,
                         .width = 44,
                         .visible = true,
                         .controls = {
                             {.name = "fraBox",
                              .kind = ControlKind::Frame,
                              .top = 0,
                              .left = 0,
                              .height = 5,
                              .width = 20,
                              .caption = "Disk Format Tool"},
                             {.name = "optA",
                              .kind = ControlKind::OptionButton,
                              .top = 1,
                              .left = 1,
                              .height = 1,
                              .width = 16,
                              .caption = "360KB 5.25"},
                             {.name = "optB",
                              .kind = ControlKind::OptionButton,
                              .top = 2,
                              .left = 1,
                              .height = 1,
                              .width = 16,
                              .caption = "1.44MB 3.5",
                              .value = 1},
                             {.name = "chkA",
                              .kind = ControlKind::CheckBox,
                              .top = 3,
                              .left = 1,
                              .height = 1,
                              .width = 16,
                              .caption = "Drive &A:",
                              .value = 1},
                             {.name = "cmdQuit",
                              .kind = ControlKind::CommandButton,
                              .top = 0,
                              .left = 22,
                              .height = 3,
                              .width = 12,
                              .caption = "&Quit"},
                             {.name = "lblRight",
                              .kind = ControlKind::Label,
                              .top = 3,
                              .left = 22,
                              .height = 3,
                              .width = 12,
                              .caption = "0",
                              .alignment = 1,
                              .borderStyle = 1},
                             {.name = "txtPath",
                              .kind = ControlKind::TextBox,
                              .top = 6,
                              .left = 0,
                              .height = 3,
                              .width = 20,
                              .caption = "C:\\GAMES",
                              .borderStyle = 1},
                             {.name = "cboPat",
                              .kind = ControlKind::ComboBox,
                              .top = 6,
                              .left = 22,
                              .height = 1,
                              .width = 12,
                              .caption = "*.EXE"},
                             {.name = "lstTags",
                              .kind = ControlKind::ListBox,
                              .top = 9,
                              .left = 0,
                              .height = 4,
                              .width = 12},
                             {.name = "picTrap",
                              .kind = ControlKind::PictureBox,
                              .top = 9,
                              .left = 22,
                              .height = 3,
                              .width = 8,
                              .borderStyle = 1},
                             {.name = "lblCentre",
                              .kind = ControlKind::Label,
                              .top = 13,
                              .left = 0,
                              .height = 1,
                              .width = 20,
                              .caption = "centred",
                              .alignment = 2},
                             {.name = "txtNotes",
                              .kind = ControlKind::TextBox,
                              .top = 14,
                              .left = 22,
                              .height = 4,
                              .width = 12,
                              .caption = "one\r\ntwo\r\nthree\r\nfour\r\nfive",
                              .multiLine = true,
                              .scrollBars = 2},
                             {.name = "tmrTick", .kind = ControlKind::Timer, .interval = 1000},
                         }};
    t.engine().registerForm(d, [](engine::Form& f) {
        auto& list = f.get<engine::ListBox>("lstTags");
        for (auto s : {"A.EXE", "B.EXE", "C.EXE", "D.EXE", "E.EXE"}) list.addItem(s);
    });
    t.start("Kinds");
    t.get<engine::PictureBox>("Kinds.picTrap").setFocus();
    EXPECT_EQ(t.screenText({0, 0, 20, 44}),
              "+--------------- All Kinds ----------------+\n"
              "|+ Disk Format Tool +  +----------+        |\n"
              "||( ) 360KB 5.25    |  |   Quit   |        |\n"
              "||(*) 1.44MB 3.5    |  +----------+        |\n"
              "||[X] Drive A:      |  +----------+        |\n"
              "|+------------------+  |         0|        |\n"
              "|                      +----------+        |\n"
              "|+------------------+  *.EXE      v        |\n"
              "||C:\\GAMES          |                      |\n"
              "|+------------------+                      |\n"
              "|A.EXE      ^          +------+            |\n"
              "|B.EXE      #          |      |            |\n"
              "|C.EXE      :          +------+            |\n"
              "|D.EXE      v                              |\n"
              "|      centred                             |\n"
              "|                      one        ^        |\n"
              "|                      two        #        |\n"
              "|                      three      :        |\n"
              "|                      four       v        |\n"
              "+------------------------------------------+\n");
    // Access letters in setting 0's yellow, the drop-down arrow reversed.
    EXPECT_EQ(
        t.colours({0, 0, 8, 44}),
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1E1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1E1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\n"
        "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1FF11F1F1F1F1F1F1F1F1F"
        "\n");
}

}  // namespace

namespace {

TEST(GoldenScreens, YesNoMessageBox) {
    TestDriver t;
    t.engine().msgBox("Are you sure you want to REBOOT?", 4, "System Message");
    std::string shown;
    const auto& s = t.screenAtLastBox();
    for (int r = 21; r < 28; ++r) {
        for (int c = 18; c < 62; ++c) shown += engine::plainGlyph(s.at(r, c).ch);
        shown += '\n';
    }
    // The focused button is marked with pointers instead of brackets.
    EXPECT_EQ(shown,
              "...+========== System Message ==========+...\n"
              "...|                                    |...\n"
              "...|  Are you sure you want to REBOOT?  |...\n"
              "...|                                    |...\n"
              "...|          > Yes <  [ No ]           |...\n"
              "...|                                    |...\n"
              "...+====================================+...\n");
}

}  // namespace

namespace {

TEST(GoldenScreens, OpenComboDropDownLiesOverTheFormWithThePickHighlighted) {
    TestDriver t;
    t.engine().registerForm(demo::panelDesign(), [](engine::Form& f) {
        auto& combo = f.get<engine::ComboBox>("cboPat");
        for (auto s : {"*.EXE", "*.BAT", "*.COM", "*.*"}) combo.addItem(s);
    });
    t.start("Panel");
    t.get<engine::ComboBox>("Panel.cboPat").setFocus();
    t.press(term::Key::F4);
    t.press(term::Key::Down);
    t.press(term::Key::Down);
    EXPECT_EQ(t.screenText({11, 5, 6, 14}),
              " *.EXE      v \n"
              " *.EXE        \n"
              " *.BAT        \n"
              " *.COM        \n"
              " *.*          \n"
              "              \n");
    // The item under the cursor in setting 2 on setting 1 (black on white), the rest as the box.
    EXPECT_EQ(t.colours({12, 6, 3, 3}), "1F1F1F\n707070\n1F1F1F\n");
}

}  // namespace
