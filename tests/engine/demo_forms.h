/*
 * Builds form designs as plain data; no handler is attached here. A test passes the result to
 * registerForm(), wires handlers in that call's callback and then starts the form by its name.
 * Both functions return a fresh value on each call, so a test may alter its design without
 * touching another's.
 */
#pragma once
// Small demonstration forms for the engine's scenario tests, with a log of the events their
// handlers saw.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/test_driver.h"

namespace demo {

using engine::ControlKind;

// One of each control kind that needs no DOS layer.
inline engine::FormDesign panelDesign() {
    // The border puts client cell (0, 0) at screen cell (3, 5), so lblInfo at (0, 1) starts at (3,
    // 6). Tests use such cells directly, so moving a control here changes what they must expect.
    // The timer's interval of 0 keeps it silent until a test sets one.
    return {
        .name = "Panel",
        .caption = "Panel",
        .top = 2,
        .left = 4,
        .height = 20,
        .width = 40,
        .backColor = 1,
        .foreColor = 15,
        .borderStyle = 1,
        .visible = true,
        .controls = {
            engine::row("lblInfo", ControlKind::Label, "Info", 0, 1, 1, 20),
            engine::row("cmdGo", ControlKind::CommandButton, "&Go", 1, 1, 3, 10),
            engine::row("cmdStop", ControlKind::CommandButton, "&Stop", 1, 12, 3, 10),
            engine::row("chkA", ControlKind::CheckBox, "Drive &A:", 4, 1, 1, 14),
            engine::row("optOne", ControlKind::OptionButton, "One", 5, 1, 1, 10, {},
                        {.tabStop = false}),
            engine::row("optTwo", ControlKind::OptionButton, "Two", 6, 1, 1, 10, {}, {.value = 1}),
            engine::row("txtName", ControlKind::TextBox, "abc", 7, 1, 1, 16),
            engine::row("cboPat", ControlKind::ComboBox, "*.EXE", 8, 1, 1, 12),
            engine::row("lstItems", ControlKind::ListBox, {}, 9, 1, 5, 16),
            engine::row("picKeys", ControlKind::PictureBox, {}, 14, 1, 3, 10, {},
                        {.borderStyle = 1}),
            engine::row("tmrTick", ControlKind::Timer, {}, 0, 0, 0, 0, {}, {.interval = 0}),
        }};
}

inline engine::FormDesign plainForm(std::string name, int top, int left, int height = 6,
                                    int width = 20) {
    // The name doubles as the caption. visible is not set, so the design's default decides it.
    return {.name = name,
            .caption = name,
            .top = top,
            .left = left,
            .height = height,
            .width = width,
            .controls = {engine::row("cmdOk", ControlKind::CommandButton, "OK", 0, 0, 3, 8)}};
}

}  // namespace demo
