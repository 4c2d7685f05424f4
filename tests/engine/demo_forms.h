#pragma once
// Small demonstration forms for the engine's scenario tests, with a log of the events their
// handlers saw.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/test_driver.h"

namespace demo {

using engine::ControlKind;

// One of each control kind that needs no DOS layer.
inline engine::FormDesign panelDesign() {
    return {.name = "Panel",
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
                {.name = "lblInfo",
                 .kind = ControlKind::Label,
                 .top = 0,
                 .left = 1,
                 .height = 1,
                 .width = 20,
                 .caption = "Info"},
                {.name = "cmdGo",
                 .kind = ControlKind::CommandButton,
                 .top = 1,
                 .left = 1,
                 .height = 3,
                 .width = 10,
                 .caption = "&Go"},
                {.name = "cmdStop",
                 .kind = ControlKind::CommandButton,
                 .top = 1,
                 .left = 12,
                 .height = 3,
                 .width = 10,
                 .caption = "&Stop"},
                {.name = "chkA",
                 .kind = ControlKind::CheckBox,
                 .top = 4,
                 .left = 1,
                 .height = 1,
                 .width = 14,
                 .caption = "Drive &A:"},
                {.name = "optOne",
                 .kind = ControlKind::OptionButton,
                 .top = 5,
                 .left = 1,
                 .height = 1,
                 .width = 10,
                 .caption = "One",
                 .tabStop = false},
                {.name = "optTwo",
                 .kind = ControlKind::OptionButton,
                 .top = 6,
                 .left = 1,
                 .height = 1,
                 .width = 10,
                 .caption = "Two",
                 .value = 1},
                {.name = "txtName",
                 .kind = ControlKind::TextBox,
                 .top = 7,
                 .left = 1,
                 .height = 1,
                 .width = 16,
                 .caption = "abc"},
                {.name = "cboPat",
                 .kind = ControlKind::ComboBox,
                 .top = 8,
                 .left = 1,
                 .height = 1,
                 .width = 12,
                 .caption = "*.EXE"},
                {.name = "lstItems",
                 .kind = ControlKind::ListBox,
                 .top = 9,
                 .left = 1,
                 .height = 5,
                 .width = 16},
                {.name = "picKeys",
                 .kind = ControlKind::PictureBox,
                 .top = 14,
                 .left = 1,
                 .height = 3,
                 .width = 10,
                 .borderStyle = 1},
                {.name = "tmrTick", .kind = ControlKind::Timer, .interval = 0},
            }};
}

inline engine::FormDesign plainForm(std::string name, int top, int left, int height = 6,
                                    int width = 20) {
    return {.name = name,
            .caption = name,
            .top = top,
            .left = left,
            .height = height,
            .width = width,
            .controls = {{.name = "cmdOk",
                          .kind = ControlKind::CommandButton,
                          .top = 0,
                          .left = 0,
                          .height = 3,
                          .width = 8,
                          .caption = "OK"}}};
}

}  // namespace demo
