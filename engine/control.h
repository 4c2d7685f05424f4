#pragma once
// What every control has: its place in the form, colours, Enabled, Visible, the tab order, the
// focus and MouseMove; and the engine's side of drawing and input. Also the control array.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/design.h"
#include "engine/errors.h"
#include "term/input.h"

namespace engine {

class Engine;
class Form;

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
    void setTabStop(bool on) { tabStop_ = on; }
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int shape);

    // Gives the control the keyboard focus (and its form the top place if it is visible).
    void setFocus();
    bool hasFocus() const;

    void onMouseMove(Handler h) { mouseMove_ = std::move(h); }

    // The engine's side: drawing and input. Positions are relative to the control.
    virtual void draw(const Canvas& c) const = 0;
    virtual bool canFocus() const { return false; }
    // Whether a mouse press gives it the focus as well (labels take it from Tab only).
    virtual bool focusOnClick() const { return true; }
    virtual bool takesCharacters() const { return false; }  // plain letters are not access keys
    virtual bool key(const term::KeyEvent&) { return false; }
    virtual void mouse(const term::MouseEvent&, int /*row*/, int /*col*/) {}
    // The left button is still down where it was pressed, or dragged to: a scroll-bar arrow
    // or track steps again (the engine redraws after it). False when the press was not on a
    // scroll bar or the pointer has left it, which ends the repeating.
    virtual bool mouseHeld(int /*row*/, int /*col*/) { return false; }
    virtual char accessKey() const { return 0; }
    virtual void accessKeyPressed() {}
    virtual void focusChanged(bool /*focused*/) {}
    // The focus came from the keyboard (Tab, Shift+Tab, an access key or a key of the
    // window's own), after focusChanged; not from a click or from the program.
    virtual void focusedFromKeyboard() {}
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
    // Redraws the screen now: a property change shows at once. Where the control's kind only
    // ever changes its own cells, the notice names it and only they are drawn again.
    void changed();
    virtual void enabledChanged() {}
    void setSize(int height, int width) {
        resized_ |= height != height_ || width != width_;
        height_ = height;
        width_ = width;
    }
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
    bool resized_ = false;  // since the last change notice: the cells it left need drawing
    Handler mouseMove_;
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
}  // namespace engine
