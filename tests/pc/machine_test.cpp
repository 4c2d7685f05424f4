#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/scripted_clock.h"
#include "pc/temp_directory.h"

namespace pc {
namespace {

TEST(Machine, DOSStartsInTheDesktopDirectoryOnTheDriveThatHoldsIt) {
    TempDirectory user;
    auto home = user / ".local/share/zel";
    MachineConfig config = loadMachineConfig(home, user.path());
    ScriptedClock clock;
    Machine machine(std::move(config), clock);
    EXPECT_EQ(machine.desktopDirectory(), "C:\\LOCAL~1\\SHARE\\ZEL");
    EXPECT_EQ(machine.dos().currentDrive(), 2);
    EXPECT_EQ(machine.dos().currentDirectory(2).value, "C:\\LOCAL~1\\SHARE\\ZEL");
    auto h = machine.dos().open("tele.dat", OpenMode::Read);
    EXPECT_TRUE(h) << "data files open by bare name from the desktop directory";
    EXPECT_EQ(machine.dos().version().major, 6);
    EXPECT_EQ(machine.dos().version().minor, 22);
    EXPECT_EQ(machine.dosPathSetting(), "C:\\BIN");
    EXPECT_TRUE(machine.dos().driveExists(3));
}

TEST(Machine, ADesktopDirectoryOutsideEveryDriveGetsADriveOfItsOwn) {
    TempDirectory user;
    TempDirectory elsewhere;
    user.write("zel/machine.ini", "[drives]\nD = none\n[dos]\nversion = 3.30\n");
    MachineConfig config = loadMachineConfig(user / "zel", elsewhere.path());
    ScriptedClock clock;
    Machine machine(std::move(config), clock);
    EXPECT_EQ(machine.desktopDirectory(), "Z:\\");
    EXPECT_EQ(machine.dos().currentDrive(), 25);
    EXPECT_TRUE(machine.dos().open("Z:\\MACHINE.INI", OpenMode::Read));
    EXPECT_EQ(machine.dos().version().minor, 30);
}

}  // namespace
}  // namespace pc
