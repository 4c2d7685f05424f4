#include "pc/machine.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/scripted_clock.h"
#include "support/temp_directory.h"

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

TEST(Machine, DriveAIsTheDisketteInItsImageFile) {
    TempDirectory user;
    ScriptedClock clock;
    Machine machine(loadMachineConfig(user / "zel", user.path()), clock);
    ASSERT_TRUE(machine.dos().driveExists(0));
    EXPECT_EQ(machine.dos().drive(0)->kind(), DriveKind::Diskette);
    EXPECT_FALSE(machine.dos().driveExists(1)) << "no B: unless configured";
    EXPECT_EQ(machine.dos().diskFree(1).error, DosError::DriveNotReady) << "no image, no diskette";

    auto image = user / "zel" / "floppy-a.img";
    std::string command = "mkfs.fat -C " + image.string() + " 1440 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "mkfs.fat is not installed";
    auto free = machine.dos().diskFree(1);
    ASSERT_TRUE(free) << describe(free.error);
    EXPECT_GT(free.value.availableClusters, 2800);
    auto h = machine.dos().create("A:\\HELLO.TXT", 0);
    ASSERT_TRUE(h) << describe(h.error);
    machine.dos().close(h.value);
    DiskTransferArea dta;
    EXPECT_EQ(machine.dos().findFirst("A:\\*.*", 0x27, dta), DosError::None);
    EXPECT_EQ(dta.name(), "HELLO.TXT");
}

}  // namespace
}  // namespace pc
