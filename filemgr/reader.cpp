#include "filemgr/reader.h"

#include <span>

#include "filemgr/dosfile.h"

namespace filemgr {

engine::FormDesign Reader::design() {
    using enum engine::ControlKind;
    using engine::row;
    return {
        .name = "Reader",
        .caption = "Text Viewer",
        .top = 0,
        .left = 0,
        .height = 50,
        .width = 80,
        .backColor = 1,
        .foreColor = 15,
        .borderStyle = 5,
        .controls = {
            row("Text1", TextBox, "", 0, 0, 45, 78, {9, 15}, {.multiLine = true, .scrollBars = 3}),
            row("exitbut", CommandButton, "Get me out of this Text Viewer", 45, 0, 3, 78, {1}),
        }};
}

Reader::Controls Reader::bind(engine::Form& f) {
    return {
        .Reader = f,
        .Text1 = f.get<engine::TextBox>("Text1"),
        .exitbut = f.get<engine::CommandButton>("exitbut"),
    };
}

void Reader::connect(engine::Form& f) {
    f.onLoad(handler(&Reader::Reader_Load));
    c().exitbut.onClick(handler(&Reader::exitbut_Click));
}

Reader::Reader(engine::Engine& e, pc::Dos& dos, ViewerShare& share, pc::LineEnds lineEnds)
    : Module(e), dos_(dos), share_(share), lineEnds_(lineEnds) {}

bool LfEndsLines(pc::Dos& dos, std::string_view path, pc::LineEnds lineEnds) {
    if (lineEnds == pc::LineEnds::Dos) return false;
    int letter = dos.currentDrive();
    if (path.size() >= 2 && path[1] == ':') {
        const char d = path[0];
        letter = (d >= 'a' && d <= 'z') ? d - 'a' : d - 'A';
    }
    const pc::Drive* drive = letter >= 0 && letter < 26 ? dos.drive(letter) : nullptr;
    return drive && drive->kind() == pc::DriveKind::HostDirectory;
}

std::optional<std::string> ReadWholeText(pc::Dos& dos, std::string_view path) {
    auto handle = dos.open(path, pc::OpenMode::Read);
    if (!handle) return std::nullopt;
    std::string text;
    std::string chunk(4096, '\0');
    bool readable = true;
    for (;;) {
        auto got = dos.read(handle.value, std::as_writable_bytes(std::span(chunk)));
        if (!got) {
            readable = false;
            break;
        }
        if (got.value == 0) break;
        text.append(chunk, 0, got.value);
        if (text.size() >= ViewerLimit) {
            readable = false;
            break;
        }
    }
    dos.close(handle.value);
    if (!readable || text.find('\x1a') != std::string::npos) return std::nullopt;
    return text;
}

void Reader::Reader_Load() {
    // 1. A file that is not there leaves the viewer loaded but hidden, without a word.
    if (FileExists(dos_, share_.ViewFileName) == 0) return;
    // 2. and 3. The whole file as text, or the message.
    auto text = ReadWholeText(dos_, share_.ViewFileName);
    if (!text) {
        engine().msgBox("Cannot load this SIZE/TYPE of file", engine::box::Ok, "System Message");
        c().Reader.hide();
        return;
    }
    if (LfEndsLines(dos_, share_.ViewFileName, lineEnds_))
        c().Text1.setLineEnds(engine::LineBreaks::CrLfOrLf, "\r\n");
    c().Text1.setText(*text);
    c().Reader.show();
}

void Reader::exitbut_Click() {
    engine().unload("Reader");
}

}  // namespace filemgr
