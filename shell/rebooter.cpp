#include "shell/rebooter.h"

#include "shell/warm_reboot.h"

namespace shell {

engine::FormDesign Rebooter::design() {
    using enum engine::ControlKind;
    using engine::row;
    return {.name = "Rebooter",
            .caption = "Rebooter",
            .top = 0,
            .left = 40,
            .height = 5,
            .width = 18,
            .backColor = 1,
            .foreColor = 15,
            .borderStyle = 2,
            .controls = {
                row("REBUBUT", CommandButton, "REBOOT", 0, 2, 3, 12),
            }};
}

Rebooter::Controls Rebooter::bind(engine::Form& f) {
    return {
        .REBUBUT = f.get<engine::CommandButton>("REBUBUT"),
    };
}

void Rebooter::connect(engine::Form&) {
    c().REBUBUT.onClick(handler(&Rebooter::REBUBUT_Click));
}

void Rebooter::REBUBUT_Click() {
    int answer =
        engine().msgBox("Are you sure you want to REBOOT?", engine::box::YesNo, "System Message");
    if (answer == engine::box::AnswerNo) return;
    // A changed machine.ini (a new COM port, another drive) takes effect with the reboot; a
    // bad one is said now and the running machine stays, as a start would refuse it.
    std::optional<pc::MachineConfig> next;
    if (reread_) {
        try {
            next = reread_();
        } catch (const pc::ConfigError& e) {
            engine().msgBox(std::string("The machine was not restarted: ") + e.what(),
                            engine::box::Ok, "System Error Message");
            return;
        }
    }
    WarmReboot(bda_, std::move(next));
}

}  // namespace shell
