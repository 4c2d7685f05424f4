#pragma once
// List boxes and combo boxes, and the scrolling item list they share with the DOS lists.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/control.h"
#include "engine/item_store.h"

namespace engine {

class TextEdit;

// The item list that list boxes, file lists and drop-downs share: items, selection, scrolling.
// The order of a sorted list: bytewise, with lower-case letters taken as upper case.
bool beforeInUpperCase(std::string_view a, std::string_view b);

class ItemList {
  public:
    ItemStore items;
    int selected = -1;
    int topItem = 0;
    bool draggingThumb = false;
    int pressedStep = 0;  // what the press on the scroll bar scrolls by, 0 for none

    void clampTo(int rows);  // keeps the selection visible in that many rows
    int count() const { return static_cast<int>(items.size()); }
    std::string item(int i) const;  // empty beyond the last item
    // cursor: an item drawn in cursorAttr (the keyboard's place in a list with no selection).
    void draw(const Canvas& c, std::uint8_t attr, std::uint8_t selAttr, bool scrollBar,
              int cursor = -1, std::uint8_t cursorAttr = 0) const;
    // Mouse on the list drawn in rows x width; returns the item hit, -1 for none.
    int hit(int row, int rows) const;
    // Arrows scroll a line, the track a page, the thumb follows a drag; true if consumed.
    bool scrollBarMouse(const term::MouseEvent& m, int row, int col, int rows, int width);
    // The wheel or the scroll bar; true if the mouse event was theirs.
    bool scrollMouse(const term::MouseEvent& m, int row, int col, int rows, int width);
    // A press held on an arrow or the track steps again while the pointer stays on that part.
    bool scrollBarHeld(int row, int col, int rows, int width);
    bool navigate(const term::KeyEvent& k, int rows);  // arrows, paging; true if consumed
    // The next item after the selection (round to the first) whose text, past its indent,
    // starts with the letter in either case; -1 for none.
    int nextStartingWith(char letter) const;
    void scroll(int by, int rows);

  private:
    int thumbRow(int rows) const;
    int barStep(int row, int rows) const;  // an arrow a line, the track a page; 0 the thumb
};

// A control that is an item list with a scroll bar: the list box, the directory list and the
// file list, which differ only in what a new selection and a choice (Enter or a double click
// on an item) do.
class ScrollingList : public Control {
  public:
    int listCount() const { return items_.count(); }
    int listIndex() const { return items_.selected; }

    // The first item shown, and scrolling an item into view.
    int topIndex() const { return items_.topItem; }
    void showItem(int i);
    // While a long directory listing is read: the count of entries read so far, shown in the
    // list's first row in place of its items; nullopt shows the items again.
    void showReading(std::optional<std::size_t> entries);

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    // A typed letter picks the next item starting with it, as lists everywhere do, rather
    // than pressing some button of the form.
    bool takesCharacters() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    bool mouseHeld(int row, int col) override;

  protected:
    using Control::Control;
    virtual void selectionMoved() {}  // by a key or a click, after the redraw
    virtual void chosen(int /*item*/) {}
    ItemList items_;

  private:
    // The row the keyboard is on while the list has the focus and nothing is selected.
    int cursorRow() const;
    std::optional<std::size_t> reading_;
};

// A control whose list drops down below it (above it near the bottom), at most eight rows.
class DropDownList : public Control {
  public:
    std::optional<Rect> popup() const override;
    void drawPopup(const Canvas& c) const override;
    void popupMouse(const term::MouseEvent& m, int row, int col) override;
    void closePopup() override;
    void focusChanged(bool focused) override;

  protected:
    using Control::Control;
    int popupRows() const;
    virtual void popupPicked(int item) = 0;  // a click on an item of the open list
    ItemList items_;
    bool open_ = false;
};

class ListBox : public ScrollingList {
  public:
    ListBox(Form& form, const ControlDesign& d);
    std::string list(int i) const { return items_.item(i); }
    void setListIndex(int i);  // -1..ListCount-1, else EngineError
    bool sorted() const { return sorted_; }
    void addItem(std::string item);
    // Many items at once, where addItem one by one would put them; items already in the
    // list's order, into an empty list, are taken over whole without a copy.
    void addItems(ItemStore items);
    void removeItem(int i);  // outside 0..ListCount-1 is an EngineError
    void clear();
    void onClick(Handler h) { click_ = std::move(h); }
    void onDblClick(Handler h) { dblClick_ = std::move(h); }

  private:
    void selectionMoved() override { raise(click_); }
    void chosen(int) override { raise(dblClick_); }
    bool sorted_;
    Handler click_, dblClick_;
};

class ComboBox : public DropDownList {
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
    // Reached by the keyboard it selects its text, as a one-line text box does.
    void focusedFromKeyboard() override;

  private:
    void popupPicked(int i) override;
    void afterEdit(std::uint64_t revisionBefore);
    std::unique_ptr<TextEdit> editor_;
    bool sorted_;
    Handler change_, click_;
};
}  // namespace engine
