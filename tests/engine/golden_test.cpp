// Whole-screen pictures: each border style and each control kind as the engine draws them.

#include <gtest/gtest.h>

#include "demo_forms.h"

using engine::ControlKind;
using engine::TestDriver;

namespace {

// Draws forms, a message box and an open drop-down through the test driver and compares the result
// with pictures written out in the source. Line-drawing characters are turned into plain ones, so
// frames appear as +, -, = and |, and the desktop as dots. Colours are compared as two hex digits
// a cell, background first, so 1F and 1E differ in the text colour alone. Regions are given as
// top, left, height and width, and a change to layout or glyphs means changing the pictures with
// it.
engine::FormDesign bordered(std::string name, int style, int left) {
    return {.name = name,
            .caption = name,
            .top = 1,
            .left = left,
            .height = 5,
            .width = 14,
            .borderStyle = style,
            .controls = {engine::row("lblStyle", ControlKind::Label,
                                     "style " + std::to_string(style), 1, 1, 1, 8)}};
}

TEST(GoldenScreens, BorderStyles) {
    TestDriver t;
    // Each form is 14 columns wide and the step is 15, which leaves one column of desktop between
    // neighbours: 1, 16, 31, 46 and 61. The last one ends at column 74, so three dots close each
    // row of the 78-column picture.
    int left = 1;
    // The first entry spells out std::pair because the list takes its element type from it; the
    // bare braces after it could not supply one.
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
    engine::FormDesign d{
        .name = "Kinds",
        .caption = "All Kinds",
        .top = 0,
        .left = 0,
        .height = 20,
        .width = 44,
        .visible = true,
        .controls = {
            engine::row("fraBox", ControlKind::Frame, "Disk Format Tool", 0, 0, 5, 20),
            engine::row("optA", ControlKind::OptionButton, "360KB 5.25", 1, 1, 1, 16),
            engine::row("optB", ControlKind::OptionButton, "1.44MB 3.5", 2, 1, 1, 16, {},
                        {.value = 1}),
            engine::row("chkA", ControlKind::CheckBox, "Drive &A:", 3, 1, 1, 16, {}, {.value = 1}),
            engine::row("cmdQuit", ControlKind::CommandButton, "&Quit", 0, 22, 3, 12),
            engine::row("lblRight", ControlKind::Label, "0", 3, 22, 3, 12, {},
                        {.alignment = 1, .borderStyle = 1}),
            engine::row("txtPath", ControlKind::TextBox, "C:\\GAMES", 6, 0, 3, 20, {},
                        {.borderStyle = 1}),
            engine::row("cboPat", ControlKind::ComboBox, "*.EXE", 6, 22, 1, 12),
            engine::row("lstTags", ControlKind::ListBox, {}, 9, 0, 4, 12),
            engine::row("picTrap", ControlKind::PictureBox, {}, 9, 22, 3, 8, {},
                        {.borderStyle = 1}),
            engine::row("lblCentre", ControlKind::Label, "centred", 13, 0, 1, 20, {},
                        {.alignment = 2}),
            engine::row("txtNotes", ControlKind::TextBox, "one\r\ntwo\r\nthree\r\nfour\r\nfive", 14,
                        22, 4, 12, {}, {.multiLine = true, .scrollBars = 2}),
            engine::row("tmrTick", ControlKind::Timer, {}, 0, 0, 0, 0, {}, {.interval = 1000}),
        }};
    t.engine().registerForm(d, [](engine::Form& f) {
        // Five items go into a list four rows high, so the picture also covers the scroll bar.
        // E.EXE is the one that stays out of view.
        auto& list = f.get<engine::ListBox>("lstTags");
        for (auto s : {"A.EXE", "B.EXE", "C.EXE", "D.EXE", "E.EXE"}) list.addItem(s);
    });
    t.start("Kinds");
    // Focus goes to a control that shows no mark of it in the picture. A focused button would be
    // drawn with pointers, as the message box test shows.
    t.get<engine::PictureBox>("Kinds.picTrap").setFocus();
    // The region is the whole form. Controls sit one cell in from the border, so the combo at row
    // 6, column 22 appears on row 7, column 23. The timer is in the design but leaves no trace.
    EXPECT_EQ(t.screenText({0, 0, 20, 44}),
              "+=============== All Kinds ================+\n"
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
              "+==========================================+\n");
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
    // The 4 asks for a Yes and a No button. The box has closed by the time this returns, so the
    // picture comes from the copy of the screen kept from when it was open.
    t.engine().msgBox("Are you sure you want to REBOOT?", 4, "System Message");
    std::string shown;
    const auto& s = t.screenAtLastBox();
    // These 7 rows and 44 columns hold the box and three columns of desktop on either side. The
    // box is 38 wide and starts at column 21, which leaves 21 columns to its right and so centres
    // it on the 80.
    for (int r = 21; r < 28; ++r) {
        // Converts cell by cell, because this is a stored screen and not the live one that
        // screenText reads.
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
        // The items are added at load, so the list is complete before any key opens it.
        auto& combo = f.get<engine::ComboBox>("cboPat");
        for (auto s : {"*.EXE", "*.BAT", "*.COM", "*.*"}) combo.addItem(s);
    });
    t.start("Panel");
    // Keys go to the control with the focus, so without this F4 would not reach the combo.
    t.get<engine::ComboBox>("Panel.cboPat").setFocus();
    t.press(term::Key::F4);
    // The first Down lands on *.EXE and the second on *.BAT.
    t.press(term::Key::Down);
    t.press(term::Key::Down);
    // Row 11 is the combo itself and rows 12 to 15 are the open list. The combo still reads *.EXE
    // although *.BAT is highlighted: moving through the list does not yet change the text. In the
    // colour check, which starts at row 12, *.BAT is the second row, the one with 70.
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
