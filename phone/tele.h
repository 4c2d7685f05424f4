#pragma once
// The telephone directory window `Tele`: the entries of TELE.DAT in a sorted list with their
// count, a letter search that steps through the names with one initial, the chosen entry in a
// text box, and the modem dialer's DIAL, FORCE and DROP. The directory lines, the search
// position and the open serial port outlive the live form: closing the window keeps a call
// going until DROP.

#include <optional>
#include <string>
#include <vector>

#include "engine/module.h"
#include "pc/dos/dos.h"
#include "pc/serial_port.h"

namespace phone {

struct TeleControls {
    engine::Label& telehlplab;
    engine::Label& tellab;
    engine::ListBox& tellist;
    engine::TextBox& Text1;
    engine::ControlArray<engine::Button> Command1;
    engine::Button& dialbut;
    engine::Button& DROPBUT;
    engine::Button& FORCEBUT;
    engine::Button& telehide;
};

class Tele : public engine::Module<Tele, TeleControls> {
  public:
    Tele(engine::Engine& e, pc::Dos& dos, pc::SerialPorts ports);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Tele_Load();
    void Command1_Click(int index);
    void tellist_DblClick();
    void telehide_Click();
    void dialbut_Click();
    void FORCEBUT_Click();
    void DROPBUT_Click();

    int searchPosition() const { return SearchPosition; }
    bool lineOpen() const { return ComPort.has_value(); }

  private:
    void fillList(engine::ItemStore lines);
    void dial(const std::string& number);

    pc::Dos& dos_;
    pc::SerialPorts ports_;
    // Line 0 is the configuration line, trimmed once the list is filled; the others entries.
    std::vector<std::string> DirectoryLines;
    int SearchPosition = 0;
    std::optional<pc::SerialPort> ComPort;
};

}  // namespace phone
