#pragma once
// The forms engine: the 80 x 50 screen, the registered forms and their three states
// (not loaded, loaded hidden, loaded visible), z-order and focus, the modal message and
// input boxes, the screen-wide settings, the clipboard, the printer, running a command and
// the event loop. One thread; one handler runs at a time, and a handler is entered in the
// middle of another only through a property write that raises an event.
//
//   engine::Engine e{frontEnd, clock, {.dos = &machine.dos(), .printer = &lpt1}};
//   engine::registerModule<Winmenu>(e, services);   // see module.h
//   e.run("Winmenu");

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/controls.h"
#include "engine/design.h"
#include "engine/devices.h"
#include "engine/errors.h"
#include "engine/form.h"
#include "engine/settings.h"
#include "pc/bios_data.h"
#include "term/frontend.h"

namespace pc {
class Dos;
}

namespace engine {

class TextClipboard;

// Called at every Load, after the live form is built and before its Load event: binds the
// controls by name and attaches the handlers.
using FormBinder = std::function<void(Form&)>;

// How a registered form meets its module (see module.h): bind at every Load, unbind when the
// live form is thrown away (Unload, the end of the program), and the module itself, kept as
// long as the registration.
struct FormBinding {
    FormBinder bind{};
    std::function<void()> unbind{};
    std::shared_ptr<void> owner{};
    const std::type_info* ownerType = nullptr;  // what owner points to, when it is a module
};

struct Devices {
    pc::Dos* dos = nullptr;  // the drive, directory and file lists need it
    Printer* printer = nullptr;
    CommandRunner* commands = nullptr;
};

// Message box types and answers.
namespace box {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int YesNo = 4;
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerCancel = 2;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;
}  // namespace box

// What a modal box shows, for observers such as the test driver.
struct ModalBox {
    enum class Kind : unsigned char { Message, Input } kind = Kind::Message;
    std::string title;
    std::string text;  // the message, or the input box's prompt
    int type = 0;      // message boxes
    std::string defaultText;
};

// The bare text screen that "hide all windows" hands to the program (the screen blanker).
class BareScreen {
  public:
    virtual ~BareScreen() = default;
    virtual term::ScreenBuffer& cells() = 0;
    virtual void present() = 0;
    // A key typed meanwhile, without waiting; mouse input is dropped.
    virtual std::optional<term::KeyEvent> readKey() = 0;
};

class Engine {
  public:
    Engine(term::FrontEnd& frontEnd, pc::MonotonicClock& clock, Devices devices = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The design is checked first (design_check.h): a design that does not fit is an
    // EngineError naming the form, the control and the setting.
    void registerForm(FormDesign design, FormBinding binding);
    void registerForm(FormDesign design, FormBinder bind = {});
    bool isRegistered(std::string_view name) const;
    // The owner of the form's binding when it is of the type given, else null (see
    // registeredModule in module.h).
    void* owner(std::string_view name, const std::type_info& type) const;

    // Form operations by name; an unregistered name is an EngineError.
    Form& load(std::string_view name);     // raises Load if not loaded; never shows
    void unload(std::string_view name);    // no-op when not loaded
    Form& show(std::string_view name);     // loads if needed, shows, puts on top, draws
    void hide(std::string_view name);      // no-op when not loaded
    void setFocus(std::string_view name);  // the form goes on top and takes the focus
    // The same for a window that a build of the desktop may leave out: nothing when the
    // name is not registered.
    void showIfRegistered(std::string_view name);
    void hideIfRegistered(std::string_view name);
    void unloadIfRegistered(std::string_view name);
    bool isLoaded(std::string_view name) const;
    bool isVisible(std::string_view name) const;
    // The live form; EngineError when it is not loaded.
    Form& form(std::string_view name) const;
    // Visible forms, bottom to top.
    std::vector<const Form*> zOrder() const;
    Form* activeForm() const;  // the visible form on top, if any

    // Modal boxes: drawn over everything, they take all input until answered.
    int msgBox(std::string_view message, int type = box::Ok, std::string_view title = {});
    // Returns the text typed, or an empty string when cancelled.
    std::string inputBox(std::string_view prompt, std::string_view title = {},
                         std::string_view defaultText = {}, std::optional<int> left = {},
                         std::optional<int> top = {});
    // The same box for the system's own dialogues, where Cancel must differ from an empty OK.
    std::optional<std::string> inputBoxAnswer(std::string_view prompt, std::string_view title = {},
                                              std::string_view defaultText = {},
                                              std::optional<int> left = {},
                                              std::optional<int> top = {});

    void hideAllWindows();  // the program gets the bare text screen
    void showAllWindows();  // redraws the desktop and every visible form
    BareScreen& bareScreen();

    // The program asks for 50 rows; the screen is 80 x 50 whatever is asked.
    void setScreenRows(int rows);
    void setScreenSetting(int index, int value);  // redraws when the value changes
    int screenSetting(int index) const;
    // The colours of what has the focus: a check box or option button, the selected item of a
    // list, the chosen button of a message box.
    std::uint8_t highlightAttr() const;

    void setClipboardText(std::string text);
    std::string clipboardText() const;

    void printLine(std::string_view text);          // through the Printer
    void runCommand(std::string_view commandLine);  // through the CommandRunner
    void endProgram();
    bool ended() const;

    // Start-up and the event loop: loads the start-up form (raising Load), makes it visible
    // when its design says so, then dispatches events until endProgram or the end of input.
    void start(std::string_view startupForm);
    void run(std::string_view startupForm);

    // Single steps, for the test driver and the benchmarks.
    // Waits for one event (at most until the next timer is due) and handles it; false at the
    // end of input.
    bool step();
    void dispatch(const term::InputEvent& event);  // one input event, as from the front end
    // Timers that are due, and a held scroll-bar press that repeats like them.
    void fireDueTimers();
    // The same under a modal box, so the clock goes on and an alarm rings on time: each timer
    // at most once at a time, its OK boxes and errors kept until the handler that opened the
    // box has ended. True when one fired.
    bool fireTimersUnderBox();
    std::optional<std::chrono::nanoseconds> nextTimerDue() const;
    static constexpr std::chrono::milliseconds HeldFirstRepeat{400};
    static constexpr std::chrono::milliseconds HeldRepeat{75};
    const term::ScreenBuffer& screen() const;  // the frame last composed (engine.cpp)
    void redraw();                             // composes and presents now
    void setModalObserver(std::function<void(const ModalBox&)> observer);
    std::optional<ModalBox> openBox() const;  // the modal box on screen, if any

    bool insertMode() const;  // the keyboard's Insert state, shared by all text fields
    void setInsertMode(bool on);
    pc::Dos* dos() const;
    pc::MonotonicClock& clock() const;
    term::FrontEnd& frontEnd() const;

    // For controls: run an app handler under the dispatch rules (at the outermost level an
    // error no handler traps is shown in one OK box titled "Error Message"), report a change.
    void raise(const Handler& h);
    void changed();
    // A change to what one control alone shows, within its own cells.
    void changed(const Control& only);
    void formDestroyed(const Form& f);
    void unfocus(const Control& c);
    TextClipboard& textClipboard();

    struct State;

  private:
    void mouse(const term::MouseEvent& m);
    bool dragForm(const term::MouseEvent& m);
    void repeatHeldPress(std::chrono::nanoseconds now);
    void showNotices();
    std::unique_ptr<State> s_;
};

}  // namespace engine
