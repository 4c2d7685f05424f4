#include "pc/machine.h"

#include <csignal>

#include "pc/dos/dos_path.h"
#include "pc/dos/host_drive.h"

namespace pc {

namespace {

// DOS keeps a current directory of at most 64 characters after "C:\"; the desktop's own
// path must also leave room for "\ZELDESK.EXE" within the 80 characters of the program path.
constexpr std::size_t MaxDesktopDirectory = 67;

}  // namespace

Machine::Machine(MachineConfig config, MonotonicClock& clock)
    : config_(std::move(config)), bios_(clock) {
    // A write past the process's file-size limit then fails with a short count, as a full
    // disk does, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    std::array<std::optional<DisketteDriveConfig>, 2> floppies;
    for (int unit = 0; unit < 2; ++unit) {
        if (const auto* f = std::get_if<FloppyDriveConfig>(&config_.drives[unit])) {
            floppies[unit] = DisketteDriveConfig{f->type, f->image};
        }
    }
    diskettes_ = std::make_unique<ImageDisketteBios>(floppies);

    std::vector<std::unique_ptr<Drive>> drives(26);
    std::optional<std::pair<int, DosPath>> home;
    for (int d = 0; d < 26; ++d) {
        const DriveConfig& entry = config_.drives[d];
        if (const auto* dir = std::get_if<DirDriveConfig>(&entry)) {
            auto host = std::make_unique<HostDrive>(dir->directory);
            if (auto path = host->dosPathOf(config_.home)) {
                if (!home ||
                    dosPathText(d, *path).size() < dosPathText(home->first, home->second).size()) {
                    home = std::make_pair(d, *path);
                }
            }
            drives[d] = std::move(host);
        } else if (std::holds_alternative<FloppyDriveConfig>(entry) && d < 2) {
            drives[d] = makeFat12Drive(*diskettes_, d);
        }
    }
    if (!home || dosPathText(home->first, home->second).size() > MaxDesktopDirectory) {
        int letter = 25;
        while (letter > 2 && (drives[letter] || config_.drives[letter].index() != 0)) --letter;
        drives[letter] = std::make_unique<HostDrive>(config_.home);
        home = std::make_pair(letter, DosPath{});
    }
    desktopDirectory_ = dosPathText(home->first, home->second);
    dos_ = std::make_unique<Dos>(std::move(drives), config_.dosVersion, home->first);
    dos_->attachBios(bios_);
    dos_->changeDirectory(desktopDirectory_);
}

}  // namespace pc
