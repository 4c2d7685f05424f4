#pragma once
// The control panel `Winmenu`: the start-up form. Its Load handler starts the whole desktop;
// its lists browse the drives, a double click starts a program through the restart batch,
// the format tool formats a diskette, and its buttons open the other tools.

#include <cstdint>
#include <functional>

#include "engine/module.h"
#include "pc/machine.h"

namespace shell {

struct WinmenuControls {
    engine::DriveListBox& Drive1;
    engine::DirListBox& Dir1;
    engine::FileListBox& File1;
    engine::CommandButton& quitbut;
    engine::OptionButton& opt360;
    engine::OptionButton& opt12;
    engine::OptionButton& opt720;
    engine::OptionButton& Opt144;
    engine::CommandButton& formatbut;
    engine::CheckBox& ChkA;
    engine::CheckBox& ChkB;
    engine::ComboBox& Combo1;
    engine::CommandButton& telswbut;
    engine::CommandButton& edtextbut;
    engine::CommandButton& fileprobut;
};

// What the control panel's handlers reach besides the engine.
struct WinmenuServices {
    pc::Machine& machine;
    std::function<void(std::int16_t tune)> playTune{};  // `PlayTune`; nothing plays without it
    pc::DisketteBios* diskettes = nullptr;             // the machine's own unless given
};

class Winmenu : public engine::Module<Winmenu, WinmenuControls> {
  public:
    Winmenu(engine::Engine& e, WinmenuServices services);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Winmenu_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Change();
    void Combo1_Click();
    void File1_DblClick();
    void formatbut_Click();
    void telswbut_Click();
    void edtextbut_Click();
    void fileprobut_Click();
    void quitbut_Click();

  private:
    std::int16_t chosenDrive();
    std::int16_t chosenCapacity();
    pc::Machine& machine_;
    std::function<void(std::int16_t tune)> playTune_;
    pc::DisketteBios& diskettes_;
};

}  // namespace shell
