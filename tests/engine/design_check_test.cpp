// A slip in a design table is refused when the form is registered, with a message that names
// the form, the control and what is wrong.

#include "engine/design_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/errors.h"

namespace {

using engine::row;
using enum engine::ControlKind;

// Wraps the rows in a form of 10 by 20 cells. Its border takes one cell on each side, which leaves
// the 8 rows by 18 columns that the cases are laid out against.
engine::FormDesign formWith(std::vector<engine::ControlDesign> controls) {
    return {.name = "frmTest", .height = 10, .width = 20, .controls = std::move(controls)};
}

// Each case breaks a single rule, so the text expected from checkDesign is settled, and it is
// compared whole. For the list box, top 5 plus height 4 ends at row 9 of a client area of 8.
TEST(DesignCheck, RefusesRowsThatDoNotFitTheirKindNamingFormControlAndSetting) {
    struct Case {
        // Tells the cases apart in the failure output; it plays no part in the check.
        const char* what;
        std::vector<engine::ControlDesign> controls;
        std::string message;
    } cases[] = {
        {"a pattern on a label",
         {row("lblInfo", Label, "x", 0, 0, 1, 5, {}, {.pattern = "*.EXE"})},
         "Form frmTest: control lblInfo: a Label has no pattern"},
        {"a text colour on a button",
         {row("cmdGo", CommandButton, "Go", 0, 0, 3, 5, {1, 15})},
         "Form frmTest: control cmdGo: a CommandButton has no foreColor"},
        {"a timer with a place",
         {row("tmrTick", Timer, "", 1, 1, 1, 1)},
         "Form frmTest: control tmrTick: a Timer has no place or look"},
        {"a name used twice",
         {row("cmdGo", CommandButton, "", 0, 0, 1, 1), row("cmdGo", CommandButton, "", 1, 0, 1, 1)},
         "Form frmTest: control cmdGo is named twice"},
        {"an element used twice",
         {row("l1(0)", Label, "", 0, 0, 1, 1), row("l1(0)", Label, "", 1, 0, 1, 1)},
         "Form frmTest: control l1(0) is named twice"},
        {"a gap in an array",
         {row("l1(0)", Label, "", 0, 0, 1, 1), row("l1(2)", Label, "", 1, 0, 1, 1)},
         "Form frmTest: control array l1 has no element 1"},
        {"an array of two kinds",
         {row("l1(0)", Label, "", 0, 0, 1, 1), row("l1(1)", CommandButton, "", 1, 0, 1, 1)},
         "Form frmTest: control array l1 mixes kinds (Label and CommandButton)"},
        {"a name for a single control and an array",
         {row("l1", Label, "", 0, 0, 1, 1), row("l1(0)", Label, "", 1, 0, 1, 1)},
         "Form frmTest: control l1 is both a single control and an array"},
        {"a control below the client area",
         {row("lstItems", ListBox, "", 5, 0, 4, 10)},
         "Form frmTest: control lstItems lies outside the client area of 8 rows by 18 columns"},
        {"a control with no size",
         {row("lblInfo", Label, "x", 0, 0, 0, 5)},
         "Form frmTest: control lblInfo has no size (height and width must be 1 or more)"},
        {"a colour over 15",
         {row("lblInfo", Label, "x", 0, 0, 1, 5, {16, 0})},
         "Form frmTest: control lblInfo has a colour outside 0-15"},
    };
    for (const Case& c : cases) {
        try {
            engine::checkDesign(formWith(c.controls));
            // Records the failure without leaving the test, so the cases after this one still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const engine::EngineError& e) {
            // The code is compared as well as the text, since callers can tell a bad design from
            // other engine errors by it.
            EXPECT_EQ(e.code(), engine::Errc::BadDesign) << c.what;
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

// The rows sit right on the limits: lblInfo is 18 wide, File1 ends at row 4 + 4 = 8 and Combo1 at
// column 9 + 9 = 18. The timer passes with no size, and picTrap may start at row 8 because it is
// marked outsideClient.
TEST(DesignCheck, AcceptsWhatEachKindHasAndAControlMarkedOutsideTheClientArea) {
    EXPECT_NO_THROW(engine::checkDesign(formWith({
        row("lblInfo", Label, "Info", 0, 0, 1, 18, {1, 14}, {.alignment = 2, .borderStyle = 1}),
        row("cmdGo(0)", CommandButton, "Go", 1, 0, 3, 6, {1}, {.tabStop = false}),
        row("cmdGo(1)", CommandButton, "Stop", 1, 6, 3, 6, {1}),
        row("File1", FileListBox, "", 4, 0, 4, 9, {9, 15}, {.pattern = "*.EXE", .hidden = true}),
        row("Combo1", ComboBox, "*.*", 4, 9, 1, 9, {9, 15}, {.sorted = true}),
        row("tmrTick", Timer, "", 0, 0, 0, 0, {}, {.interval = 1000}),
        row("picTrap", PictureBox, "", 8, 0, 2, 5, {7, 0}, {.outsideClient = true}),
    })));
}

// Looks at what row() makes of the name, without running checkDesign: the number in brackets goes
// to index and is cut from the name.
TEST(DesignCheck, ARowNameWithAnIndexMakesAnArrayElement) {
    engine::ControlDesign element = row("cmdNumber(7)", CommandButton, "7");
    EXPECT_EQ(element.name, "cmdNumber");
    EXPECT_EQ(element.index, 7);
    engine::ControlDesign single = row("cmdNumber", CommandButton, "7");
    // A plain name gets this marker and not 0, because 0 is a real element number.
    EXPECT_EQ(single.index, engine::NotAnArray);
}

}  // namespace
