#pragma once
// The desktop's machine for a test, with the windows the test names registered on the engine's
// headless driver as the desktop registers them (desktop::registerWindows). Its drives are
// temporary host directories and diskette images that live as long as the desk: C: is `c`,
// with ZEL_HOME at its root or in a folder below it, D: `d` when asked for, A: and B: 1.44 MB
// drives whose images lie in `user`, the user's home. The engine and the machine keep time by
// one scripted clock; the tunes and music the windows would play and the command lines they
// would run are recorded instead.
//
//   desktop::TestDesk desk({.windows = {shell::windows::Calendar}, .today = {1993, 6, 15}});
//   desk.t->engine().show("Calen");
//   EXPECT_EQ(desk.t->get<engine::Label>("Calen.datlab").caption(), "JUNE 93");

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop.h"
#include "pc/machine.h"
#include "shell/desktop_windows.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

namespace desktop {

// The command lines the engine was asked to run, in order.
struct CommandLog final : engine::CommandRunner {
    std::vector<std::string> lines;
    void run(std::string_view line) override { lines.emplace_back(line); }
};

struct DeskSetup {
    std::vector<std::string_view> windows{};  // shell::windows names
    std::string home{};                       // ZEL_HOME's folder below C:'s root; empty: the root
    bool firstStart = false;                  // ZEL_HOME as the desktop's first start leaves it
    bool driveD = false;
    std::string imageA{}, imageB{};  // the diskettes' image files in `user`; empty: no drive
    pc::DosVersionNumber dosVersion{};
    pc::PrinterConfig printer{pc::PrinterConfig::Kind::None, ""};
    pc::LineEnds lineEnds = pc::LineEnds::Host;
    pc::MachineConfig::CalendarYears calendarYears{};
    std::array<std::string, 4> serialPorts{};

    // The host's sources, fixed.
    calendar::CalendarDate today{1993, 2, 1};
    clockapp::TimeOfDay timeOfDay{9, 5, 7, 0};
    calc::DecimalSeparatorSource decimalSeparator = [] { return std::string("."); };
    std::function<double()> nextRandom{};  // empty: the message pad's own sequence
};

class TestDesk {
  public:
    explicit TestDesk(DeskSetup setup = {});
    TestDesk(const TestDesk&) = delete;
    TestDesk& operator=(const TestDesk&) = delete;

    // More of the desktop's windows, registered as the first were.
    void add(std::vector<std::string_view> windows);
    std::filesystem::path zelHome() const { return c / setup_.home; }

    pc::TempDirectory c, d, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    Peripherals devices;
    CommandLog commands;
    std::unique_ptr<engine::TestDriver> t;
    // What the sources give from now on.
    calendar::CalendarDate today;
    clockapp::TimeOfDay timeOfDay;
    std::vector<std::int16_t> tunes;  // the control panel's, in order
    std::vector<std::string> music;   // the clock's alarm

  private:
    HostSources sources();

    DeskSetup setup_;
};

}  // namespace desktop
