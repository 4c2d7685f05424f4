/*
 * Describes the wait notice as plain data: a form with four caption rows, two lines apart.
 */
#include "format/waitple.h"

namespace format {

engine::FormDesign Waitple::design() {
    using enum engine::ControlKind;
    using engine::row;
    // formatbut_Click shows and hides the form by this exact name, so the two must change
    // together. The labels are 33 wide to fit inside the form's 38, and they carry their own
    // colours instead of the form's.
    return {.name = "Waitple",
            .caption = "System Message",
            .top = 12,
            .left = 21,
            .height = 11,
            .width = 38,
            .backColor = 1,
            .foreColor = 15,
            .borderStyle = 0,
            .controls = {
                row("Label1(0)", Label, "Disk is being Formatted", 2, 2, 1, 33, {1, 14},
                    {.alignment = 2}),
                row("Label1(1)", Label, "This will take a while.", 4, 2, 1, 33, {1, 14},
                    {.alignment = 2}),
                row("Label1(2)", Label, "ZEL Desktop - All rights reserved", 6, 2, 1, 33, {1, 14},
                    {.alignment = 2}),
                row("Label1(3)", Label, "1993 Tinderbox Software Guild", 8, 2, 1, 33, {1, 14},
                    {.alignment = 2}),
            }};
}

}  // namespace format
