#pragma once
// The drive, directory and file lists over the machine's DOS.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_controls.h"

namespace engine {

// The drives of the machine's drive table as "c:" and friends; Drive is the shown text.
class DriveListBox : public DropDownList {
  public:
    DriveListBox(Form& form, const ControlDesign& d);
    std::string drive() const;  // "c:" or "a:": the letter and a colon first
    // Any text that starts with a drive letter selects that drive and raises Change; an
    // unknown drive is an EngineError and changes nothing.
    void setDrive(std::string_view text);
    void onChange(Handler h) { change_ = std::move(h); }
    // The user picked the drive already shown (by its letter or from the drop-down): nothing
    // changed, so no Change, but a window may read its lists again.
    void onPickedAgain(Handler h) { pickedAgain_ = std::move(h); }
    int listCount() const { return static_cast<int>(letters_.size()); }
    std::string list(int i) const;

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool takesCharacters() const override { return true; }  // a drive letter picks the drive
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    void popupPicked(int i) override { pick(letters_[static_cast<std::size_t>(i)]); }
    void select(int driveNumber);
    void pick(int driveNumber);  // the user's explicit choice
    std::vector<int> letters_;   // drive numbers, 0 = A
    int current_ = 0;
    Handler change_;
    Handler pickedAgain_;
};

// The directory tree of one drive opened down to the current directory: the root, each
// ancestor, the directory itself and its subdirectories indented below it.
class DirListBox : public ScrollingList {
  public:
    DirListBox(Form& form, const ControlDesign& d);
    const std::string& path() const { return path_; }
    // A full or relative path, or a drive text ("a:") for that drive's current directory.
    // Raises Change, also when the path is the one shown; a failure (no diskette, no such
    // directory) is an EngineError and leaves Path and the list as they were.
    void setPath(std::string_view path);
    void refresh();
    std::string list(int i) const;  // the full path of entry i
    void onChange(Handler h) { change_ = std::move(h); }

  private:
    void chosen(int entry) override { open(entry); }
    void open(int entry);
    void load(const std::string& fullPath);  // throws, leaving the state untouched
    std::string path_;
    std::vector<std::string> fullPaths_;
    int currentEntry_ = -1;
    bool inChange_ = false;  // its Change handler is running
    Handler change_;
};

class FileListBox : public ScrollingList {
  public:
    FileListBox(Form& form, const ControlDesign& d);
    const std::string& path() const { return path_; }
    // As DirListBox::setPath; raises PathChange when the path differs.
    void setPath(std::string_view path);
    const std::string& pattern() const { return pattern_; }
    void setPattern(std::string_view pattern);  // rebuilds the list at once
    std::string fileName() const;               // the selected name, empty if none
    std::string list(int i) const { return items_.item(i); }
    void setListIndex(int i);
    bool normal() const { return normal_; }
    bool archive() const { return archive_; }
    bool readOnly() const { return readOnly_; }
    bool hidden() const { return hidden_; }
    bool system() const { return system_; }
    void setNormal(bool on);
    void setArchive(bool on);
    void setReadOnly(bool on);
    void setHidden(bool on);
    void setSystem(bool on);
    void refresh();
    void onDblClick(Handler h) { dblClick_ = std::move(h); }
    void onClick(Handler h) { click_ = std::move(h); }
    void onPathChange(Handler h) { pathChange_ = std::move(h); }

  private:
    void selectionMoved() override { raise(click_); }
    void chosen(int) override { raise(dblClick_); }
    std::vector<std::string> read(const std::string& fullPath);
    bool listed(std::uint8_t attributes) const;
    void rebuild();
    std::string path_;
    std::string pattern_;
    bool normal_, archive_, readOnly_, hidden_, system_;
    Handler dblClick_, click_, pathChange_;
};

// A directory list following its drive list's new drive: when the drive fails, both go back
// to the directory shown before and "Drive Error" is said.
void followDrive(Engine& e, DriveListBox& drive, DirListBox& dir);

}  // namespace engine
