#pragma once
// Labels, command buttons, check boxes, option buttons, frames, picture boxes and timers.

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/control.h"

namespace engine {

class Label : public Control {
  public:
    Label(Form& form, const ControlDesign& d);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    int alignment() const { return alignment_; }
    void onDblClick(Handler h) { dblClick_ = std::move(h); }

    void draw(const Canvas& c) const override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    // A label that takes double clicks (a calendar day, the clock's time) can be reached from
    // the keyboard too: Tab stops on it and Enter or Space double-clicks it.
    bool canFocus() const override { return static_cast<bool>(dblClick_); }
    bool focusOnClick() const override { return false; }
    bool key(const term::KeyEvent& k) override;

  private:
    void fitCaption();
    std::string caption_;
    int alignment_;
    int border_;
    bool autoSize_;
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
    void onTimer(Handler h) { timer_ = std::move(h); }

    void draw(const Canvas&) const override {}
    bool running() const { return enabled() && interval_ > 0; }
    // The engine's side: when the next tick is due, and firing it.
    std::chrono::nanoseconds due() const { return due_; }
    void fire();
    bool firing() const { return firing_; }  // its handler runs (a box of its own is up)

  private:
    void enabledChanged() override { restart(); }  // switching it on starts a full interval
    void restart();
    int interval_;
    std::chrono::nanoseconds due_{};
    Handler timer_;
    bool firing_ = false;
};
}  // namespace engine
