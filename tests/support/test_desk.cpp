#include "support/test_desk.h"

#include "pc/config.h"
#include "pc/sound/speaker.h"

namespace desktop {

namespace {

pc::MachineConfig configOf(const DeskSetup& s, const TestDesk& desk) {
    const std::filesystem::path home = desk.zelHome();
    std::filesystem::create_directories(home);
    pc::MachineConfig config = s.firstStart ? pc::loadMachineConfig(home, desk.user.path())
                                            : pc::MachineConfig::defaults(home, desk.user.path());
    config.drives = {};
    if (!s.imageA.empty())
        config.drives[0] =
            pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, desk.user / s.imageA};
    if (!s.imageB.empty())
        config.drives[1] =
            pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, desk.user / s.imageB};
    config.drives[2] = pc::DirDriveConfig{desk.c.path()};
    if (s.driveD) config.drives[3] = pc::DirDriveConfig{desk.d.path()};
    config.serialPorts = s.serialPorts;
    config.printer = s.printer;
    config.dosVersion = s.dosVersion;
    config.calendarYears = s.calendarYears;
    config.editorLineEnds = s.lineEnds;
    return config;
}

}  // namespace

TestDesk::TestDesk(DeskSetup setup)
    : today(setup.today), timeOfDay(setup.timeOfDay), setup_(std::move(setup)) {
    machine = std::make_unique<pc::Machine>(configOf(setup_, *this), clock);
    devices = Peripherals::open(*machine, std::make_unique<pc::SilentSink>());
    t = std::make_unique<engine::TestDriver>(
        engine::Devices{
            .dos = &machine->dos(), .printer = devices.printer.get(), .commands = &commands},
        &clock);
    add(setup_.windows);
}

void TestDesk::add(std::vector<std::string_view> windows) {
    registerWindows(t->engine(), *machine, devices, windows, sources());
}

HostSources TestDesk::sources() {
    return {
        .today = [this] { return today; },
        .timeOfDay = [this] { return timeOfDay; },
        .decimalSeparator = setup_.decimalSeparator,
        .nextRandom = setup_.nextRandom,
        .playTune = [this](std::int16_t n) { tunes.push_back(n); },
        .playMusic = [this](std::string_view mml) { music.emplace_back(mml); },
        .reread = [this] { return pc::loadMachineConfig(zelHome(), user.path()); },
    };
}

}  // namespace desktop
