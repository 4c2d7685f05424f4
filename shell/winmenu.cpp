#include "shell/winmenu.h"

#include <array>
#include <memory>
#include <string_view>

namespace shell {

namespace {

using engine::ControlKind;

engine::ControlDesign listDesign(std::string name, ControlKind kind, int top, int left, int height,
                                 int width) {
    return {.name = std::move(name),
            .kind = kind,
            .top = top,
            .left = left,
            .height = height,
            .width = width,
            .backColor = 9,
            .foreColor = 15};
}

engine::ControlDesign button(std::string name, int top, int left, int height, int width,
                             std::string caption) {
    return {.name = std::move(name),
            .kind = ControlKind::CommandButton,
            .top = top,
            .left = left,
            .height = height,
            .width = width,
            .backColor = 1,
            .caption = std::move(caption)};
}

engine::ControlDesign option(std::string name, int top, int width, std::string caption,
                             bool selected) {
    return {.name = std::move(name),
            .kind = ControlKind::OptionButton,
            .top = top,
            .left = 2,
            .height = 3,
            .width = width,
            .backColor = 1,
            .foreColor = 15,
            .caption = std::move(caption),
            .value = selected ? 1 : 0,
            .tabStop = selected};
}

engine::ControlDesign check(std::string name, int top, int width, std::string caption) {
    return {.name = std::move(name),
            .kind = ControlKind::CheckBox,
            .top = top,
            .left = 19,
            .height = 3,
            .width = width,
            .backColor = 1,
            .foreColor = 12,
            .caption = std::move(caption)};
}

engine::FormDesign winmenuDesign() {
    engine::ControlDesign file1 = listDesign("File1", ControlKind::FileListBox, 1, 18, 23, 16);
    file1.pattern = "*.*";
    engine::ControlDesign combo1 = listDesign("Combo1", ControlKind::ComboBox, 0, 18, 1, 12);
    combo1.caption = "*.EXE";
    engine::ControlDesign frame1{.name = "Frame1",
                                 .kind = ControlKind::Frame,
                                 .top = 34,
                                 .left = 1,
                                 .height = 14,
                                 .width = 33,
                                 .backColor = 1,
                                 .foreColor = 15,
                                 .caption = "Disk Format Tool"};
    return {.name = "Winmenu",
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
                listDesign("Drive1", ControlKind::DriveListBox, 0, 1, 1, 12),
                listDesign("Dir1", ControlKind::DirListBox, 1, 1, 23, 16),
                file1,
                button("quitbut", 25, 20, 7, 12, "&Quit"),
                frame1,
                option("opt360", 35, 15, "360KB 5.25", false),
                option("opt12", 38, 14, "1.2MB 5.25", false),
                option("opt720", 41, 14, "720KB 3.5", false),
                option("Opt144", 44, 14, "1.44MB 3.5", true),
                button("formatbut", 42, 19, 3, 12, "FORMAT"),
                check("ChkA", 35, 13, "Drive A:"),
                check("ChkB", 38, 12, "Drive B:"),
                combo1,
                button("telswbut", 24, 3, 3, 12, "Telephone"),
                button("edtextbut", 27, 3, 3, 12, "Text ED "),
                button("fileprobut", 30, 3, 3, 12, "ZEL File"),
            }};
}

// Windows of later tools may not be part of this build yet.
void showIfPresent(engine::Engine& e, std::string_view form) {
    if (e.isRegistered(form)) e.show(form);
}
void hideIfPresent(engine::Engine& e, std::string_view form) {
    if (e.isRegistered(form)) e.hide(form);
}

struct Winmenu {
    engine::Engine& e;
    WinmenuServices services;
    engine::DriveListBox& Drive1;
    engine::DirListBox& Dir1;
    engine::FileListBox& File1;
    engine::ComboBox& Combo1;

    void Winmenu_Load() {
        Dir1.setPath(services.programPath().substr(0, 3));
        for (const char* pattern : {"*.EXE", "*.BAT", "*.COM", "*.*"}) Combo1.addItem(pattern);
        e.setScreenRows(50);
        e.setScreenSetting(5, 4);
        e.setScreenSetting(6, 7);
        e.setScreenSetting(7, 176);
        e.setScreenSetting(4, 11);
        e.setScreenSetting(0, 14);
        for (const char* form : {"Calen", "Winmess", "frmClock", "Rebooter", "Ccswitch"})
            showIfPresent(e, form);
    }

    void Drive1_Change() {
        try {
            Dir1.setPath(Drive1.drive());
        } catch (const engine::EngineError&) {
            Dir1.setPath(Dir1.path());
            Drive1.setDrive(Dir1.path().substr(0, 1));
            e.msgBox("Drive Error", engine::box::Ok, "System Message");
        }
    }

    void Dir1_Change() {
        File1.setPattern(Combo1.text());
        File1.setPath(Dir1.path());
    }

    void Combo1_Change() { File1.setPattern(Combo1.text()); }

    void Combo1_Click() {
        if (services.playTune) services.playTune(6);
        File1.setPattern(Combo1.text());
    }

    void telswbut_Click() {
        // Without the directory window nothing would come back to show the others again.
        if (!e.isRegistered("Tele")) return;
        for (const char* form : {"frmCalc", "frmClock", "Calen", "Ccswitch", "Rebooter", "Winmess"})
            hideIfPresent(e, form);
        e.show("Tele");
    }

    void bind(engine::Form& f) {
        f.onLoad([this] { Winmenu_Load(); });
        Drive1.onChange([this] { Drive1_Change(); });
        Dir1.onChange([this] { Dir1_Change(); });
        Combo1.onChange([this] { Combo1_Change(); });
        Combo1.onClick([this] { Combo1_Click(); });
        File1.onDblClick([this] {
            if (services.launchSelected) services.launchSelected();
        });
        f.get<engine::CommandButton>("formatbut").onClick([this] {
            if (services.formatDiskette) services.formatDiskette();
        });
        f.get<engine::CommandButton>("telswbut").onClick([this] { telswbut_Click(); });
        f.get<engine::CommandButton>("edtextbut").onClick([this] { showIfPresent(e, "Text50"); });
        f.get<engine::CommandButton>("fileprobut").onClick([this] { showIfPresent(e, "Filepro"); });
        f.get<engine::CommandButton>("quitbut").onClick([this] { e.endProgram(); });
    }
};

}  // namespace

void registerWinmenu(engine::Engine& e, WinmenuServices services) {
    // The live form's handlers live as long as the form; a new Load binds a new set.
    auto live = std::make_shared<std::unique_ptr<Winmenu>>();
    e.registerForm(winmenuDesign(), [&e, services, live](engine::Form& f) {
        *live = std::make_unique<Winmenu>(Winmenu{
            e, services, f.get<engine::DriveListBox>("Drive1"), f.get<engine::DirListBox>("Dir1"),
            f.get<engine::FileListBox>("File1"), f.get<engine::ComboBox>("Combo1")});
        (*live)->bind(f);
    });
}

}  // namespace shell
