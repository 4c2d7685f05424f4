#include "shell/launcher.h"

#include <cstddef>
#include <span>

#include "shell/launch_routines.h"

namespace shell {

namespace {

void writeBatch(pc::Dos& dos, const std::string& path, std::string_view text) {
    auto handle = dos.create(path, 0);
    if (!handle) throw engine::EngineError(handle.error);
    auto written = dos.write(handle.value, std::as_bytes(std::span(text.data(), text.size())));
    pc::DosError closed = dos.close(handle.value);
    if (!written) throw engine::EngineError(written.error);
    if (written.value < text.size()) throw engine::EngineError(pc::DosError::DiskFull);
    engine::throwIfFailed(closed);
}

}  // namespace

std::string RestartBatch(std::string_view D, std::string_view F, std::string_view R) {
    std::string_view Rprime = R.substr(0, R.empty() ? 0 : R.size() - 1);
    bool otherDrive = D.substr(0, 1) != R.substr(0, 1);
    std::string text;
    auto line = [&text](std::string_view s) {
        text += s;
        text += "\r\n";
    };
    if (otherDrive) line(D.substr(0, 2));
    line("cd " + std::string(D));
    line(F);
    line("cd \\");
    line("cd " + std::string(Rprime));
    if (otherDrive) line(R.substr(0, 2));
    line("zeldesk.exe");
    return text;
}

void File1_DblClick(engine::Engine& e, pc::Machine& machine) {
    std::string programPath = ProgramPath(machine);
    std::string R = programPath.substr(0, programPath.size() >= 11 ? programPath.size() - 11 : 0);
    std::string batchPath = R + "zel.bat";
    engine::Form& winmenu = e.form("Winmenu");
    std::string D = winmenu.get<engine::DirListBox>("Dir1").path();
    std::string F = winmenu.get<engine::FileListBox>("File1").fileName();
    writeBatch(machine.dos(), batchPath, RestartBatch(D, F, R));
    StuffKeys(machine.bios(), "ZEL.BAT\r");
    e.endProgram();
}

}  // namespace shell
