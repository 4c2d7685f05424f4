#pragma once
// Forms as data. Each app module transcribes its window's tables into one FormDesign, and the
// engine builds a fresh live form from it at every Load, so an unloaded form always comes back
// with these values. A control row reads like a row of the window's table: name, kind,
// caption or text, top, left, height, width, colours (back / fore), then the kind's own
// settings by name:
//
//   const engine::FormDesign ClockDesign{
//       .name = "frmClock", .caption = "Clock", .top = 0, .left = 59, .height = 5, .width = 19,
//       .backColor = 1, .foreColor = 15, .borderStyle = 1,
//       .controls = {
//           row("lblTime", Label, "Time", 1, 3, 1, 11, {1, 14}, {.alignment = 2}),
//           row("tmrClockTick", Timer),
//       }};
//
// An element of a control array is named with its Index, as "cmdNumber(7)". Positions of
// controls are cells relative to the form's client area. A colour of -1 takes the form's
// colour. The controls' default tab order is the order of the list; a tabIndex given wins.
// registerForm checks the design (see design_check.h) and refuses a row that does not fit.

#include <string>
#include <string_view>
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

struct Colours {
    int back = FormColour;
    int fore = FormColour;
};

// The settings a row gives by name. Each kind has only some of them; a row that sets one its
// kind does not have is refused when the form is registered.
struct Extras {
    int alignment = 0;    // labels: 0 left, 1 right, 2 centred
    int borderStyle = 0;  // labels, text boxes, picture boxes: 0 none, 1 single line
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
    // A control that lies outside the client area on purpose (one that only holds the focus).
    bool outsideClient = false;
};

struct ControlDesign : Extras {
    std::string name{};
    int index = NotAnArray;  // 0.. for an element of a control array
    ControlKind kind = ControlKind::Label;
    std::string caption{};  // Caption, or Text of a text box or combo box
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    int backColor = FormColour;
    int foreColor = FormColour;
};

// One row of a form's control table. A name "x(i)" makes element i of the array x.
ControlDesign row(std::string_view name, ControlKind kind, std::string caption = {}, int top = 0,
                  int left = 0, int height = 0, int width = 0, Colours colours = {},
                  Extras extras = {});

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
