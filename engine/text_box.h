#pragma once
// The text box: the editing model of engine/text_edit.h in a control.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/control.h"
#include "engine/text_edit.h"

namespace engine {

class TextBox : public Control {
  public:
    TextBox(Form& form, const ControlDesign& d);
    ~TextBox() override;
    std::string text() const;
    void setText(std::string_view text);
    std::string selText() const;
    void setSelText(std::string_view text);  // replaces the selection; empty deletes it
    // Whether a lone LF ends a line as CR LF does, and what Enter inserts.
    void setLineEnds(LineBreaks breaks, std::string_view newline);
    bool multiLine() const { return multiLine_; }
    int scrollBars() const { return scrollBars_; }
    int borderStyle() const { return border_; }
    void onChange(Handler h) { change_ = std::move(h); }

    void draw(const Canvas& c) const override;
    bool canFocus() const override { return true; }
    bool takesCharacters() const override { return true; }
    bool key(const term::KeyEvent& k) override;
    void mouse(const term::MouseEvent& m, int row, int col) override;
    bool mouseHeld(int row, int col) override;
    std::optional<std::pair<int, int>> cursor() const override;
    // A one-line box reached by the keyboard selects its text, so that typing replaces it.
    void focusedFromKeyboard() override;
    TextEdit& editor() { return *editor_; }

  private:
    Rect inner() const;  // relative: inside the border
    // Takes the revision read before the edit; reading it afterwards would hide the change.
    void afterEdit(std::uint64_t revisionBefore);
    bool multiLine_;
    int scrollBars_;
    int border_;
    std::unique_ptr<TextEdit> editor_;
    Handler change_;
};
}  // namespace engine
