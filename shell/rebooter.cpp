#include "shell/rebooter.h"

#include "shell/warm_reboot.h"

namespace shell {

namespace {

const engine::FormDesign RebooterDesign{.name = "Rebooter",
                                        .caption = "Rebooter",
                                        .top = 0,
                                        .left = 40,
                                        .height = 5,
                                        .width = 18,
                                        .backColor = 1,
                                        .foreColor = 15,
                                        .borderStyle = 2,
                                        .controls = {
                                            {.name = "REBUBUT",
                                             .kind = engine::ControlKind::CommandButton,
                                             .top = 0,
                                             .left = 2,
                                             .height = 3,
                                             .width = 12,
                                             .caption = "REBOOT"},
                                        }};

}  // namespace

void registerRebooter(engine::Engine& e, pc::BiosDataArea& bda) {
    e.registerForm(RebooterDesign, [&e, &bda](engine::Form& f) {
        f.get<engine::CommandButton>("REBUBUT").onClick([&e, &bda] {
            int answer =
                e.msgBox("Are you sure you want to REBOOT?", engine::box::YesNo, "System Message");
            if (answer != engine::box::AnswerNo) WarmReboot(bda);
        });
    });
}

}  // namespace shell
