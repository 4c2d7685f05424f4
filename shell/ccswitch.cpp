#include "shell/ccswitch.h"

namespace shell {

namespace {

const engine::FormDesign CcswitchDesign{.name = "Ccswitch",
                                        .caption = "Calendar/Calculator",
                                        .top = 21,
                                        .left = 46,
                                        .height = 5,
                                        .width = 26,
                                        .backColor = 1,
                                        .foreColor = 15,
                                        .borderStyle = 1,
                                        .controls = {
                                            {.name = "Command1",
                                             .kind = engine::ControlKind::CommandButton,
                                             .top = 0,
                                             .left = 0,
                                             .height = 3,
                                             .width = 12,
                                             .caption = "Calendar"},
                                            {.name = "Command2",
                                             .kind = engine::ControlKind::CommandButton,
                                             .top = 0,
                                             .left = 12,
                                             .height = 3,
                                             .width = 12,
                                             .caption = "Calculator"},
                                        }};

// The two windows land separately; a switch acts on whichever exists.
void hideIfPresent(engine::Engine& e, std::string_view form) {
    if (e.isRegistered(form)) e.hide(form);
}
void showIfPresent(engine::Engine& e, std::string_view form) {
    if (e.isRegistered(form)) e.show(form);
}

}  // namespace

void registerCcswitch(engine::Engine& e) {
    e.registerForm(CcswitchDesign, [&e](engine::Form& f) {
        f.get<engine::CommandButton>("Command1").onClick([&e] {
            hideIfPresent(e, "frmCalc");
            showIfPresent(e, "Calen");
        });
        f.get<engine::CommandButton>("Command2").onClick([&e] {
            hideIfPresent(e, "Calen");
            showIfPresent(e, "frmCalc");
        });
    });
}

}  // namespace shell
