#include "editor/text50.h"

#include "editor/text_file.h"
#include "engine/key_map.h"
#include "filemgr/dosfile.h"
#include "filemgr/reader.h"
#include "shell/desktop_windows.h"

namespace editor {

namespace {

constexpr const char* Untitled = "untitled.txt";
constexpr int BusyPointer = 11;
constexpr int DefaultPointer = 0;

}  // namespace

engine::FormDesign Text50::design() {
    using enum engine::ControlKind;
    using engine::row;
    // Only the text is a tab stop, so Tab never takes the focus out of the document.
    const engine::Extras off{.tabStop = false};
    return {.name = "Text50",
            .caption = "Text Editor 1.0",
            .top = 0,
            .left = 0,
            .height = 50,
            .width = 80,
            .backColor = 1,
            .foreColor = 0,
            .borderStyle = 3,
            .controls = {
                row("Text1", TextBox, "", 0, 0, 33, 78, {7, 0},
                    {.borderStyle = 1, .multiLine = true, .scrollBars = 3, .mousePointer = 3}),
                row("Label1", Label, "Control Panel", 33, 30, 1, 15, {1, 15}, {.alignment = 2}),
                row("Drive1", DriveListBox, "", 34, 1, 1, 12, {9, 0}, off),
                row("filname", TextBox, Untitled, 34, 41, 3, 14, {1, 14},
                    {.borderStyle = 1, .tabStop = false}),
                row("Dir1", DirListBox, "", 35, 1, 12, 16, {9, 0}, off),
                row("File1", FileListBox, "", 35, 17, 12, 16, {9, 0},
                    {.pattern = "*.*",
                     .normal = true,
                     .archive = true,
                     .readOnly = true,
                     .tabStop = false}),
                row("quitbut", CommandButton, "QUIT", 35, 63, 5, 14, {1}, off),
                row("newbut", CommandButton, "NEW ", 37, 37, 3, 11, {1}, off),
                row("copybut", CommandButton, "COPY", 37, 49, 3, 11, {1}, off),
                row("openbut", CommandButton, "OPEN", 40, 37, 3, 11, {1}, off),
                row("cutbut", CommandButton, "CUT ", 40, 49, 3, 11, {1}, off),
                row("Command1", CommandButton, "PRINT", 41, 63, 5, 14, {1}, off),
                row("savebut", CommandButton, "SAVE", 43, 37, 3, 11, {1}, off),
                row("pastbut", CommandButton, "PASTE", 43, 49, 3, 11, {1}, off),
            }};
}

Text50::Controls Text50::bind(engine::Form& f) {
    using namespace engine;
    return {
        .Text1 = f.get<TextBox>("Text1"),
        .Drive1 = f.get<DriveListBox>("Drive1"),
        .filname = f.get<TextBox>("filname"),
        .Dir1 = f.get<DirListBox>("Dir1"),
        .File1 = f.get<FileListBox>("File1"),
        .quitbut = f.get<CommandButton>("quitbut"),
        .newbut = f.get<CommandButton>("newbut"),
        .copybut = f.get<CommandButton>("copybut"),
        .openbut = f.get<CommandButton>("openbut"),
        .cutbut = f.get<CommandButton>("cutbut"),
        .Command1 = f.get<CommandButton>("Command1"),
        .savebut = f.get<CommandButton>("savebut"),
        .pastbut = f.get<CommandButton>("pastbut"),
    };
}

void Text50::connect(engine::Form& f) {
    // The buttons and the file panel by keyboard, the text being the only tab stop; while the
    // editor is on top, its Alt+Q is its own QUIT.
    using engine::altKey;
    using term::Key;
    f.onKeyPreview(engine::KeyMap()
                       .press(altKey('N'), c().newbut)
                       .press(altKey('O'), c().openbut)
                       .press(altKey('S'), c().savebut)
                       .press(altKey('P'), c().Command1)
                       .press(altKey('Q'), c().quitbut)
                       .press(Key::F2, c().savebut)
                       .press(Key::F3, c().openbut)
                       .press(Key::F10, c().quitbut)
                       .focus(altKey('F'), c().filname)
                       .focus(altKey('V'), c().Drive1)
                       .focus(altKey('D'), c().Dir1)
                       .focus(altKey('L'), c().File1));
    c().Drive1.onChange(handler(&Text50::Drive1_Change));
    c().Dir1.onChange(handler(&Text50::Dir1_Change));
    c().File1.onDblClick(handler(&Text50::File1_DblClick));
    c().newbut.onClick(handler(&Text50::newbut_Click));
    c().openbut.onClick(handler(&Text50::openbut_Click));
    c().savebut.onClick(handler(&Text50::savebut_Click));
    c().copybut.onClick(handler(&Text50::copybut_Click));
    c().cutbut.onClick(handler(&Text50::cutbut_Click));
    c().pastbut.onClick(handler(&Text50::pastbut_Click));
    c().Command1.onClick(handler(&Text50::Command1_Click));
    c().quitbut.onClick(handler(&Text50::quitbut_Click));
}

Text50::Text50(engine::Engine& e, pc::Dos& dos, pc::LineEnds lineEnds)
    : Module(e), dos_(dos), lineEnds_(lineEnds) {}

// A new or failed document ends its lines with CR LF, as DOS does; an opened one as its file.
void Text50::useLineEnds(bool lfEnds, std::string_view lineEnd) {
    lfEnds_ = lfEnds;
    lineEnd_ = lineEnd;
    c().Text1.setLineEnds(lfEnds ? engine::LineBreaks::CrLfOrLf : engine::LineBreaks::CrLf,
                          lineEnd);
}

std::string Text50::documentPath() {
    return DocumentPath(c().File1.path(), c().filname.text());
}

void Text50::beep() {
    engine().frontEnd().bell();
}

void Text50::Drive1_Change() {
    engine::followDrive(engine(), c().Drive1, c().Dir1);
}

void Text50::Dir1_Change() {
    c().File1.setPath(c().Dir1.path());
}

void Text50::File1_DblClick() {
    c().filname.setText(c().File1.fileName());
}

void Text50::newbut_Click() {
    if (engine().msgBox("Are You Sure?", engine::box::YesNo, "Message") == engine::box::AnswerNo)
        return;
    c().Text1.setText("");
    c().filname.setText(Untitled);
    opened_.reset();
    useLineEnds(false, "\r\n");
}

void Text50::openbut_Click() {
    c().Text1.setText("");
    opened_.reset();
    useLineEnds(false, "\r\n");
    const std::string path = documentPath();
    if (FileExists(dos_, path) == 0) {
        engine().msgBox("File Not Found", engine::box::Ok, "Error Message");
        beep();
        return;
    }
    std::optional<std::string> text = LoadTextFile(dos_, path);
    if (!text) {
        engine().msgBox("Cannot Load file.", engine::box::Ok, "Error Message");
        beep();
        return;
    }
    const bool lfEnds = filemgr::LfEndsLines(dos_, path, lineEnds_);
    useLineEnds(lfEnds, LineEndOf(*text, lfEnds));
    c().Text1.setText(*text);
    opened_ = std::move(*text);
    beep();
}

void Text50::savebut_Click() {
    engine::Engine& e = engine();
    if (e.msgBox("Are You Sure?", engine::box::YesNo, "System Message") != engine::box::AnswerNo) {
        const std::string path = documentPath();
        const bool declined = FileExists(dos_, path) != 0 &&
                              e.msgBox("Overwrite File?", engine::box::YesNo, "System Message") ==
                                  engine::box::AnswerNo;
        if (!declined) {
            engine::Form& form = e.form("Text50");
            form.setMousePointer(BusyPointer);
            const std::string text = c().Text1.text();
            const std::string_view trailer =
                opened_ == text ? std::string_view() : SaveTrailer(text, lineEnd_, lfEnds_);
            const pc::DosError failure = SaveTextFile(dos_, path, text, trailer);
            form.setMousePointer(DefaultPointer);
            if (failure != pc::DosError::None)
                e.msgBox("The file was not saved (" + pc::describe(failure) +
                             "). The file on disk is unchanged and the text is still here.",
                         engine::box::Ok, "Error Message");
        }
    }
    beep();
    c().File1.refresh();
}

void Text50::copybut_Click() {
    engine().setClipboardText(c().Text1.selText());
}

void Text50::cutbut_Click() {
    engine().setClipboardText(c().Text1.selText());
    c().Text1.setSelText("");
}

void Text50::pastbut_Click() {
    c().Text1.setSelText(engine().clipboardText());
}

void Text50::Command1_Click() {
    engine::Engine& e = engine();
    if (e.msgBox("Make Sure Printer is Ready", engine::box::OkCancel, "System Message") ==
        engine::box::AnswerCancel)
        return;
    try {
        e.printLine(c().Text1.text());
    } catch (const engine::EngineError&) {
        e.msgBox("Print operation failed, check printer.", engine::box::Ok, "System Message");
    }
}

void Text50::quitbut_Click() {
    engine::Engine& e = engine();
    e.unload("Text50");
    opened_.reset();
    lfEnds_ = false;
    lineEnd_ = "\r\n";
    e.hideIfRegistered(shell::windows::Calculator);
}

}  // namespace editor
