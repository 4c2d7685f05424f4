#include "shell/command_runner.h"

#include <gtest/gtest.h>

#include "interp/interpreter_fixture.h"
#include "support/test_driver.h"

namespace {

using interp_test::InterpreterTest;

// The engine's "run a command" as the file manager's UNZIP uses it: an outside program found
// on the DOS PATH, run from the desktop directory with its arguments as given.
TEST_F(InterpreterTest, RunACommandRunsTheLineThroughTheInterpreter) {
    hostScript(c / "BIN" / "PKUNZIP.EXE", "PKUNZIP");
    shell::InterpreterCommands runner{*machine};
    engine::TestDriver t{engine::Devices{.dos = &machine->dos(), .commands = &runner}};
    t.engine().runCommand("PKUNZIP C:\\DL\\TOOLS.ZIP C:\\DL\\");
    EXPECT_EQ(logText(), "PKUNZIP\n" + (c / "ZEL").string() + "\nC:\\DL\\TOOLS.ZIP\nC:\\DL\\\n");
    // A command that cannot be started leaves the engine as it was (no terminal: no pause).
    t.engine().runCommand("NOSUCH");
    EXPECT_EQ(currentDirectory(), "C:\\ZEL");
}

}  // namespace
