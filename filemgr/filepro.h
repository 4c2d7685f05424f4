#pragma once
// The file manager `Filepro`: a source pane and a destination pane, each a drive, directory
// and file list, the tag list of source files between them, and a column of buttons that
// copy, delete, rename, unzip and read the tagged files or make a directory.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/module.h"
#include "filemgr/reader.h"
#include "pc/machine.h"

namespace filemgr {

struct FileproControls {
    engine::Form& Filepro;
    engine::DriveListBox& Drive1;
    engine::DirListBox& Dir1;
    engine::FileListBox& File1;
    engine::DriveListBox& Drive2;
    engine::DirListBox& Dir2;
    engine::FileListBox& File2;
    engine::CommandButton& cpybut;
    engine::CommandButton& delbut;
    engine::CommandButton& crebut;
    engine::ListBox& List1;
    engine::TextBox& leftpthtxt;
    engine::TextBox& rightpthtxt;
    engine::CommandButton& quitbut;
    engine::CommandButton& clearbut;
    engine::CommandButton& ALLbut;
    engine::Label& dosverlab;
    engine::Label& disk1rmlab;
    engine::Label& disk2rmlab;
    engine::Label& tagamountlab;
    engine::CommandButton& renambut;
    engine::Label& helplab;
    engine::Label& tclab;
    engine::CommandButton& readbut;
    engine::CommandButton& unzipbut;
};

// A directory path joined to a file name: a drive root (3 characters) as it is, any longer
// path with a backslash between.
std::string DirectoryPrefix(std::string_view path);

// Whether the command interpreter would take text as one word and nothing more: no blank,
// separator or redirection character in it.
bool IsOneCommandWord(std::string_view text);

class Filepro : public engine::Module<Filepro, FileproControls> {
  public:
    Filepro(engine::Engine& e, pc::Machine& machine);
    static engine::FormDesign design();
    static Controls bind(engine::Form& f);
    void connect(engine::Form& f);

    void Filepro_Load();
    void Drive1_Change();
    void Drive2_Change();
    void Drive1_PickedAgain();
    void Drive2_PickedAgain();
    void Dir1_Change();
    void Dir2_Change();
    void File1_PathChange();
    void File2_PathChange();
    void File1_DblClick();
    void List1_DblClick();
    void ALLbut_Click();
    void clearbut_Click();
    void quitbut_Click();
    void Filepro_MouseMove();
    void Dir1_MouseMove();
    void File1_MouseMove();
    void List1_MouseMove();
    void Dir2_MouseMove();
    void File2_MouseMove();
    void cpybut_Click();
    void delbut_Click();
    void crebut_Click();
    void renambut_Click();
    void unzipbut_Click();
    void readbut_Click();

    // What READ hands the viewer; the viewer is registered with it.
    ViewerShare& viewer() { return share_; }

  private:
    void driveChange(engine::DriveListBox& drive, engine::DirListBox& dir);
    void readPaneAgain(engine::DirListBox& dir, engine::FileListBox& file);
    void freeSpaceRefresh();
    void clearTags();
    void tagRecount();
    void backToProgramDrive();
    pc::Dos& dos() { return machine_.dos(); }

    pc::Machine& machine_;
    ViewerShare share_;
};

}  // namespace filemgr
