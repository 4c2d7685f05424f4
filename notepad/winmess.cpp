#include "notepad/winmess.h"

#include <string>

#include "notepad/blankp.h"

namespace notepad {

engine::FormDesign Winmess::design() {
    using enum engine::ControlKind;
    using engine::row;
    constexpr int TextPointer = 3;
    return {.name = "Winmess",
            .caption = "Just a Note",
            .top = 6,
            .left = 40,
            .height = 14,
            .width = 38,
            .backColor = 1,
            .foreColor = 15,
            .borderStyle = 1,
            .mousePointer = TextPointer,
            .controls = {
                row("Messcombo", ComboBox, "Screen Blanker Messages", 0, 1, 1, 34, {1, 15},
                    {.sorted = true, .tabIndex = 3}),
                row("Text1", TextBox, "", 2, 1, 3, 34, {9, 15}, {.borderStyle = 1, .tabIndex = 0}),
                row("Command1", CommandButton, "CLEAR", 6, 1, 5, 16, {1}, {.tabIndex = 1}),
                row("Command2", CommandButton, "Screen Blank", 6, 19, 5, 16, {1}, {.tabIndex = 2}),
            }};
}

Winmess::Controls Winmess::bind(engine::Form& f) {
    return {
        .Messcombo = f.get<engine::ComboBox>("Messcombo"),
        .Text1 = f.get<engine::TextBox>("Text1"),
        .Command1 = f.get<engine::Button>("Command1"),
        .Command2 = f.get<engine::Button>("Command2"),
    };
}

void Winmess::connect(engine::Form& f) {
    f.onLoad(handler(&Winmess::Winmess_Load));
    c().Messcombo.onClick(handler(&Winmess::Messcombo_Click));
    c().Command1.onClick(handler(&Winmess::Command1_Click));
    c().Command2.onClick(handler(&Winmess::Command2_Click));
}

Winmess::Winmess(engine::Engine& e, WinmessServices services)
    : Module(e), services_(std::move(services)) {
    if (!services_.nextRandom) services_.nextRandom = [this] { return random_.next(); };
}

void Winmess::Winmess_Load() {
    // Each message ends in a space that is part of it.
    for (const char* message :
         {"Out to Lunch ", "Back in 10 Minutes ", "Please Do Not Touch ", "Back after lunch ",
          "Back in One Hour ", "Back in 30 Minutes ", "On Break ", "Call me at Work ",
          "I'll Be Back Tomorrow ", "Call me at Home ", "On Vacation ", "In a Meeting "})
        c().Messcombo.addItem(message);
}

void Winmess::Messcombo_Click() {
    c().Text1.setText(c().Messcombo.text());
}

void Winmess::Command1_Click() {
    c().Text1.setText("");
}

void Winmess::Command2_Click() {
    engine::Engine& e = engine();
    // 1.
    e.hideAllWindows();
    // 2. An empty note becomes exactly one space, which the blanker takes for "no note".
    std::string message = c().Text1.text() + " ";
    // 3.
    BlankScreen(message, {.screen = e.bareScreen(),
                          .bios = services_.bios,
                          .nextRandom = services_.nextRandom,
                          .inputEnded = [&e] { return e.frontEnd().inputEnded(); }});
    // 4. The screen goes back to 80 x 50 text.
    e.setScreenRows(50);
    // 5.
    e.showAllWindows();
}

}  // namespace notepad
