#include "shell/winmenu.h"

#include <array>
#include <memory>
#include <string_view>

#include "format/floppy_format.h"
#include "shell/desktop_windows.h"
#include "shell/launch_routines.h"
#include "shell/launcher.h"

namespace shell {

// Row names are the keys that bind() looks up, so a name changed here must change there too.
// Opt144 starts selected, so chosenCapacity() gives 1440 on an untouched form.
engine::FormDesign Winmenu::design() {
    using enum engine::ControlKind;
    using engine::row;
    return {
        .name = "Winmenu",
        .caption = "ZEL Desktop V1.10",
        .top = 0,
        .left = 0,
        .height = 50,
        .width = 37,
        .backColor = 1,
        .foreColor = 15,
        .borderStyle = 1,
        .visible = true,
        // In tab order, as the window's table lists them.
        .controls = {
            row("Drive1", DriveListBox, "", 0, 1, 1, 12, {9, 15}),
            row("Dir1", DirListBox, "", 1, 1, 23, 16, {9, 15}),
            row("File1", FileListBox, "", 1, 18, 23, 16, {9, 15}),
            row("quitbut", CommandButton, "&Quit", 25, 20, 7, 12, {1}),
            row("Frame1", Frame, "Disk Format Tool", 34, 1, 14, 33, {1, 15}),
            row("opt360", OptionButton, "360KB 5.25", 35, 2, 3, 15, {1, 15}, {.tabStop = false}),
            row("opt12", OptionButton, "1.2MB 5.25", 38, 2, 3, 14, {1, 15}, {.tabStop = false}),
            row("opt720", OptionButton, "720KB 3.5", 41, 2, 3, 14, {1, 15}, {.tabStop = false}),
            row("Opt144", OptionButton, "1.44MB 3.5", 44, 2, 3, 14, {1, 15}, {.value = 1}),
            row("formatbut", CommandButton, "FORMAT", 42, 19, 3, 12, {1}),
            row("ChkA", CheckBox, "Drive A:", 35, 19, 3, 13, {1, 12}),
            row("ChkB", CheckBox, "Drive B:", 38, 19, 3, 12, {1, 12}),
            row("Combo1", ComboBox, "*.EXE", 0, 18, 1, 12, {9, 15}),
            row("telswbut", CommandButton, "Telephone", 24, 3, 3, 12, {1}),
            row("edtextbut", CommandButton, "Text ED ", 27, 3, 3, 12, {1}),
            row("fileprobut", CommandButton, "ZEL File", 30, 3, 3, 12, {1}),
        }};
}

Winmenu::Controls Winmenu::bind(engine::Form& f) {
    using namespace engine;
    return {
        .Drive1 = f.get<DriveListBox>("Drive1"),
        .Dir1 = f.get<DirListBox>("Dir1"),
        .File1 = f.get<FileListBox>("File1"),
        .quitbut = f.get<CommandButton>("quitbut"),
        .opt360 = f.get<OptionButton>("opt360"),
        .opt12 = f.get<OptionButton>("opt12"),
        .opt720 = f.get<OptionButton>("opt720"),
        .Opt144 = f.get<OptionButton>("Opt144"),
        .formatbut = f.get<CommandButton>("formatbut"),
        .ChkA = f.get<CheckBox>("ChkA"),
        .ChkB = f.get<CheckBox>("ChkB"),
        .Combo1 = f.get<ComboBox>("Combo1"),
        .telswbut = f.get<CommandButton>("telswbut"),
        .edtextbut = f.get<CommandButton>("edtextbut"),
        .fileprobut = f.get<CommandButton>("fileprobut"),
    };
}

void Winmenu::connect(engine::Form& f) {
    f.onLoad(handler(&Winmenu::Winmenu_Load));
    c().Drive1.onChange(handler(&Winmenu::Drive1_Change));
    c().Dir1.onChange(handler(&Winmenu::Dir1_Change));
    c().Combo1.onChange(handler(&Winmenu::Combo1_Change));
    c().Combo1.onClick(handler(&Winmenu::Combo1_Click));
    c().File1.onDblClick(handler(&Winmenu::File1_DblClick));
    c().formatbut.onClick(handler(&Winmenu::formatbut_Click));
    c().telswbut.onClick(handler(&Winmenu::telswbut_Click));
    c().edtextbut.onClick(handler(&Winmenu::edtextbut_Click));
    c().fileprobut.onClick(handler(&Winmenu::fileprobut_Click));
    c().quitbut.onClick(handler(&Winmenu::quitbut_Click));
}

// The machine is kept by reference and must outlive the form, as must a DisketteBios passed in; a
// null diskettes pointer selects the machine's own.
Winmenu::Winmenu(engine::Engine& e, WinmenuServices services)
    : Module(e),
      machine_(services.machine),
      playTune_(std::move(services.playTune)),
      diskettes_(services.diskettes ? *services.diskettes : services.machine.diskettes()) {}

void Winmenu::Winmenu_Load() {
    using namespace engine::setting;
    engine::Engine& e = engine();
    c().Dir1.setPath(ProgramPath(machine_).substr(0, 3));
    for (const char* pattern : {"*.EXE", "*.BAT", "*.COM", "*.*"}) c().Combo1.addItem(pattern);
    e.setScreenRows(50);
    e.setScreenSetting(DesktopBack, 4);
    e.setScreenSetting(DesktopFore, 7);
    e.setScreenSetting(DesktopFill, 176);
    e.setScreenSetting(ButtonTextColour, 11);
    e.setScreenSetting(AccessKeyColour, 14);
    for (std::string_view form : windows::ShownWithTheControlPanel) e.showIfRegistered(form);
}

void Winmenu::Drive1_Change() {
    engine::followDrive(engine(), c().Drive1, c().Dir1);
}

void Winmenu::Dir1_Change() {
    c().File1.setPattern(c().Combo1.text());
    c().File1.setPath(c().Dir1.path());
}

void Winmenu::Combo1_Change() {
    c().File1.setPattern(c().Combo1.text());
}

void Winmenu::Combo1_Click() {
    // An empty std::function throws when called, so the tune is skipped if no player was supplied.
    if (playTune_) playTune_(6);
    c().File1.setPattern(c().Combo1.text());
}

// A batch file that cannot be written is an untrapped error, raised before the keyboard
// buffer is touched, so the desktop stays.
void Winmenu::File1_DblClick() {
    std::string programPath = ProgramPath(machine_);
    // Cuts the last 11 characters, the length of a seven-letter name plus .EXE, and keeps the
    // trailing backslash that the file name below is joined to: C:\TOOLS\ABCDEFG.EXE gives
    // C:\TOOLS\. A path shorter than 11 gives an empty R instead of letting the subtraction wrap
    // round.
    std::string R = programPath.substr(0, programPath.size() >= 11 ? programPath.size() - 11 : 0);
    std::string batch = RestartBatch(c().Dir1.path(), c().File1.fileName(), R);
    engine::throwIfFailed(WriteBatchFile(machine_.dos(), R + "zel.bat", batch));
    // These eight keys fit the BIOS buffer, which holds 15; the closing carriage return makes the
    // command run once the program has ended and DOS reads them.
    StuffKeys(machine_.bios(), "ZEL.BAT\r");
    engine().endProgram();
}

// ChkB is tested last and so wins: both boxes ticked give 1, and neither gives 0, the same as ChkA
// alone.
std::int16_t Winmenu::chosenDrive() {
    std::int16_t drive = 0;
    if (c().ChkA.value() == 1) drive = 0;
    if (c().ChkB.value() == 1) drive = 1;
    return drive;
}

// The last option found set wins; with none set the result is 0, which formatbut_Click passes on
// unchanged.
std::int16_t Winmenu::chosenCapacity() {
    std::int16_t capacity = 0;
    if (c().opt360.value()) capacity = 360;
    if (c().opt12.value()) capacity = 1200;
    if (c().opt720.value()) capacity = 720;
    if (c().Opt144.value()) capacity = 1440;
    return capacity;
}

void Winmenu::formatbut_Click() {
    engine::Engine& e = engine();
    std::unique_ptr<std::array<std::uint16_t, format::FormatBufferWords>> buffer;
    if (e.msgBox("Are you sure you want to Format this disk", engine::box::OkCancel,
                 "System Message") != engine::box::AnswerCancel) {
        e.show(windows::WaitNotice);
        buffer = std::make_unique<std::array<std::uint16_t, format::FormatBufferWords>>();
        const std::int16_t drive = chosenDrive();
        const std::int16_t capacity = chosenCapacity();
        if (format::FormatFloppy(diskettes_, drive, capacity, *buffer) != 0)
            e.msgBox("Format Failed", engine::box::Ok, "System Error Message");
    }
    e.hide(windows::WaitNotice);
    // The result is on the screen before the tune takes its ticks.
    e.redraw();
    if (playTune_) playTune_(10);
}

void Winmenu::telswbut_Click() {
    engine::Engine& e = engine();
    // Without the directory window nothing would come back to show the others again.
    if (!e.isRegistered(windows::Telephone)) return;
    for (std::string_view form : windows::HiddenByTheTelephone) e.hideIfRegistered(form);
    e.show(windows::Telephone);
}

void Winmenu::edtextbut_Click() {
    engine().showIfRegistered(windows::TextEditor);
}

void Winmenu::fileprobut_Click() {
    engine().showIfRegistered(windows::FileManager);
}

void Winmenu::quitbut_Click() {
    engine().endProgram();
}

}  // namespace shell
