#pragma once
// Forms as data. Each app module transcribes its window's tables into one FormDesign, and the
// engine builds a fresh live form from it at every Load, so an unloaded form always comes back
// with these values:
//
//   const engine::FormDesign ClockDesign{
//       .name = "frmClock", .caption = "Clock", .top = 0, .left = 59, .height = 5, .width = 19,
//       .backColor = 1, .foreColor = 15, .borderStyle = 1,
//       .controls = {
//           {.name = "lblTime", .kind = engine::ControlKind::Label, .top = 1, .left = 3,
//            .height = 1, .width = 11, .backColor = 1, .foreColor = 14, .caption = "Time",
//            .alignment = 2},
//           {.name = "tmrClockTick", .kind = engine::ControlKind::Timer, .interval = 1000},
//       }};
//
// Designated initialisers must follow the order of the members below. Positions of controls
// are cells relative to the form's client area. A colour of -1 takes the form's colour. The
// controls' default tab order is the order of the list; a TabIndex given explicitly wins.

#include <string>
#include <vector>

namespace engine {

enum class ControlKind : unsigned char {
    Label,
    CommandButton,
    CheckBox,
    OptionButton,
    Frame,
    TextBox,
    ComboBox,
    ListBox,
    DriveListBox,
    DirListBox,
    FileListBox,
    PictureBox,
    Timer,
};

inline constexpr int NotAnArray = -1;
inline constexpr int FormColour = -1;

struct ControlDesign {
    std::string name{};
    ControlKind kind = ControlKind::Label;
    int index = NotAnArray;  // 0.. for an element of a control array
    int top = 0;
    int left = 0;
    int height = 1;
    int width = 1;
    int backColor = FormColour;
    int foreColor = FormColour;
    std::string caption{};  // Caption, or Text of a text box or combo box
    int alignment = 0;      // labels: 0 left, 1 right, 2 centred
    int borderStyle = 0;    // labels, text boxes, picture boxes: 0 none, 1 single line
    bool autoSize = false;
    int value = 0;  // check box 0/1; option button: non-zero = selected
    bool multiLine = false;
    int scrollBars = 0;  // text boxes: 0 none, 2 vertical, 3 both
    bool sorted = false;
    std::string pattern = "*.*";  // file lists
    bool normal = true;           // file lists: which files are listed
    bool archive = true;
    bool readOnly = true;
    bool hidden = false;
    bool system = false;
    int interval = 0;  // timers, in milliseconds; 0 never fires
    bool enabled = true;
    bool visible = true;
    int tabIndex = -1;  // -1: the position in the list
    bool tabStop = true;
    int mousePointer = 0;
};

struct FormDesign {
    std::string name{};
    std::string caption{};
    int top = 0;
    int left = 0;
    int height = 3;
    int width = 10;
    int backColor = 1;
    int foreColor = 15;
    int borderStyle = 1;  // 0 none, 1 single, 2 single sizable, 3 double, 5 solid frame
    bool autoRedraw = false;
    int mousePointer = 0;  // 0 default, 3 text, 6 diagonal arrows, 11 busy
    bool enabled = true;
    bool visible = false;  // shown by the engine when it loads the form at start-up
    std::vector<ControlDesign> controls{};
};

}  // namespace engine
