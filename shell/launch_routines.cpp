#include "shell/launch_routines.h"

#include <vector>

std::string ProgramPath(pc::Machine& machine) {
    if (machine.dos().version().major < 3) return {};
    std::string path = machine.desktopDirectory();
    if (path.size() != 3) path += '\\';
    path += "ZELDESK.EXE";
    return path.substr(0, 79);  // the 80-byte buffer with its terminating zero
}

void StuffKeys(pc::BiosDataArea& bios, std::string_view keys) {
    if (keys.empty()) return;
    constexpr std::size_t Capacity = (pc::KeyboardBufferEnd - pc::KeyboardBufferStart) / 2 - 1;
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < keys.size() && words.size() < Capacity; ++i) {
        auto c = static_cast<unsigned char>(keys[i]);
        if (c != 0) {
            words.push_back(c);
        } else if (i + 1 < keys.size()) {
            words.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(keys[++i]) << 8));
        }
    }
    std::uint16_t at = pc::KeyboardBufferStart;
    for (std::uint16_t w : words) {
        bios.writeWord(at, w);
        at = static_cast<std::uint16_t>(at + 2);
    }
    bios.writeWord(pc::KeyboardHead, pc::KeyboardBufferStart);
    bios.writeWord(pc::KeyboardTail, at);
}
