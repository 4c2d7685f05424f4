#include "shell/ccswitch.h"

#include "shell/desktop_windows.h"

namespace shell {

engine::FormDesign Ccswitch::design() {
    using enum engine::ControlKind;
    using engine::row;
    return {.name = "Ccswitch",
            .caption = "Calendar/Calculator",
            .top = 21,
            .left = 46,
            .height = 5,
            .width = 26,
            .backColor = 1,
            .foreColor = 15,
            .borderStyle = 1,
            .controls = {
                row("Command1", CommandButton, "Calendar", 0, 0, 3, 12),
                row("Command2", CommandButton, "Calculator", 0, 12, 3, 12),
            }};
}

Ccswitch::Controls Ccswitch::bind(engine::Form& f) {
    return {
        .Command1 = f.get<engine::CommandButton>("Command1"),
        .Command2 = f.get<engine::CommandButton>("Command2"),
    };
}

void Ccswitch::connect(engine::Form&) {
    c().Command1.onClick(handler(&Ccswitch::Command1_Click));
    c().Command2.onClick(handler(&Ccswitch::Command2_Click));
}

void Ccswitch::Command1_Click() {
    engine().hideIfRegistered(windows::Calculator);
    engine().showIfRegistered(windows::Calendar);
}

void Ccswitch::Command2_Click() {
    engine().hideIfRegistered(windows::Calendar);
    engine().showIfRegistered(windows::Calculator);
}

}  // namespace shell
