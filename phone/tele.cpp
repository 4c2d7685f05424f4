#include "phone/tele.h"

#include <algorithm>
#include <utility>

#include "engine/key_map.h"
#include "engine/number_text.h"
#include "phone/dialer.h"
#include "phone/tele_file.h"
#include "shell/desktop_windows.h"

namespace phone {

namespace {

constexpr int Letters = 26;
constexpr int ButtonsPerRow = 12;

// The order the list keeps its items in: by character code with the lower-case letters taken
// as upper case.
int caseBlindCompare(std::string_view a, std::string_view b) {
    auto upper = [](char ch) {
        auto u = static_cast<unsigned char>(ch);
        return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
    };
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

engine::FormDesign Tele::design() {
    using enum engine::ControlKind;
    using engine::row;
    const engine::Extras arrows{.tabIndex = 1, .mousePointer = 6};
    engine::FormDesign d{
        .name = "Tele",
        .caption = "Telephone Directory",
        .top = 3,
        .left = 38,
        .height = 33,
        .width = 39,
        .backColor = 1,
        .foreColor = 15,
        .borderStyle = 1,
        .mousePointer = 6,
        .controls = {
            row("telehlplab", Label, "", 0, 1, 1, 35, {1, 14}, {.alignment = 2, .tabIndex = 33}),
            row("tellab", Label, "    NAME           NUMBER", 2, 3, 1, 31, {1, 14}, arrows),
            row("tellist", ListBox, "", 3, 1, 15, 35, {9, 15},
                {.sorted = true, .tabIndex = 0, .mousePointer = 6}),
            row("Text1", TextBox, "", 18, 1, 3, 35, {1, 15}, {.borderStyle = 1, .tabIndex = 29}),
        }};
    for (int k = 0; k < Letters; ++k)
        d.controls.push_back(row("Command1(" + std::to_string(k) + ")", CommandButton,
                                 std::string(1, static_cast<char>(65 + k)),
                                 21 + 3 * (k / ButtonsPerRow), 3 * (k % ButtonsPerRow), 3, 3, {1},
                                 {.tabIndex = 3 + k}));
    d.controls.push_back(row("dialbut", CommandButton, "DIAL", 27, 6, 3, 6, {1}, {.tabIndex = 30}));
    d.controls.push_back(
        row("DROPBUT", CommandButton, "DROP", 27, 12, 3, 6, {1}, {.tabIndex = 31}));
    d.controls.push_back(
        row("FORCEBUT", CommandButton, "FORCE", 27, 18, 3, 7, {1}, {.tabIndex = 32}));
    d.controls.push_back(
        row("telehide", CommandButton, "CLOSE", 27, 25, 3, 11, {1}, {.tabIndex = 2}));
    return d;
}

Tele::Tele(engine::Engine& e, pc::Dos& dos, pc::SerialPorts ports)
    : Module(e), dos_(dos), ports_(std::move(ports)) {}

Tele::Controls Tele::bind(engine::Form& f) {
    using engine::Button;
    return {
        .telehlplab = f.get<engine::Label>("telehlplab"),
        .tellab = f.get<engine::Label>("tellab"),
        .tellist = f.get<engine::ListBox>("tellist"),
        .Text1 = f.get<engine::TextBox>("Text1"),
        .Command1 = f.array<Button>("Command1"),
        .dialbut = f.get<Button>("dialbut"),
        .DROPBUT = f.get<Button>("DROPBUT"),
        .FORCEBUT = f.get<Button>("FORCEBUT"),
        .telehide = f.get<Button>("telehide"),
    };
}

void Tele::connect(engine::Form& f) {
    f.onLoad(handler(&Tele::Tele_Load));
    // The keyboard's short cuts past the long tab walk: Alt and a letter presses that letter's
    // button (while this window is on top, Alt+Q searches for Q), F2 goes to the number box,
    // F5 dials and F10 closes.
    engine::KeyMap keys;
    for (int k = 0; k < 26; ++k)
        keys.press(engine::altKey(static_cast<char>('A' + k)), c().Command1[k]);
    keys.focus(term::KeyEvent{term::Key::F2}, c().Text1)
        .press(term::Key::F5, c().dialbut)
        .press(term::Key::F10, c().telehide);
    f.onKeyPreview(std::move(keys));
    c().Command1.onClick(handler(&Tele::Command1_Click));
    c().tellist.onDblClick(handler(&Tele::tellist_DblClick));
    c().telehide.onClick(handler(&Tele::telehide_Click));
    c().dialbut.onClick(handler(&Tele::dialbut_Click));
    c().FORCEBUT.onClick(handler(&Tele::FORCEBUT_Click));
    c().DROPBUT.onClick(handler(&Tele::DROPBUT_Click));
}

void Tele::Tele_Load() {
    // A missing file, or one that cannot be read, is an empty directory; every line the file
    // holds is kept, however many entries there are, up to a file too large to hold.
    TeleFile file = ReadTeleFile(dos_);
    if (file.tooLarge)
        engine().msgBox(std::string(TeleFileName) + " is " + std::to_string(file.tooLarge) +
                            " bytes; the directory reads files of up to " +
                            std::to_string(TeleFileLimit) + " bytes.",
                        engine::box::Ok, "System Message");
    DirectoryLines = {file.lines.empty() ? std::string() : std::string(file.lines[0])};
    fillList(std::move(file.lines));
    if (DirectoryLines[0].substr(0, 1) == "0") {
        c().dialbut.setVisible(false);
        c().DROPBUT.setVisible(false);
        c().FORCEBUT.setVisible(false);
    }
    DirectoryLines[0] = withoutSpaces(DirectoryLines[0]);
    c().telehlplab.setCaption(engine::integerToSignedText(c().tellist.listCount()) +
                              " Telephone Numbers Stored");
}

// The entry lines hand themselves over to the list, sorted into its own order first, so the
// list takes them whole and keeps the only copy: even a directory of millions of entries is
// held once, in one buffer. After the Load only the configuration line is read again.
void Tele::fillList(engine::ItemStore lines) {
    if (!lines.empty()) lines.erase(0);
    lines.keepIf([](std::string_view l) { return !l.empty(); });
    lines.sort([](std::string_view a, std::string_view b) { return caseBlindCompare(a, b) < 0; });
    c().tellist.addItems(std::move(lines));
}

void Tele::Command1_Click(int index) {
    const char letter = static_cast<char>(65 + index);
    const int N = c().tellist.listCount();
    do {
        // A position at or past the end reads as an empty item, which never matches.
        const std::string item = c().tellist.list(SearchPosition);
        if (!item.empty() && item[0] == letter) {
            c().Text1.setText(item);
            break;
        }
        ++SearchPosition;
    } while (SearchPosition < N);
    ++SearchPosition;
    if (SearchPosition > N) SearchPosition = 0;
}

void Tele::tellist_DblClick() {
    c().Text1.setText(c().tellist.list(c().tellist.listIndex()));
}

void Tele::telehide_Click() {
    SearchPosition = 0;
    engine::Engine& e = engine();
    e.unload("Tele");
    e.showIfRegistered(shell::windows::ControlPanel);
    for (std::string_view form : shell::windows::HiddenByTheTelephone) e.showIfRegistered(form);
}

void Tele::dialbut_Click() {
    dial(DialNumber(DirectoryLines[0], c().Text1.text()));
}

void Tele::FORCEBUT_Click() {
    dial(ForceNumber(c().Text1.text()));
}

// Closing the port is the whole hang-up; with no port open there is nothing to do.
void Tele::DROPBUT_Click() {
    ComPort.reset();
}

// Opens the port the configuration line names, unless a call left one open (DIAL again
// before DROP, or after the window was closed and opened again), which then takes the
// command; the port stays open until DROP. A port that cannot be opened or does not take the
// command is the machine's device error, shown by the engine; a line that failed is closed,
// so the next DIAL opens it afresh.
void Tele::dial(const std::string& number) {
    if (!ComPort) {
        pc::SerialStatus opened;
        ComPort = ports_.open(DialDevice(DirectoryLines[0]), opened);
        if (!ComPort) throw engine::EngineError(engine::Errc::DeviceUnavailable, opened.text);
    }
    pc::SerialStatus sent = ComPort->write(DialCommand(number));
    if (!sent) {
        ComPort.reset();
        throw engine::EngineError(engine::Errc::DeviceFault, sent.text);
    }
}

}  // namespace phone
