#include "shell/launcher.h"

#include <cstddef>
#include <span>

namespace shell {

pc::DosError WriteBatchFile(pc::Dos& dos, const std::string& path, std::string_view text) {
    auto handle = dos.create(path, 0);
    if (!handle) return handle.error;
    auto written = dos.write(handle.value, std::as_bytes(std::span(text.data(), text.size())));
    pc::DosError closed = dos.close(handle.value);
    if (!written) return written.error;
    if (written.value < text.size()) return pc::DosError::DiskFull;
    return closed;
}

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

}  // namespace shell
