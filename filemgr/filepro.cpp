#include "filemgr/filepro.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "engine/key_map.h"
#include "engine/number_text.h"
#include "filemgr/dosfile.h"
#include "shell/desktop_windows.h"
#include "shell/launch_routines.h"

namespace filemgr {

namespace {

constexpr std::string_view DefaultHelp =
    "Help text will be shown here. Just move mouse over control.";

// Filepro_Load counts on a number that is not negative starting with a blank, and cuts it from the
// minor version.
std::string number(std::int64_t n) {
    return engine::integerToSignedText(n);
}

}  // namespace

std::string DirectoryPrefix(std::string_view path) {
    std::string prefix(path);
    // Three characters are taken as a drive root such as C:\, which already ends in its backslash;
    // C:\DOS becomes C:\DOS\. The result can be joined to a file name directly and has the form
    // FileSizes asks for.
    if (prefix.size() != 3) prefix += '\\';
    return prefix;
}

// Refuses blanks, control characters and the listed separators; an empty text passes.
bool IsOneCommandWord(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
        // refused as control characters.
        auto u = static_cast<unsigned char>(ch);
        return u < 0x21 || std::string_view(";,=|<>\"").find(ch) != std::string_view::npos;
    });
}

// The names are the keys bind looks controls up by, so a rename has to be made in both places.
// Label1 to Label4 and tagword are left out of bind because their text stays as designed.
engine::FormDesign Filepro::design() {
    using enum engine::ControlKind;
    using engine::row;
    constexpr engine::Colours list{9, 15};
    constexpr engine::Colours button{1};
    constexpr engine::Colours heading{1, 14};
    constexpr engine::Colours figure{1, 12};
    return {
        .name = "Filepro",
        .caption = "File Manager",
        .top = 0,
        .left = 0,
        .height = 50,
        .width = 80,
        .backColor = 1,
        .foreColor = 0,
        .borderStyle = 3,
        // In tab order, as the window's table lists them.
        .controls = {
            row("Drive1", DriveListBox, "", 6, 0, 1, 12, list),
            row("Dir1", DirListBox, "", 7, 0, 13, 17, list),
            row("File1", FileListBox, "", 20, 0, 22, 17, list),
            row("Drive2", DriveListBox, "", 6, 46, 1, 12, list),
            row("Dir2", DirListBox, "", 7, 46, 13, 32, list),
            row("File2", FileListBox, "", 20, 46, 22, 32, list),
            row("cpybut", CommandButton, "COPY", 13, 34, 3, 12, button),
            row("delbut", CommandButton, "DELETE", 22, 34, 3, 12, button),
            row("crebut", CommandButton, "CREATE", 19, 34, 3, 12, button),
            row("List1", ListBox, "", 7, 17, 35, 17, list),
            row("leftpthtxt", TextBox, "", 42, 23, 3, 35, {1, 15}, {.borderStyle = 1}),
            row("rightpthtxt", TextBox, "", 45, 23, 3, 35, {1, 15}, {.borderStyle = 1}),
            row("quitbut", CommandButton, "QUIT", 31, 34, 3, 12, button),
            row("clearbut", CommandButton, "CLR ALL ", 10, 34, 3, 12, button),
            row("ALLbut", CommandButton, "TAG ALL ", 7, 34, 3, 12, button),
            row("Label1", Label, "Source", 43, 11, 1, 12, heading, {.alignment = 1}),
            row("Label2", Label, "Destination", 46, 11, 1, 12, heading, {.alignment = 1}),
            row("Label3", Label, "SOURCE", 4, 1, 1, 12, heading),
            row("Label4", Label, "Destination", 4, 47, 1, 12, heading),
            row("dosverlab", Label, "", 0, 66, 3, 12, heading, {.alignment = 2, .borderStyle = 1}),
            row("disk1rmlab", Label, "", 5, 0, 1, 12, figure),
            row("disk2rmlab", Label, "", 5, 46, 1, 12, figure),
            row("tagamountlab", Label, "", 6, 18, 1, 16, figure),
            row("tagword", Label, "Tagged", 4, 19, 1, 12, heading, {.alignment = 2}),
            row("renambut", CommandButton, "RENAME", 16, 34, 3, 12, button),
            row("helplab", Label, std::string(DefaultHelp), 0, 1, 3, 64, heading,
                {.alignment = 2, .borderStyle = 1}),
            row("tclab", Label, "", 5, 19, 1, 12, figure),
            row("readbut", CommandButton, "READ", 25, 34, 3, 12, button),
            row("unzipbut", CommandButton, "UNZIP  ", 28, 34, 3, 12, button),
        }};
}

Filepro::Controls Filepro::bind(engine::Form& f) {
    using namespace engine;
    return {
        .Filepro = f,
        .Drive1 = f.get<DriveListBox>("Drive1"),
        .Dir1 = f.get<DirListBox>("Dir1"),
        .File1 = f.get<FileListBox>("File1"),
        .Drive2 = f.get<DriveListBox>("Drive2"),
        .Dir2 = f.get<DirListBox>("Dir2"),
        .File2 = f.get<FileListBox>("File2"),
        .cpybut = f.get<CommandButton>("cpybut"),
        .delbut = f.get<CommandButton>("delbut"),
        .crebut = f.get<CommandButton>("crebut"),
        .List1 = f.get<ListBox>("List1"),
        .leftpthtxt = f.get<TextBox>("leftpthtxt"),
        .rightpthtxt = f.get<TextBox>("rightpthtxt"),
        .quitbut = f.get<CommandButton>("quitbut"),
        .clearbut = f.get<CommandButton>("clearbut"),
        .ALLbut = f.get<CommandButton>("ALLbut"),
        .dosverlab = f.get<Label>("dosverlab"),
        .disk1rmlab = f.get<Label>("disk1rmlab"),
        .disk2rmlab = f.get<Label>("disk2rmlab"),
        .tagamountlab = f.get<Label>("tagamountlab"),
        .renambut = f.get<CommandButton>("renambut"),
        .helplab = f.get<Label>("helplab"),
        .tclab = f.get<Label>("tclab"),
        .readbut = f.get<CommandButton>("readbut"),
        .unzipbut = f.get<CommandButton>("unzipbut"),
    };
}

void Filepro::connect(engine::Form& f) {
    f.onLoad(handler(&Filepro::Filepro_Load));
    f.onMouseMove(handler(&Filepro::Filepro_MouseMove));
    Controls& k = c();
    // The buttons far down the tab order by function key (F6 walks the windows).
    f.onKeyPreview(engine::KeyMap()
                       .press(term::Key::F3, k.readbut)
                       .press(term::Key::F5, k.cpybut)
                       .press(term::Key::F7, k.crebut)
                       .press(term::Key::F8, k.delbut)
                       .press(term::Key::F10, k.quitbut));
    k.Drive1.onChange(handler(&Filepro::Drive1_Change));
    k.Drive2.onChange(handler(&Filepro::Drive2_Change));
    k.Drive1.onPickedAgain(handler(&Filepro::Drive1_PickedAgain));
    k.Drive2.onPickedAgain(handler(&Filepro::Drive2_PickedAgain));
    k.Dir1.onChange(handler(&Filepro::Dir1_Change));
    k.Dir2.onChange(handler(&Filepro::Dir2_Change));
    k.File1.onPathChange(handler(&Filepro::File1_PathChange));
    k.File2.onPathChange(handler(&Filepro::File2_PathChange));
    k.File1.onDblClick(handler(&Filepro::File1_DblClick));
    k.List1.onDblClick(handler(&Filepro::List1_DblClick));
    k.ALLbut.onClick(handler(&Filepro::ALLbut_Click));
    k.clearbut.onClick(handler(&Filepro::clearbut_Click));
    k.quitbut.onClick(handler(&Filepro::quitbut_Click));
    k.Dir1.onMouseMove(handler(&Filepro::Dir1_MouseMove));
    k.File1.onMouseMove(handler(&Filepro::File1_MouseMove));
    k.List1.onMouseMove(handler(&Filepro::List1_MouseMove));
    k.Dir2.onMouseMove(handler(&Filepro::Dir2_MouseMove));
    k.File2.onMouseMove(handler(&Filepro::File2_MouseMove));
    k.cpybut.onClick(handler(&Filepro::cpybut_Click));
    k.delbut.onClick(handler(&Filepro::delbut_Click));
    k.crebut.onClick(handler(&Filepro::crebut_Click));
    k.renambut.onClick(handler(&Filepro::renambut_Click));
    k.unzipbut.onClick(handler(&Filepro::unzipbut_Click));
    k.readbut.onClick(handler(&Filepro::readbut_Click));
}

Filepro::Filepro(engine::Engine& e, pc::Machine& machine) : Module(e), machine_(machine) {}

void Filepro::Filepro_Load() {
    // 1. Both panes at the root of the program's drive; the lists follow.
    std::string root = ProgramPath(machine_).substr(0, 3);
    // The first three characters of the program's path are its drive root, such as C:\.
    c().Dir1.setPath(root);
    c().Dir2.setPath(root);
    // 2. The path boxes.
    c().leftpthtxt.setText(c().File1.path());
    c().rightpthtxt.setText(c().File2.path());
    // 3. The DOS version, the minor part without its blank.
    std::int16_t major = DosVersion(dos()) / 100;
    // DosVersion gives 622 for DOS 6.22: the division leaves 6, the remainder 22, and substr(1)
    // drops the blank before it. The major part keeps its blank, which separates it from the word
    // DOS in the caption.
    std::string minor = number(DosVersion(dos()) % 100).substr(1);
    c().dosverlab.setCaption("DOS" + number(major) + "." + minor);
    // 4.
    freeSpaceRefresh();
}

// Serves both panes. The directory list is the authority: the drive box is set from it afterwards,
// so a drive that failed does not stay selected.
void Filepro::driveChange(engine::DriveListBox& drive, engine::DirListBox& dir) {
    // 1. and 2. A drive that cannot be read is passed over without a word.
    try {
        dir.setPath(drive.drive());
    } catch (const engine::EngineError&) {
    }
    // 3. Back on the drive the directory list still shows; after a success nothing moves.
    dir.setPath(dir.path());
    // Only the drive letter is passed: C for C:\DOS.
    drive.setDrive(dir.path().substr(0, 1));
    // 4.
    freeSpaceRefresh();
}

void Filepro::Drive1_Change() {
    driveChange(c().Drive1, c().Dir1);
}

void Filepro::Drive2_Change() {
    driveChange(c().Drive2, c().Dir2);
}

// Files changed by another program show once the user picks the drive shown again; the
// pane stays in its directory, so the tags stay too.
void Filepro::readPaneAgain(engine::DirListBox& dir, engine::FileListBox& file) {
    try {
        dir.refresh();
        file.refresh();
    } catch (const engine::EngineError&) {
        // A drive that cannot be read now keeps the lists it showed; the next action says so.
    }
    freeSpaceRefresh();
}

void Filepro::Drive1_PickedAgain() {
    readPaneAgain(c().Dir1, c().File1);
}

void Filepro::Drive2_PickedAgain() {
    readPaneAgain(c().Dir2, c().File2);
}

void Filepro::Dir1_Change() {
    c().File1.setPath(c().Dir1.path());
}

void Filepro::Dir2_Change() {
    c().File2.setPath(c().Dir2.path());
}

void Filepro::File1_PathChange() {
    c().leftpthtxt.setText(c().File1.path());
    // Tags carry no directory. Left in place, they would stand for files of the same name in the
    // new directory, and the next copy or delete would act on those.
    clearTags();
    c().tagamountlab.setCaption("");
}

// The destination pane has no tags, so its path box is all that has to follow.
void Filepro::File2_PathChange() {
    c().rightpthtxt.setText(c().File2.path());
}

void Filepro::File1_DblClick() {
    std::string name = c().File1.fileName();
    // An empty name means no file is selected.
    if (name.empty()) return;
    // 1. A name is tagged once.
    for (int i = 0; i < c().List1.listCount(); ++i)
        if (c().List1.list(i) == name) return;
    // 2. and 3.
    c().List1.addItem(name);
    tagRecount();
}

void Filepro::List1_DblClick() {
    int selected = c().List1.listIndex();
    // A negative index means that no line is selected, so there is nothing to untag.
    if (selected < 0) return;
    c().List1.removeItem(selected);
    tagRecount();
}

void Filepro::ALLbut_Click() {
    // Starting from an empty list keeps names from being tagged twice, without the search
    // File1_DblClick makes for each name.
    clearTags();
    for (int i = 0; i < c().File1.listCount(); ++i) c().List1.addItem(c().File1.list(i));
    tagRecount();
}

void Filepro::clearbut_Click() {
    clearTags();
    c().tagamountlab.setCaption("");
}

void Filepro::quitbut_Click() {
    engine::Engine& e = engine();
    e.unload("Filepro");
    e.unloadIfRegistered(shell::windows::TextViewer);
    e.hideIfRegistered(shell::windows::Calculator);
}

// Puts the standard text back when the mouse moves over the form itself; the handlers that follow
// replace it with a hint for their own control.
void Filepro::Filepro_MouseMove() {
    c().helplab.setCaption(std::string(DefaultHelp));
}
void Filepro::Dir1_MouseMove() {
    c().helplab.setCaption("Select your SOURCE directory by DOUBLE CLICK here");
}
void Filepro::File1_MouseMove() {
    c().helplab.setCaption("Move files to the TAGGED window by DOUBLE CLICK here.");
}
void Filepro::List1_MouseMove() {
    c().helplab.setCaption("Untag files by DOUBLE CLICK here.");
}
void Filepro::Dir2_MouseMove() {
    c().helplab.setCaption("Select your destination directory by DOUBLE CLICK here.");
}
void Filepro::File2_MouseMove() {
    c().helplab.setCaption("These are the files in the destination directory.");
}

// DiskFree looks only at the first character of the path, the drive letter, and answers 0 on
// failure, which is then shown as the figure. It also resets the last-error number, so a caller
// has to test its own outcome before refreshing.
void Filepro::freeSpaceRefresh() {
    c().disk1rmlab.setCaption(number(DiskFree(dos(), c().File1.path())));
    c().disk2rmlab.setCaption(number(DiskFree(dos(), c().File2.path())));
}

// All at once: a tag at a time would redraw the list for each of thousands of tags.
void Filepro::clearTags() {
    c().List1.clear();
}

void Filepro::tagRecount() {
    // One search of the directory for all tags: a search per tag would read a directory of
    // 10,000 files 10,000 times over for TAG ALL. A tag whose file is gone counts -1, as
    // FileSize answers for it.
    // The sum is kept in 64 bits and capped as a single file's size is, so tags past 2 GB
    // read as the largest size DOS can give, not as a negative number.
    auto sizes = FileSizes(dos(), DirectoryPrefix(c().File1.path()));
    std::int64_t total = 0;
    for (int i = 0; i < c().List1.listCount(); ++i) {
        auto found = sizes.find(c().List1.list(i));
        total += found != sizes.end() ? found->second : -1;
    }
    total = std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max());
    c().tagamountlab.setCaption(number(total) + "/" + number(c().List1.listCount()));
}

// The way out after an engine error: the source pane goes to the root of the program's drive, so
// that it no longer points at the drive that failed.
void Filepro::backToProgramDrive() {
    std::string root = ProgramPath(machine_).substr(0, 3);
    try {
        c().Drive1.setDrive(root);
        c().File1.setPath(root);
    } catch (const engine::EngineError&) {
        // The program's own drive is always readable; nothing better is left to try.
    }
}

void Filepro::cpybut_Click() {
    engine::Engine& e = engine();
    std::string source = DirectoryPrefix(c().File1.path());
    std::string destination = DirectoryPrefix(c().File2.path());
    const int count = c().List1.listCount();
    // Copying a directory onto itself would cut every file it names to nothing; with no tag
    // nothing is copied, and COPY only refreshes.
    if (count > 0 && dos().sameFile(c().File1.path(), c().File2.path())) {
        e.msgBox("Source and destination are the same directory", engine::box::Ok,
                 "System Message");
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::string tag = c().List1.list(i);
        // 1. and 2. An existing file is overwritten only when the user says so.
        if (FileExists(dos(), destination + tag) == -1 &&
            e.msgBox("Overwrite File " + tag + "?", engine::box::YesNo, "System Message") ==
                engine::box::AnswerNo)
            continue;
        // 3. and 4.
        c().tclab.setCaption(number(count) + "/" + number(i + 1));
        std::string buffer(4096, ' ');
        CopyFile(dos(), source + tag, destination + tag, buffer);
        // 5. The first failure ends the copy with everything left as it is.
        if (LastCallFailed() == -1) {
            e.msgBox("Error Check Disk", engine::box::Ok, "System Message");
            return;
        }
    }
    freeSpaceRefresh();
    clearTags();
    c().tagamountlab.setCaption("");
    c().File1.refresh();
    c().File2.refresh();
    c().tclab.setCaption("");
}

void Filepro::delbut_Click() {
    std::string source = DirectoryPrefix(c().File1.path());
    const int count = c().List1.listCount();
    for (int i = 0; i < count; ++i) {
        // 1. and 2.
        c().tclab.setCaption(number(count) + "/" + number(i + 1));
        // The tag stays listed after its file is gone; removing it here would shift the later tags
        // and make the loop skip some.
        DeleteFile(dos(), source + c().List1.list(i));
        // 3.
        if (LastCallFailed() == -1) {
            engine().msgBox("Error Check Disk", engine::box::Ok, "System Message");
            // Any error DeleteFile records, a missing file included, ends the run here, and the
            // remaining files are not touched.
            return;
        }
    }
    freeSpaceRefresh();
    clearTags();
    c().tagamountlab.setCaption("");
    c().tclab.setCaption("");
    c().File1.refresh();
    c().File2.refresh();
}

void Filepro::crebut_Click() {
    // MakeDir keeps its errors in the last-error number, so what this handler catches comes from
    // the engine calls, such as the input box or a list refresh.
    try {
        // 1. Cancel answers as an empty name, which MakeDir refuses quietly.
        std::string name =
            engine().inputBox("Please enter Directory NAME", "Syetem Inquiery", "", 10, 10);
        // 2. The outcome is not looked at: the lists show what came of it.
        MakeDir(dos(), DirectoryPrefix(c().File1.path()) + name);
        // 3.
        c().Dir1.refresh();
        // Either pane may be showing the directory that has just gained an entry, so both lists
        // are read again.
        c().Dir2.refresh();
    } catch (const engine::EngineError&) {
        engine().msgBox("An error has occured. Check Drive", engine::box::Ok, "System Message");
        backToProgramDrive();
    }
}

// Renames only when exactly one file is tagged and a different name is given. The other ways
// through, an empty or unchanged answer and an engine error included, run on to the end, where the
// first tag still listed is dropped.
void Filepro::renambut_Click() {
    // 1.
    if (c().List1.listCount() == 1) {
        try {
            std::string tag = c().List1.list(0);
            std::string answer =
                engine().inputBox("Enter NEW name for " + tag, "System Inquiery", tag, 10, 10);
            std::string prefix = DirectoryPrefix(c().File1.path());
            // An empty answer or the same name leaves nothing to rename. The comparison is exact,
            // so a change of case alone still goes to RenameFile.
            if (!answer.empty() && prefix + tag != prefix + answer) {
                // The last-error number is not tested here; the refreshed lists show which name
                // the file now has.
                RenameFile(dos(), prefix + tag, prefix + answer);
                c().File1.refresh();
                c().File2.refresh();
                // The tag still holds the old name, which a later command would no longer find.
                c().List1.removeItem(0);
                c().tagamountlab.setCaption("");
                return;
            }
        } catch (const engine::EngineError&) {
            engine().msgBox("An error has occured. Check drive.", engine::box::Ok,
                            "System Message");
            // The new path can itself empty the tag list through File1_PathChange, so the removal
            // at the end has to test the count again.
            backToProgramDrive();
            // An error thrown inside a handler is not caught by the try it belongs to, so this
            // refresh needs its own.
            try {
                c().File1.refresh();
            } catch (const engine::EngineError&) {
            }
            c().tagamountlab.setCaption("");
        }
    }
    // 2.
    if (c().List1.listCount() > 0) c().List1.removeItem(0);
    c().tagamountlab.setCaption("");
}

void Filepro::unzipbut_Click() {
    // 1.
    std::string archive = c().List1.listCount() > 0 ? c().List1.list(0) : std::string();
    // The archive is looked for in the source directory, and its files are unpacked into that same
    // directory.
    std::string target = DirectoryPrefix(c().Dir1.path());
    // A blank or a separator in a host name would hand PKUNZIP other words than the two paths.
    if (!IsOneCommandWord(target + archive)) {
        engine().msgBox("PKUNZIP cannot be given a name with blanks or separators: " + archive,
                        engine::box::Ok, "System Message");
        return;
    }
    // 2. and 3.
    engine().runCommand("CLS");
    // With A.ZIP tagged in C:\GAMES the command is PKUNZIP C:\GAMES\A.ZIP C:\GAMES\, which is why
    // neither path may contain a blank.
    engine().runCommand("PKUNZIP " + target + archive + " " + target);
    // 4.
    c().Dir1.refresh();
    // Unpacking can add directories as well as files, so both source lists are read again.
    c().File1.refresh();
}

void Filepro::readbut_Click() {
    // 1. and 2.
    std::string name = c().List1.listCount() > 0 ? c().List1.list(0) : std::string();
    share_.ViewFileName = name.empty() ? std::string() : DirectoryPrefix(c().File1.path()) + name;
    // 3. A fresh viewer every time; its Load shows the file or says why not.
    engine().unload(shell::windows::TextViewer);
    engine().load(shell::windows::TextViewer);
    // 4. The tag is used up; the counter waits for the next tagging.
    if (!name.empty()) {
        c().List1.removeItem(0);
        c().tagamountlab.setCaption("");
    }
}

}  // namespace filemgr
