// Rows of a design table, and the check that a form's design fits its control kinds.

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/design_check.h"
#include "engine/errors.h"

namespace engine {

// Builds one control from a table row and splits an element name into array name and index:
// "cmdNumber(7)" becomes the name "cmdNumber" with index 7. The text between the brackets has to
// be a whole decimal number from 0 up, so "x()", "x(2a)" and "x(-1)" keep their full text as the
// name and NotAnArray as the index.
ControlDesign row(std::string_view name, ControlKind kind, std::string caption, int top, int left,
                  int height, int width, Colours colours, Extras extras) {
    // The kind's own settings form the base part of ControlDesign and are moved in first; the
    // columns of the row are then filled in one by one.
    ControlDesign d{std::move(extras)};
    d.index = NotAnArray;
    if (auto open = name.find('('); open != std::string_view::npos && name.ends_with(')')) {
        // For "cmdNumber(7)" the bracket is at 9 and the size is 12, which leaves 12 - 9 - 2 = 1
        // digit. The name ends with a bracket after the open one, so the subtraction cannot go
        // below zero.
        std::string_view digits = name.substr(open + 1, name.size() - open - 2);
        int index = -1;
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // A malformed index keeps the whole text as the name, so the check names it.
        if (err == std::errc{} && end == digits.data() + digits.size() && index >= 0) {
            d.index = index;
            name = name.substr(0, open);
        }
    }
    d.name = std::string(name);
    d.kind = kind;
    d.caption = std::move(caption);
    d.top = top;
    d.left = left;
    d.height = height;
    d.width = width;
    d.backColor = colours.back;
    d.foreColor = colours.fore;
    return d;
}

namespace {

// One bit for each setting, or group of settings, that a kind may or may not have. A new setting
// needs a bit here, a place in the kinds' masks in info and a line in foreignSetting, or it goes
// unchecked.
enum Property : unsigned {
    Caption = 1u << 0,
    Alignment = 1u << 1,
    BorderStyle = 1u << 2,
    AutoSize = 1u << 3,
    Value = 1u << 4,
    MultiLine = 1u << 5,
    ScrollBars = 1u << 6,
    Sorted = 1u << 7,
    Pattern = 1u << 8,
    FileFlags = 1u << 9,
    Interval = 1u << 10,
    ForeColor = 1u << 11,
    Visual = 1u << 12,  // geometry, BackColor, Visible, TabIndex, TabStop, MousePointer
};

struct KindInfo {
    const char* name;
    unsigned properties;
};

// Gives the name used in messages and the mask of settings the kind accepts. A Timer has neither
// Visual nor ForeColor, so a place or a colour on a timer row is refused.
KindInfo info(ControlKind kind) {
    constexpr unsigned Plain = Visual | ForeColor;
    switch (kind) {
        case ControlKind::Label:
            return {"Label", Plain | Caption | Alignment | BorderStyle | AutoSize};
        case ControlKind::CommandButton:
            // Buttons draw their text in the engine's button colour, never their own.
            return {"CommandButton", Visual | Caption};
        case ControlKind::CheckBox:
            return {"CheckBox", Plain | Caption | Value};
        case ControlKind::OptionButton:
            return {"OptionButton", Plain | Caption | Value};
        case ControlKind::Frame:
            return {"Frame", Plain | Caption};
        case ControlKind::TextBox:
            return {"TextBox", Plain | Caption | MultiLine | ScrollBars | BorderStyle};
        case ControlKind::ComboBox:
            return {"ComboBox", Plain | Caption | Sorted};
        case ControlKind::ListBox:
            return {"ListBox", Plain | Sorted};
        case ControlKind::DriveListBox:
            return {"DriveListBox", Plain};
        case ControlKind::DirListBox:
            return {"DirListBox", Plain};
        case ControlKind::FileListBox:
            return {"FileListBox", Plain | Pattern | FileFlags};
        case ControlKind::PictureBox:
            return {"PictureBox", Plain | BorderStyle};
        case ControlKind::Timer:
            return {"Timer", Interval};
    }
    // Reached only by a value that is not one of the enumerators; with no bits set, every checked
    // setting counts as foreign.
    return {"control", 0};
}

std::string controlName(const ControlDesign& d) {
    return d.index == NotAnArray ? d.name : d.name + "(" + std::to_string(d.index) + ")";
}

// Being noreturn, it lets the checks read as plain conditions: code after a call can rely on the
// refused case being gone.
[[noreturn]] void refuse(const FormDesign& f, const std::string& what) {
    throw EngineError(Errc::BadDesign, "Form " + f.name + ": " + what);
}

// The first setting the row gives that its kind does not have, if any.
const char* foreignSetting(const ControlDesign& d) {
    const unsigned has = info(d.kind).properties;
    // The defaults stand for "not given". A row that spells out a default, such as pattern "*.*"
    // on a label, therefore cannot be told from one that leaves it out and passes.
    const ControlDesign plain;
    struct Check {
        unsigned property;
        bool given;
        const char* name;
    };
    // The order decides which setting is named when several are foreign. A command button with
    // fore colour 14 has Visual and Caption only, so it is reported for "foreColor". The enabled
    // flag has no line here, so a row of any kind may set it.
    const Check checks[] = {
        {Caption, d.caption != plain.caption, "caption"},
        {Alignment, d.alignment != plain.alignment, "alignment"},
        {BorderStyle, d.borderStyle != plain.borderStyle, "borderStyle"},
        {AutoSize, d.autoSize != plain.autoSize, "autoSize"},
        {Value, d.value != plain.value, "value"},
        {MultiLine, d.multiLine != plain.multiLine, "multiLine"},
        {ScrollBars, d.scrollBars != plain.scrollBars, "scrollBars"},
        {Sorted, d.sorted != plain.sorted, "sorted"},
        {Pattern, d.pattern != plain.pattern, "pattern"},
        {FileFlags,
         d.normal != plain.normal || d.archive != plain.archive || d.readOnly != plain.readOnly ||
             d.hidden != plain.hidden || d.system != plain.system,
         "file flags"},
        {ForeColor, d.foreColor != plain.foreColor, "foreColor"},
        {Visual,
         d.top != 0 || d.left != 0 || d.height != 0 || d.width != 0 ||
             d.backColor != plain.backColor || !d.visible || d.tabIndex != plain.tabIndex ||
             !d.tabStop || d.mousePointer != 0 || d.outsideClient,
         "place or look"},
    };
    for (const Check& c : checks)
        if (c.given && !(has & c.property)) return c.name;
    // Timers only: an interval; and an invisible control has no place to be checked.
    if (d.interval != plain.interval && !(has & Interval)) return "interval";
    return nullptr;
}

// Runs after foreignSetting, which has already refused a timer that was given a place, so timers
// can be skipped here.
void checkPlace(const FormDesign& f, const ControlDesign& d) {
    if (d.kind == ControlKind::Timer || d.outsideClient) return;
    // A bordered form loses its border, a borderless one keeps a margin of the same size.
    const int rows = f.height - 2, cols = f.width - 2;
    if (d.height < 1 || d.width < 1)
        refuse(f,
               "control " + controlName(d) + " has no size (height and width must be 1 or more)");
    // The far edges may touch the limit but not pass it. A form of height 5 and width 19 has 3
    // rows and 17 columns; a control at top 1, left 3, height 1, width 11 ends at 2 and 14 and
    // fits, while top 3 would end at 4 and be refused.
    if (d.top < 0 || d.left < 0 || d.top + d.height > rows || d.left + d.width > cols)
        refuse(f, "control " + controlName(d) + " lies outside the client area of " +
                      std::to_string(rows) + " rows by " + std::to_string(cols) + " columns");
}

void checkColours(const FormDesign& f, const ControlDesign& d) {
    // FormColour is -1, the value just below the palette, so the accepted range is -1 to 15 in one
    // comparison.
    for (int colour : {d.backColor, d.foreColor})
        if (colour < FormColour || colour > 15)
            refuse(f, "control " + controlName(d) + " has a colour outside 0-15");
}

}  // namespace

// Stops at the first fault by throwing. What one row can show is checked in list order; gaps in
// arrays are looked for after the loop, because elements may be listed in any order.
void checkDesign(const FormDesign& f) {
    // Thrown directly, since refuse would build its message around the missing name.
    if (f.name.empty()) throw EngineError(Errc::BadDesign, "A form design has no name");
    struct Array {
        ControlKind kind;
        std::vector<int> indexes;
    };
    std::map<std::string, Array> arrays;
    std::map<std::string, ControlKind> singles;
    for (const ControlDesign& d : f.controls) {
        if (d.name.empty()) refuse(f, "a control has no name");
        // row never yields such an index, as it leaves a negative number in the name; this catches
        // a ControlDesign filled in by hand.
        if (d.index < NotAnArray) refuse(f, "control " + d.name + " has a negative index");
        if (const char* setting = foreignSetting(d))
            refuse(f,
                   "control " + controlName(d) + ": a " + info(d.kind).name + " has no " + setting);
        checkPlace(f, d);
        checkColours(f, d);
        bool inArray = arrays.contains(d.name);
        if (d.index == NotAnArray) {
            if (singles.contains(d.name) || inArray)
                refuse(f, "control " + d.name + " is named twice");
            singles.emplace(d.name, d.kind);
            continue;
        }
        if (singles.contains(d.name))
            refuse(f, "control " + d.name + " is both a single control and an array");
        // The first element listed sets the kind of the array; for later ones try_emplace leaves
        // the entry alone and returns it, so the next test compares against that first kind.
        Array& a = arrays.try_emplace(d.name, Array{d.kind, {}}).first->second;
        if (a.kind != d.kind)
            refuse(f, "control array " + d.name + " mixes kinds (" + info(a.kind).name + " and " +
                          info(d.kind).name + ")");
        // Duplicates have to be refused before the gap check, which relies on each index occurring
        // once.
        if (std::find(a.indexes.begin(), a.indexes.end(), d.index) != a.indexes.end())
            refuse(f, "control " + controlName(d) + " is named twice");
        a.indexes.push_back(d.index);
    }
    for (auto& [name, a] : arrays) {
        std::sort(a.indexes.begin(), a.indexes.end());
        // Sorted and without duplicates, the indexes must equal their positions. With 0, 1 and 3
        // the test fails at position 2 and reports that element 2 is absent; an array that begins
        // at 1 is reported for element 0.
        for (std::size_t i = 0; i < a.indexes.size(); ++i)
            if (a.indexes[i] != static_cast<int>(i))
                refuse(f, "control array " + name + " has no element " + std::to_string(i));
    }
}

}  // namespace engine
