#pragma once
// A live form: built from its design at Load, thrown away at Unload. Apps reach its controls
// by name (get, array) and attach their handlers when the form loads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/controls.h"
#include "engine/design.h"

namespace engine {

class Form {
  public:
    Form(Engine& engine, const FormDesign& design);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    // The control of that name (and Index, for an array element) and kind, else EngineError.
    template <class T>
    T& get(std::string_view controlName, int index = NotAnArray) const {
        auto* t = dynamic_cast<T*>(&control(controlName, index));
        if (!t) throw wrongKind(controlName);
        return *t;
    }
    template <class T>
    ControlArray<T> array(std::string_view controlName) const {
        std::vector<T*> byIndex;
        for (Control* c : arrayElements(controlName)) {
            auto* t = dynamic_cast<T*>(c);
            if (!t) throw wrongKind(controlName);
            auto i = static_cast<std::size_t>(c->index());
            if (byIndex.size() <= i) byIndex.resize(i + 1, nullptr);
            byIndex[i] = t;
        }
        return ControlArray<T>(std::move(byIndex));
    }
    Control& control(std::string_view controlName, int index = NotAnArray) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string text);
    int top() const { return top_; }
    int left() const { return left_; }
    int height() const { return height_; }
    int width() const { return width_; }
    // Moves or sizes the form; a change of size raises Resize.
    void move(int top, int left, int height, int width);
    int backColor() const { return back_; }
    int foreColor() const { return fore_; }
    int borderStyle() const { return border_; }
    int windowState() const { return windowState_; }
    void setWindowState(int state);  // 0 normal, 1 minimised, 2 maximised; raises Resize
    // The shape is recorded; the terminal shows its own pointer whatever is asked.
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int shape);  // 0, 3, 6 or 11
    // Every frame is composed afresh from the forms' state, so whatever a form shows
    // survives being covered; the flag is kept for the design's sake.
    bool autoRedraw() const { return autoRedraw_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }

    // The same as the engine's operations on this form.
    void show();
    void hide();
    void unload();
    void setFocus();

    void onLoad(Handler h) { load_ = std::move(h); }
    // Keys the window handles itself while it is on top (its function keys, Alt with a
    // letter of its own), before its focused control and before any other window's access
    // key; the handler says whether it used the key.
    void onKeyPreview(std::function<bool(const term::KeyEvent&)> h) { keyPreview_ = std::move(h); }
    void onResize(Handler h) { resize_ = std::move(h); }
    void onMouseMove(Handler h) { mouseMove_ = std::move(h); }

    // The engine's side.
    Rect outer() const;   // in screen cells, as drawn (minimised and maximised included)
    Rect client() const;  // in screen cells
    void draw(term::ScreenBuffer& screen, bool active) const;
    Control* focused() const { return focused_; }
    void focus(Control* c);  // null clears; the engine keeps one focused control per form
    void focusNext(bool backwards);
    Control* controlAt(int row, int col) const;  // screen cells; null over the bare form
    std::vector<Control*> tabOrder() const;
    void selectOption(OptionButton& chosen);
    void raiseLoad() const;
    void raiseResize() const;
    void raiseMouseMove() const;
    bool previewKey(const term::KeyEvent& k) const;
    void setVisibleFlag(bool on) { visible_ = on; }

  private:
    std::vector<Control*> arrayElements(std::string_view controlName) const;
    EngineError wrongKind(std::string_view controlName) const;
    Engine* engine_;
    std::string name_;
    std::string caption_;
    int top_, left_, height_, width_;
    int back_, fore_, border_;
    int windowState_ = 0;
    int mousePointer_;
    bool autoRedraw_, enabled_;
    bool visible_ = false;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* focused_ = nullptr;
    Handler load_, resize_, mouseMove_;
    std::function<bool(const term::KeyEvent&)> keyPreview_;
};

}  // namespace engine
