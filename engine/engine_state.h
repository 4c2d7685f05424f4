#pragma once
// The engine's inner state, shared by its own source files and by nothing else.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/presenter.h"
#include "engine/text_edit.h"

namespace engine {

// Something drawn over all forms that takes all input while it lasts: a message or input box.
class ModalLayer {
  public:
    virtual ~ModalLayer() = default;
    virtual void draw(term::ScreenBuffer& screen) const = 0;
    virtual void handle(const term::InputEvent& e) = 0;
    virtual bool done() const = 0;
    virtual void decline() = 0;  // the input ended: close as Cancel, No, or cancelled
    virtual std::optional<std::pair<int, int>> cursor() const { return std::nullopt; }
};

class EngineClipboard : public TextClipboard {
  public:
    explicit EngineClipboard(Engine& e) : engine_(&e) {}
    std::string clipboardText() const override { return engine_->clipboardText(); }
    void setClipboardText(std::string_view text) override {
        engine_->setClipboardText(std::string(text));
    }

  private:
    Engine* engine_;
};

class BareScreenImpl : public BareScreen {
  public:
    BareScreenImpl(term::FrontEnd& fe, Presenter& out) : fe_(&fe), out_(&out) {}
    term::ScreenBuffer& cells() override { return cells_; }
    void present() override { out_->presentNow(cells_, std::nullopt); }
    std::optional<term::KeyEvent> readKey() override;

  private:
    term::FrontEnd* fe_;
    Presenter* out_;
    term::ScreenBuffer cells_;
};

struct Engine::State {
    State(Engine& e, term::FrontEnd& f, pc::MonotonicClock& c, Devices d)
        : engine(e), fe(f), clock(c), devices(d), clipboardAdapter(e), bare(f, out) {}

    struct Entry {
        FormDesign design;
        FormBinding binding;
        std::unique_ptr<Form> live;
    };

    Engine& engine;
    term::FrontEnd& fe;
    Presenter out{fe};  // every write to fe goes through it
    pc::MonotonicClock& clock;
    Devices devices;
    std::vector<Entry> forms;
    std::vector<Form*> z;                          // visible forms, bottom to top
    std::vector<std::unique_ptr<Form>> graveyard;  // unloaded while a handler may still run
    int depth = 0;                                 // handlers running, nested
    bool startingUp = false;  // the start-up form's Load: one first frame, not many
    ScreenSettings settings;
    std::string clipboard;
    EngineClipboard clipboardAdapter;
    term::ScreenBuffer frame;
    bool ended = false;
    bool inputEnded = false;
    bool windowsHidden = false;
    bool insert = true;
    bool dirty = false;  // changed since the terminal was last given a frame
    // What may have changed since the frame was last composed: anything, or only what the
    // controls listed draw. Only while a timer fires is every change known to come with its
    // notice; anywhere else the next frame is composed whole.
    bool wholeDirty = true;
    std::vector<const Control*> dirtyControls;
    bool noticesOnly = false;
    bool popupDrawn = false;     // the last whole frame has a drop-down over it
    std::vector<Timer*> timers;  // of the live forms, while timersKnown
    bool timersKnown = false;
    std::function<void(const ModalBox&)> observer;
    std::vector<ModalLayer*> layers;
    std::vector<ModalBox> boxInfo;  // parallel to layers
    // Timers firing under a modal box, and the notices (OK boxes, error messages) they gave
    // meanwhile, shown once the handler that opened the box has ended.
    int timersUnderBox = 0;
    struct Notice {
        std::string message, title;
    };
    std::vector<Notice> notices;
    Control* capture = nullptr;  // the control that took the mouse press
    // While the captured press is held: when it repeats next, and where the pointer is.
    std::optional<std::chrono::nanoseconds> heldDue;
    int heldRow = 0, heldCol = 0;
    // A form moved by its caption row or sized by the corner of a sizable border.
    struct FormDrag {
        Form* form = nullptr;
        bool sizing = false;
        int row = 0, col = 0;  // where the press was
        Rect from;             // the form's rectangle then
    } drag;
    std::optional<std::pair<int, int>> pointer;
    BareScreenImpl bare;

    Entry* find(std::string_view name);
    // Throws the live form away: its module lets go of its controls before anything can
    // load the form again, and the form itself goes once no handler of it can still run.
    void discard(Entry& e);
    Entry& entry(std::string_view name);
    const std::vector<Timer*>& liveTimers();
    bool fireTimers(std::chrono::nanoseconds now);
    void compose();
    // Redraws just the listed controls where nothing else can have changed; false when the
    // frame must be composed whole.
    bool composeControls(term::Damage& damage);
    bool composeFrame(term::Damage& damage, bool noticedOnly = false);
    // Presents now: between handlers, and before anything that waits.
    void present();
    // The same, composed whole: the windows themselves may have changed.
    void presentWhole();
    // A change: presented now between handlers; in a handler, at its end (or within a frame
    // time through the presenter).
    void changed();
    void changed(const Control& only);
    void offerChange();
    void flush();
    int pointerShape() const;
    Control* popupOwner() const;
    int modal(ModalLayer& layer, ModalBox info);
};

}  // namespace engine

namespace engine {

// Where a control lies on the screen.
inline Rect screenRect(const Control& c) {
    Rect client = c.form().client();
    return {client.top + c.top(), client.left + c.left(), c.height(), c.width()};
}

// The colours of a selected item: the highlight when the list has the focus, else reversed.
std::uint8_t selectionAttr(const Control& c, std::uint8_t normal, bool focused);

// Draws a text model into a canvas (clipped), with the caret as a reversed cell when focused.
void drawEditor(const TextEdit& editor, const Canvas& c, std::uint8_t attr, bool focused);

}  // namespace engine

namespace engine {

inline bool leftPress(const term::MouseEvent& m) {
    return m.action == term::MouseAction::Press && m.button == term::MouseButton::Left;
}

// Lines a wheel notch scrolls a list by; 0 for other mouse input.
inline int wheelStep(const term::MouseEvent& m) {
    if (m.action == term::MouseAction::WheelUp) return -3;
    if (m.action == term::MouseAction::WheelDown) return 3;
    return 0;
}

}  // namespace engine
