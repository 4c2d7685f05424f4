#pragma once
// Drives an Engine without a terminal, for scenario tests and benchmarks: forms and controls
// are found by the system's names ("Winmenu.quitbut", "Calen.l1(24)"), input goes in as the
// user would give it, time moves only when the test says so, and the screen reads back as
// text and colours for comparison with literal pictures.
//
//   engine::TestDriver t;
//   t.engine().registerForm(CalcDesign, bindCalc);
//   t.start("frmCalc");
//   t.answerNextBox(engine::box::AnswerOk);
//   t.click("frmCalc.cmdOperator(3)");
//   EXPECT_EQ(t.lastBox()->text, "Can't divide by zero");

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine {

class TestDriver {
  public:
    // The lists use devices.dos if given. Time is the driver's own scripted clock, which
    // starts at an arbitrary fixed time, or the one given (a pc::ScriptedClock shared with a
    // pc::Machine, say), which must outlive the driver.
    explicit TestDriver(Devices devices = {}, pc::MonotonicClock* clock = nullptr);
    ~TestDriver();

    Engine& engine();
    pc::MonotonicClock& clock();
    void start(std::string_view startupForm);

    // "Form" or "Form.control" or "Form.control(index)".
    Form& form(std::string_view formName);
    Control& control(std::string_view path);
    template <class T>
    T& get(std::string_view path) {
        auto* t = dynamic_cast<T*>(&control(path));
        if (!t) throw EngineError(Errc::NoSuchControl, std::string(path) + " is another kind");
        return *t;
    }

    // Mouse input on the centre of a control's first row, or on a screen cell.
    void click(std::string_view path);
    void doubleClick(std::string_view path);
    void clickAt(int row, int col);
    void doubleClickAt(int row, int col);
    void pressAt(int row, int col);  // button down only (the pressed look)
    void releaseAt(int row, int col);
    void dragTo(int row, int col);  // move with the left button held
    void moveTo(int row, int col);
    void moveOver(std::string_view path);
    void wheel(int row, int col, int notches);  // positive scrolls down
    // Clicks item i of a list (scrolled into view first by the engine's own list).
    void clickItem(std::string_view path, int item);
    void doubleClickItem(std::string_view path, int item);

    // Keyboard input to whatever has the focus.
    void type(std::string_view cp437Text);
    void press(term::Key key, std::uint8_t mods = 0);
    void alt(char letter);
    void ctrl(char letter);

    // Moves the scripted clock on, firing every timer that falls due on the way, in order.
    void advance(std::chrono::milliseconds by);

    // Answers for the modal boxes still to come, in order: a message box button result
    // (1, 2, 6, 7), an input box text (nullopt cancels). A box without an answer queued
    // closes as declined (Cancel, No, or OK for type 0; an input box as cancelled).
    void answerNextBox(int result);
    void answerNextInput(std::optional<std::string> text);
    // Or raw input to give the next box (keys, clicks), to test the box itself.
    void inputForNextBox(std::vector<term::InputEvent> events);
    const std::vector<ModalBox>& boxes() const;  // every box opened so far
    std::optional<ModalBox> lastBox() const;
    void clearBoxes();
    // The screen as it looked when the last box opened.
    const term::ScreenBuffer& screenAtLastBox() const;

    // The screen as rows of text ending in '\n': box-drawing, block and arrow characters as
    // ASCII (plainGlyph) for readable pictures, or the cp437 bytes as they are when raw;
    // colours as two hex digits per cell, background then foreground ("4F").
    std::string screenText(Rect area = {0, 0, term::ScreenRows, term::ScreenCols},
                           bool raw = false) const;
    std::string colours(Rect area) const;
    std::string rowText(int row) const;
    const term::ScreenBuffer& screen() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Readable pictures: box-drawing and block characters as ASCII.
char plainGlyph(std::uint8_t cp437);

}  // namespace engine
