#include "format/waitple.h"

#include <string>

namespace format {

namespace {

engine::ControlDesign noticeLine(int index, std::string caption) {
    return {.name = "Label1",
            .kind = engine::ControlKind::Label,
            .index = index,
            .top = 2 + 2 * index,
            .left = 2,
            .height = 1,
            .width = 33,
            .backColor = 1,
            .foreColor = 14,
            .caption = std::move(caption),
            .alignment = 2};
}

const engine::FormDesign WaitpleDesign{.name = "Waitple",
                                       .caption = "System Message",
                                       .top = 12,
                                       .left = 21,
                                       .height = 11,
                                       .width = 38,
                                       .backColor = 1,
                                       .foreColor = 15,
                                       .borderStyle = 0,
                                       .controls = {
                                           noticeLine(0, "Disk is being Formatted"),
                                           noticeLine(1, "This will take a while."),
                                           noticeLine(2, "ZEL Desktop - All rights reserved"),
                                           noticeLine(3, "1993-2026 The ZEL Desktop team"),
                                       }};

}  // namespace

void registerWaitple(engine::Engine& e) {
    e.registerForm(WaitpleDesign);
}

}  // namespace format
