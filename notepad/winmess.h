#pragma once
// The message pad `Winmess`: a one-line note, typed or picked from twelve canned messages,
// and the button that blanks the screen and scrolls the note across it until a key is
// pressed. The note lives only in the window; it is never written to a file.

#include <functional>

#include "engine/module.h"
#include "notepad/program_random.h"
#include "pc/bios_data.h"

namespace notepad {

struct WinmessServices {
    pc::BiosDataArea& bios;  // the blanker's timing
    // The program's generator (a fraction in [0, 1)); by default its own unseeded sequence.
    std::function<double()> nextRandom{};
};

struct WinmessControls {
    engine::ComboBox& Messcombo;
    engine::TextBox& Text1;
    engine::Button& Command1;
    engine::Button& Command2;
};

class Winmess : public engine::Module<Winmess, WinmessControls> {
  public:
    Winmess(engine::Engine& e, WinmessServices services);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Winmess_Load();
    void Messcombo_Click();
    void Command1_Click();
    void Command2_Click();

  private:
    WinmessServices services_;
    ProgramRandom random_;
};

}  // namespace notepad
