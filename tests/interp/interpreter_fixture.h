#pragma once
// A machine whose C: and D: are temporary directories, the desktop directory C:\ZEL, the DOS
// PATH C:\BIN;D:\TOOLS, and an interpreter whose own messages are collected in out.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "command/command_interpreter.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace interp_test {

namespace fs = std::filesystem;

struct InterpreterTest : ::testing::Test {
    pc::TempDirectory c, d, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::string out;
    std::unique_ptr<pc::command::CommandInterpreter> ci;
    fs::path log;

    void SetUp() override {
        for (const char* dir : {"ZEL", "BIN", "WORK", "GAMES"}) fs::create_directory(c / dir);
        fs::create_directories(d / "TOOLS");
        fs::create_directories(d / "SUB");
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        config.dosPath = "C:\\BIN;D:\\TOOLS";
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        log = user / "log.txt";
        ci = std::make_unique<pc::command::CommandInterpreter>(machine->dos(), settings());
    }

    pc::command::InterpreterSettings settings(std::string dosbox = "no-such-dosbox-program") {
        return {machine->desktopDirectory(), machine->dosPathSetting(),
                [this](std::string_view t) { out += t; }, std::move(dosbox)};
    }

    // A host script that appends its tag, its working directory and its arguments to log.
    fs::path hostScript(const fs::path& at, std::string_view tag) const {
        std::string body = "#!/bin/sh\nprintf '%s\\n' '" + std::string(tag) +
                           "' \"$PWD\" \"$@\" >> '" + log.string() + "'\n";
        writeFile(at, body);
        ::chmod(at.c_str(), 0755);
        return at;
    }

    static void writeFile(const fs::path& p, std::string_view content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    std::string logText() const { return pc::TempDirectory::read(log); }

    std::string currentDirectory() {
        auto& dos = machine->dos();
        return dos.currentDirectory(dos.currentDrive()).value;
    }
};

}  // namespace interp_test
