#pragma once
// Keys of a window that press its buttons or move the focus to one of its controls, for a
// form's key preview:
//
//   f.onKeyPreview(engine::KeyMap()
//                      .press(engine::altKey('S'), c().savebut)
//                      .press(term::Key::F2, c().savebut)
//                      .focus(engine::altKey('F'), c().filname));
//
// A press is exactly a click of the button (nothing happens while it is disabled or hidden);
// a focus key does nothing while its control cannot take the focus.

#include <vector>

#include "term/input.h"

namespace engine {

class Control;
class CommandButton;

// Alt with a letter, in either case.
term::KeyEvent altKey(char letter);

class KeyMap {
  public:
    // A function key without modifiers, or Alt with a letter (altKey).
    KeyMap& press(term::Key key, CommandButton& button);
    KeyMap& press(term::KeyEvent key, CommandButton& button);
    KeyMap& focus(term::KeyEvent key, Control& control);
    // Whether the key is one of the map's; if so it has been acted on.
    bool operator()(const term::KeyEvent& key) const;

  private:
    struct Entry {
        term::KeyEvent key;
        CommandButton* button;
        Control* control;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
