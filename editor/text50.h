#pragma once
// The text editor `Text50`: the whole screen, a multi-line text box holding the whole file
// above a panel of drive, directory and file lists, the file name and the buttons that load,
// save, copy, cut, paste and print it. The Load handler does nothing, so each opening starts
// from the design: an empty text named "untitled.txt".

#include <optional>
#include <string>

#include "engine/module.h"
#include "pc/config.h"
#include "pc/dos/dos.h"

namespace editor {

struct Text50Controls {
    engine::TextBox& Text1;
    engine::DriveListBox& Drive1;
    engine::TextBox& filname;
    engine::DirListBox& Dir1;
    engine::FileListBox& File1;
    engine::CommandButton& quitbut;
    engine::CommandButton& newbut;
    engine::CommandButton& copybut;
    engine::CommandButton& openbut;
    engine::CommandButton& cutbut;
    engine::CommandButton& Command1;
    engine::CommandButton& savebut;
    engine::CommandButton& pastbut;
};

class Text50 : public engine::Module<Text50, Text50Controls> {
  public:
    Text50(engine::Engine& e, pc::Dos& dos, pc::LineEnds lineEnds = pc::LineEnds::Host);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Drive1_Change();
    void Dir1_Change();
    void File1_DblClick();
    void newbut_Click();
    void openbut_Click();
    void savebut_Click();
    void copybut_Click();
    void cutbut_Click();
    void pastbut_Click();
    void Command1_Click();
    void quitbut_Click();

  private:
    std::string documentPath();
    void beep();
    void useLineEnds(bool lfEnds, std::string_view lineEnd);
    pc::Dos& dos_;
    pc::LineEnds lineEnds_;
    // The text as OPEN read it, so that saving it unchanged writes the file back byte for
    // byte, and the line end that file uses.
    std::optional<std::string> opened_;
    bool lfEnds_ = false;
    std::string lineEnd_ = "\r\n";
};

}  // namespace editor
