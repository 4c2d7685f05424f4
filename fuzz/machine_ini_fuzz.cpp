// Takes the input as machine.ini text. Any crash or sanitizer report is a fault; so is a
// refusal whose message does not name the file and a line of it, or an accepted file that
// leaves a drive letter with a floppy beyond B.
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/config.h"

// The parser needs no delivered files.
std::span<const pc::SeedFile> pc::seedFiles() {
    return {};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pc::MachineConfig config = pc::MachineConfig::defaults("/zel", "/home/u");
    try {
        auto lines = pc::parseMachineIni(text, "fuzz.ini", config, "/home/u");
        for (std::size_t d = 2; d < config.drives.size(); ++d) {
            if (std::holds_alternative<pc::FloppyDriveConfig>(config.drives[d])) __builtin_trap();
        }
        for (std::size_t line : lines) {
            if (line > size + 1) __builtin_trap();
        }
    } catch (const pc::ConfigError& e) {
        std::string_view message = e.what();
        if (message.rfind("fuzz.ini:", 0) != 0) __builtin_trap();
        if (message.size() < 10 || message[9] < '1' || message[9] > '9') __builtin_trap();
    }
    return 0;
}
