#pragma once
// Texts with the caret and selection drawn in: "ab|c" has the caret before c, "^ab|c" also
// has the anchor before a, so "ab" is selected. A "\n" given to load() stands for a CR LF pair;
// marked() shows a multi-line text's line breaks as "\n" and a single-line text's bytes as
// they are.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_edit.h"

namespace textedit_test {

inline std::string withBreaks(std::string_view marked) {
    std::string out;
    for (const char c : marked) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Loads a marked text into the model.
inline void load(engine::TextEdit& edit, std::string_view marked) {
    std::string text;
    std::size_t caret = std::string::npos;
    std::size_t anchor = std::string::npos;
    for (const char c : withBreaks(marked)) {
        if (c == '|') {
            caret = text.size();
        } else if (c == '^') {
            anchor = text.size();
        } else {
            text += c;
        }
    }
    edit.setText(text);
    if (caret == std::string::npos) caret = text.size();
    if (anchor == std::string::npos) anchor = caret;
    edit.setCaret(anchor);
    edit.setCaret(caret, true);
}

// The model's text with its caret and anchor drawn in.
inline std::string marked(const engine::TextEdit& edit) {
    std::string out;
    const std::string& text = edit.text();
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == edit.anchor() && edit.selLength() > 0) out += '^';
        if (i == edit.caret()) out += '|';
        if (i == text.size()) break;
        const bool lineBreak = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (edit.multiLine() && lineBreak) continue;
        out += text[i];
    }
    return out;
}

inline term::KeyEvent key(term::Key k, std::uint8_t mods = 0) {
    return {k, 0, mods};
}
inline term::KeyEvent ctrlChar(char letter) {
    return {term::Key::Char, static_cast<std::uint8_t>(letter - 'A' + 1), term::mod::Ctrl};
}

// A step of a key sequence: one key, or a string of typed characters.
struct Step {
    std::vector<term::KeyEvent> events;
    Step(term::KeyEvent event) : events{event} {}
    Step(const char* typed) {
        for (const char* p = typed; *p != '\0'; ++p) {
            events.push_back({term::Key::Char, static_cast<std::uint8_t>(*p), 0});
        }
    }
};
using Steps = std::vector<Step>;

struct TestClipboard : engine::TextClipboard {
    std::string text;
    std::string clipboardText() const override { return text; }
    void setClipboardText(std::string_view t) override { text = t; }
};

// Runs the steps and returns whether every key was consumed.
inline bool press(engine::TextEdit& edit, const Steps& steps, engine::TextClipboard& clipboard) {
    bool all = true;
    for (const Step& step : steps) {
        for (const term::KeyEvent& event : step.events)
            all = edit.handleKey(event, clipboard) && all;
    }
    return all;
}

}  // namespace textedit_test
