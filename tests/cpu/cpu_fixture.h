#pragma once
// A machine whose C: is a temporary directory, and DOS programs assembled from
// tests/cpu/programs with nasm into it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pc/config.h"
#include "pc/cpu/dos_program.h"
#include "pc/cpu/headless_terminal.h"
#include "pc/machine.h"
#include "support/temp_directory.h"

namespace cpu_test {

namespace fs = std::filesystem;

struct CpuTest : ::testing::Test {
    pc::TempDirectory c, user;
    std::unique_ptr<pc::Machine> machine;
    pc::HeadlessDosTerminal terminal;

    void SetUp() override {
        fs::create_directory(c / "ZEL");
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.dosPath = "C:\\BIN";
        machine = std::make_unique<pc::Machine>(std::move(config));
        ASSERT_EQ(machine->dos().setCurrentDrive(2), pc::DosError::None);
        ASSERT_EQ(machine->dos().changeDirectory("C:\\"), pc::DosError::None);
    }

    // Assembles programs/<name>.asm into C:\<dosName>.
    void assemble(const std::string& name, const std::string& dosName) {
        fs::path programs = fs::path(ZEL_SOURCE_DIR) / "tests/cpu/programs";
        fs::path source = programs / (name + ".asm");
        // -i: the programs share their output helpers (dosio.inc).
        std::string cmd = "nasm -f bin -i '" + programs.string() + "/' -o '" +
                          (c / dosName).string() + "' '" + source.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    pc::DosProgramResult run(const std::string& dosPath, std::string_view tail = "",
                             pc::DosProgramOptions options = {}) {
        if (options.instructionLimit == 0) options.instructionLimit = 50'000'000;
        return pc::RunDosProgram(*machine, dosPath, tail, terminal, options);
    }
};

}  // namespace cpu_test
