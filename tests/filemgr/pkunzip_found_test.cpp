#include <gtest/gtest.h>

#include <filesystem>

#include "command/command_interpreter_process.h"
#include "command/command_interpreter_programs.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"

namespace {

// The programs beside the running one (here the test program, built beside pkunzip) are
// found by name once any drive shows their directory, as the desktop's command interpreter
// finds pkunzip beside zeldesk.
TEST(PkunzipOnThePath, IsFoundBesideTheRunningProgramThroughTheDosPath) {
    pc::TempDirectory home, user;
    pc::MachineConfig config = pc::loadMachineConfig(home.path(), user.path());
    config.drives = {};
    config.drives[2] = pc::DirDriveConfig{home.path()};
    config.drives[4] = pc::DirDriveConfig{"/"};
    pc::ScriptedClock clock;
    pc::Machine machine(std::move(config), clock);
    auto settings = pc::command::interpreterSettings(machine);
    EXPECT_EQ(settings.dosPath.rfind("C:\\BIN;E:\\", 0), 0u) << settings.dosPath;
    auto found = pc::command::findProgram(machine.dos(), "PKUNZIP", settings.dosPath,
                                          settings.desktopDirectory);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->kind, pc::command::ProgramKind::Host);
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_TRUE(std::filesystem::exists(self.parent_path() / "pkunzip"));
}

}  // namespace
