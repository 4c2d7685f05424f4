#pragma once
// The typed controls of a live form. An app binds them once when its form loads:
//
//   struct Controls {
//       engine::DriveListBox& Drive1;
//       engine::DirListBox& Dir1;
//       engine::ControlArray<engine::CommandButton> cmdNumber;
//   };
//   Controls c{form.get<engine::DriveListBox>("Drive1"), form.get<engine::DirListBox>("Dir1"),
//              form.array<engine::CommandButton>("cmdNumber")};
//
// A misspelt name or a wrong kind throws EngineError at that moment. Setters take effect on
// the screen at once and raise the events they imply before returning (setPath raises
// Change, setDrive raises Change, a file list's setPath raises PathChange). Handlers are
// plain callables attached per control and event; an element of a control array passes its
// Index. Booleans read as bool here; the program's -1/0 view is the app's to make.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/design.h"
#include "engine/errors.h"
#include "term/input.h"

namespace engine {

class Engine;
class Form;
class TextEdit;  // the editing model behind text boxes and combo boxes

using Handler = std::function<void()>;
using IndexHandler = std::function<void(int index)>;
using KeyHandler = std::function<void(std::int16_t ch)>;

class Control {
  public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    int index() const { return index_; }  // NotAnArray outside an array
    ControlKind kind() const { return kind_; }
    Form& form() const { return *form_; }

    int top() const { return top_; }
    int left() const { return left_; }
    int height() const { return height_; }
    int width() const { return width_; }
    int backColor() const { return back_; }
    int foreColor() const { return fore_; }
    void setBackColor(int colour);  // 0-15, else EngineError
    void setForeColor(int colour);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    int tabIndex() const { return tabIndex_; }
    bool tabStop() const { return tabStop_; }
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int shape);

    // Gives the control the keyboard focus (and its form the top place if it is visible).
    void setFocus();
    bool hasFocus() const;

    void onMouseMove(Handler h) { mouseMove_ = std::move(h); }

    // The engine's side: drawing and input. Positions are relative to the control.
    virtual void draw(const Canvas& c) const = 0;
    virtual bool canFocus() const { return false; }
    virtual bool takesCharacters() const { return false; }  // plain letters are not access keys
    virtual bool key(const term::KeyEvent&) { return false; }
    virtual void mouse(const term::MouseEvent&, int /*row*/, int /*col*/) {}
    virtual char accessKey() const { return 0; }
    virtual void accessKeyPressed() {}
    virtual void focusChanged(bool /*focused*/) {}
    // A drop-down list drawn over everything while open, in screen cells.
    virtual std::optional<Rect> popup() const { return std::nullopt; }
    virtual void drawPopup(const Canvas&) const {}
    virtual void popupMouse(const term::MouseEvent&, int /*row*/, int /*col*/) {}
    virtual void closePopup() {}
    // Where the terminal's own cursor goes while the control has the focus (relative).
    virtual std::optional<std::pair<int, int>> cursor() const { return std::nullopt; }
    void raiseMouseMove() { raise(mouseMove_); }

  protected:
    Control(Form& form, const ControlDesign& d);
    Engine& engine() const;
    // The colours the control draws in, its own or its form's.
    std::uint8_t attr() const;
    std::uint8_t attr(int fore, int back) const;
    std::uint8_t accessAttr() const;
    // Redraws the screen now: a property change shows at once.
    void changed() const;
    // Runs an app handler, if one is attached, inside the engine's dispatch rules.
    void raise(const Handler& h) const;

  private:
    Form* form_;
    std::string name_;
    int index_;
    ControlKind kind_;
    int top_, left_, height_, width_;
    int back_, fore_;
    bool enabled_, visible_;
    int tabIndex_;
    bool tabStop_;
    int mousePointer_;
    Handler mouseMove_;
};

class Label : public Control {
  public:
    Label(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    int alignment() const { return alignment_; }
    void onDblClick(Handler h) { dblClick_ = std::move(h); }

    void draw(const Canvas& c) const override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    std::string caption_;
    int alignment_;
    int border_;
    Handler dblClick_;
};

class CommandButton : public Control {
  public:
    CommandButton(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    void onClick(Handler h) { click_ = std::move(h); }
    // Presses the button as the user would.
    void click();

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    char accessKey() const override;
    void accessKeyPressed() override { click(); }

  private:
    std::string caption_;
    bool pressed_ = false;
    Handler click_;
};

class CheckBox : public Control {
  public:
    CheckBox(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    int value() const { return value_; }  // 0 clear, 1 checked
    void setValue(int v);
    void onClick(Handler h) { click_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    char accessKey() const override;
    void accessKeyPressed() override;

  private:
    std::string caption_;
    int value_;
    Handler click_;
};

// All option buttons of one form are one group: selecting one clears the others.
class OptionButton : public Control {
  public:
    OptionButton(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    bool value() const { return value_; }
    void setValue(bool on);
    void onClick(Handler h) { click_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    char accessKey() const override;
    void accessKeyPressed() override { select(); }

  private:
    friend class Form;
    void select();
    std::string caption_;
    bool value_;
    Handler click_;
};

// A titled box drawn behind the controls placed over it; it does not group them.
class Frame : public Control {
  public:
    Frame(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    void draw(const Canvas& c) const override;

  private:
    std::string caption_;
};

class PictureBox : public Control {
  public:
    PictureBox(Form& form, const ControlDesign& d);
    int borderStyle() const { return border_; }
    void onKeyPress(KeyHandler h) { keyPress_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool takesCharacters() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    int border_;
    KeyHandler keyPress_;
};

// Fires every Interval milliseconds while enabled, between other events.
class Timer : public Control {
  public:
    Timer(Form& form, const ControlDesign& d);
    int interval() const { return interval_; }
    void setInterval(int ms);  // restarts the count
    void setEnabled(bool on);  // restarts the count
    void onTimer(Handler h) { timer_ = std::move(h); }

    void draw(const Canvas&) const override {}
    bool running() const { return enabled() && interval_ > 0; }
    // The engine's side: when the next tick is due, and firing it.
    std::chrono::nanoseconds due() const { return due_; }
    void fire();

  private:
    void restart();
    int interval_;
    std::chrono::nanoseconds due_{};
    Handler timer_;
};

class TextBox : public Control {
  public:
    TextBox(Form& form, const ControlDesign& d);
    ~TextBox() override;
    std::string text() const;
    void setText(std::string_view text);
    std::string selText() const;
    void setSelText(std::string_view text);  // replaces the selection; empty deletes it
    bool multiLine() const { return multiLine_; }
    int scrollBars() const { return scrollBars_; }
    int borderStyle() const { return border_; }
    void onChange(Handler h) { change_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool takesCharacters() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    std::optional<std::pair<int, int>> cursor() const override;
    TextEdit& editor() { return *editor_; }

  private:
    Rect inner() const;  // relative: inside the border
    void afterEdit(std::uint64_t revisionBefore);
    bool multiLine_;
    int scrollBars_;
    int border_;
    std::unique_ptr<TextEdit> editor_;
    Handler change_;
};

// The item list that list boxes, file lists and drop-downs share: items, selection, scrolling.
class ItemList {
  public:
    std::vector<std::string> items;
    int selected = -1;
    int topItem = 0;

    void clampTo(int rows);  // keeps the selection visible in that many rows
    int count() const { return static_cast<int>(items.size()); }
    std::string item(int i) const;  // empty beyond the last item
    void draw(const Canvas& c, std::uint8_t attr, std::uint8_t selAttr, bool scrollBar) const;
    // Mouse on the list drawn in rows x width; returns the item hit, -1 for none.
    int hit(int row, int rows) const;
    bool scrollBarMouse(const term::MouseEvent& m, int row, int col, int rows, int width);
    bool navigate(const term::KeyEvent& k, int rows);  // arrows, paging; true if consumed
    void scroll(int by, int rows);
};

class ListBox : public Control {
  public:
    ListBox(Form& form, const ControlDesign& d);
    std::string list(int i) const { return items_.item(i); }
    int listCount() const { return items_.count(); }
    int listIndex() const { return items_.selected; }
    void setListIndex(int i);  // -1..ListCount-1, else EngineError
    bool sorted() const { return sorted_; }
    void addItem(std::string item);
    void removeItem(int i);  // outside 0..ListCount-1 is an EngineError
    void clear();
    void onClick(Handler h) { click_ = std::move(h); }
    void onDblClick(Handler h) { dblClick_ = std::move(h); }

    // The first item shown, and scrolling an item into view.
    int topIndex() const { return items_.topItem; }
    void showItem(int i);

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    void pick(int i);
    ItemList items_;
    bool sorted_;
    Handler click_, dblClick_;
};

class ComboBox : public Control {
  public:
    ComboBox(Form& form, const ControlDesign& d);
    ~ComboBox() override;
    std::string text() const;
    void setText(std::string_view text);  // raises Change when the text differs
    bool sorted() const { return sorted_; }
    void addItem(std::string item);
    void removeItem(int i);
    std::string list(int i) const { return items_.item(i); }
    int listCount() const { return items_.count(); }
    void onChange(Handler h) { change_ = std::move(h); }
    void onClick(Handler h) { click_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool takesCharacters() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    std::optional<std::pair<int, int>> cursor() const override;
    std::optional<Rect> popup() const override;
    void drawPopup(const Canvas& c) const override;
    void popupMouse(const term::MouseEvent& m, int row, int col) override;
    void closePopup() override;
    void focusChanged(bool focused) override;

  private:
    void pickItem(int i);
    void afterEdit(std::uint64_t revisionBefore);
    std::unique_ptr<TextEdit> editor_;
    ItemList items_;
    bool sorted_;
    bool open_ = false;
    Handler change_, click_;
};

// The drives of the machine's drive table as "c:" and friends; Drive is the shown text.
class DriveListBox : public Control {
  public:
    DriveListBox(Form& form, const ControlDesign& d);
    std::string drive() const;  // "c:" or "a:": the letter and a colon first
    // Any text that starts with a drive letter selects that drive and raises Change; an
    // unknown drive is an EngineError and changes nothing.
    void setDrive(std::string_view text);
    void onChange(Handler h) { change_ = std::move(h); }
    int listCount() const { return static_cast<int>(letters_.size()); }
    std::string list(int i) const;

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    std::optional<Rect> popup() const override;
    void drawPopup(const Canvas& c) const override;
    void popupMouse(const term::MouseEvent& m, int row, int col) override;
    void closePopup() override;
    void focusChanged(bool focused) override;

  private:
    void select(int driveNumber);
    std::vector<int> letters_;  // drive numbers, 0 = A
    int current_ = 0;
    bool open_ = false;
    ItemList popupItems_;
    Handler change_;
};

// The directory tree of one drive opened down to the current directory: the root, each
// ancestor, the directory itself and its subdirectories indented below it.
class DirListBox : public Control {
  public:
    DirListBox(Form& form, const ControlDesign& d);
    const std::string& path() const { return path_; }
    // A full or relative path, or a drive text ("a:") for that drive's current directory.
    // Raises Change, also when the path is the one shown; a failure (no diskette, no such
    // directory) is an EngineError and leaves Path and the list as they were.
    void setPath(std::string_view path);
    void refresh();
    int listCount() const { return items_.count(); }
    std::string list(int i) const;  // the full path of entry i
    int listIndex() const { return items_.selected; }
    void onChange(Handler h) { change_ = std::move(h); }

    // The first item shown, and scrolling an item into view.
    int topIndex() const { return items_.topItem; }
    void showItem(int i);

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    void open(int entry);
    void load(const std::string& fullPath);  // throws, leaving the state untouched
    std::string path_;
    std::vector<std::string> fullPaths_;
    int currentEntry_ = -1;
    ItemList items_;
    Handler change_;
};

class FileListBox : public Control {
  public:
    FileListBox(Form& form, const ControlDesign& d);
    const std::string& path() const { return path_; }
    // As DirListBox::setPath; raises PathChange when the path differs.
    void setPath(std::string_view path);
    const std::string& pattern() const { return pattern_; }
    void setPattern(std::string_view pattern);  // rebuilds the list at once
    std::string fileName() const;               // the selected name, empty if none
    std::string list(int i) const { return items_.item(i); }
    int listCount() const { return items_.count(); }
    int listIndex() const { return items_.selected; }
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

    // The first item shown, and scrolling an item into view.
    int topIndex() const { return items_.topItem; }
    void showItem(int i);

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;

  private:
    std::vector<std::string> read(const std::string& fullPath) const;
    bool listed(std::uint8_t attributes) const;
    void rebuild();
    std::string path_;
    std::string pattern_;
    bool normal_, archive_, readOnly_, hidden_, system_;
    ItemList items_;
    Handler dblClick_, click_, pathChange_;
};

// Same-named controls told apart by Index. Elements are looked up by their Index.
template <class T>
class ControlArray {
  public:
    ControlArray() = default;
    explicit ControlArray(std::vector<T*> byIndex) : elements_(std::move(byIndex)) {}

    T& operator[](int index) const {
        if (index < 0 || index >= static_cast<int>(elements_.size()) || !elements_[index])
            throw EngineError(Errc::InvalidIndex, "Control array element doesn't exist");
        return *elements_[static_cast<std::size_t>(index)];
    }
    bool has(int index) const {
        return index >= 0 && index < static_cast<int>(elements_.size()) && elements_[index];
    }
    int upperBound() const { return static_cast<int>(elements_.size()) - 1; }

    void onClick(IndexHandler h) const requires requires(T& t) { t.onClick(Handler{}); }
    {
        each([&](T& t, int i) { t.onClick([h, i] { h(i); }); });
    }
    void onDblClick(IndexHandler h) const requires requires(T& t) { t.onDblClick(Handler{}); }
    {
        each([&](T& t, int i) { t.onDblClick([h, i] { h(i); }); });
    }
    void onKeyPress(std::function<void(int, std::int16_t)> h) const requires requires(T& t) {
        t.onKeyPress(KeyHandler{});
    }
    {
        each([&](T& t, int i) { t.onKeyPress([h, i](std::int16_t ch) { h(i, ch); }); });
    }
    void onMouseMove(IndexHandler h) const {
        each([&](T& t, int i) { t.onMouseMove([h, i] { h(i); }); });
    }

  private:
    template <class F>
    void each(F f) const {
        for (std::size_t i = 0; i < elements_.size(); ++i)
            if (elements_[i]) f(*elements_[i], static_cast<int>(i));
    }
    std::vector<T*> elements_;
};

// Friendlier names the apps' binding structs may use.
using Button = CommandButton;
using DriveList = DriveListBox;
using DirList = DirListBox;
using FileList = FileListBox;

}  // namespace engine
