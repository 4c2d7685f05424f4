#pragma once
// A machine with A: a 1.44 MB diskette image made by mkfs.fat, C: a host directory (with the
// desktop directory C:\ZEL and C:\BIN on the PATH), and an interpreter whose console output
// is collected in out and whose keyboard is the string keys. Files are written and read
// through DOS, and the image is judged by mtools and fsck.fat.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "command/command_interpreter.h"
#include "command/command_interpreter_process.h"
#include "command/command_text.h"
#include "diskette/image_tools.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace interp_test {

namespace fs = std::filesystem;

// Outside tools (mtools, fsck.fat) run as the diskette tests run them.
using Ran = diskette_test::CommandResult;
inline Ran sh(const std::string& command) {
    return diskette_test::run(command);
}
inline std::string q(const fs::path& p) {
    return diskette_test::quoted(p);
}

struct BatchMachine {
    pc::TempDirectory c, user;
    pc::ScriptedClock clock;
    fs::path image;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<pc::command::CommandInterpreter> ci;
    std::string out, keys;
    std::size_t keyPos = 0;

    // `configure` changes the machine's table before it starts (its printer, its ports).
    explicit BatchMachine(std::string imageKilobytes = "1440", bool writeProtect = false,
                          const std::function<void(pc::MachineConfig&)>& configure = {}) {
        fs::create_directories(c / "ZEL");
        fs::create_directories(c / "BIN");
        image = user / "a.img";
        sh("mkfs.fat -C " + q(image) + " " + imageKilobytes + " >/dev/null");
        if (writeProtect) fs::permissions(image, fs::perms::owner_read);
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{
            imageKilobytes == "360" ? pc::DisketteDriveType::K360 : pc::DisketteDriveType::M1_44,
            image};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.dosPath = "C:\\BIN";
        if (configure) configure(config);
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        pc::command::InterpreterSettings s = pc::command::interpreterSettings(*machine);
        s.dosboxProgram = "no-such-dosbox-program";
        s.output = [this](std::string_view t) { out += t; };
        s.readKey = [this]() -> std::optional<char> {
            if (keyPos >= keys.size()) return std::nullopt;
            return keys[keyPos++];
        };
        ci = std::make_unique<pc::command::CommandInterpreter>(machine->dos(), s);
    }

    pc::Dos& dos() { return machine->dos(); }

    void put(const std::string& dosPath, std::string_view content) {
        auto h = dos().create(dosPath, 0);
        ASSERT_TRUE(h) << dosPath;
        ASSERT_TRUE(dos().write(h.value, std::as_bytes(std::span(content))));
        ASSERT_EQ(dos().close(h.value), pc::DosError::None);
    }
    std::optional<std::string> get(const std::string& dosPath) {
        return pc::command::readDosFile(dos(), dosPath);
    }

    // A host script in C:\BIN.
    void hostProgram(const std::string& name, const std::string& body) {
        fs::path p = c / "BIN" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), 0755);
    }
};

}  // namespace interp_test
