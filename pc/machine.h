#pragma once
// The machine the desktop believes it runs on: the configuration, the BIOS data area, and
// DOS with the drive table built from the configuration. DOS starts in the desktop directory
// (ZEL_HOME), as if the desktop had been started from its restart batch file.

#include <array>
#include <memory>
#include <string>

#include "pc/bios_data.h"
#include "pc/bios_diskette.h"
#include "pc/config.h"
#include "pc/dos/dos.h"

namespace pc {

class Machine {
  public:
    explicit Machine(MachineConfig config, MonotonicClock& clock = hostClock());
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }
    BiosDataArea& bios() { return bios_; }
    Dos& dos() { return *dos_; }
    // The diskette services of drives A: and B:, whose FAT12 volumes DOS also serves.
    ImageDisketteBios& diskettes() { return *diskettes_; }

    // ZEL_HOME as a DOS path, "C:\LOCAL~1\SHARE\ZEL" (a root is "Z:\"). It lies on a drive of
    // the table; when no configured drive holds it within DOS's path length, a drive of its own
    // (the last free letter) maps it.
    const std::string& desktopDirectory() const { return desktopDirectory_; }
    const std::string& dosPathSetting() const { return config_.dosPath; }
    const std::array<std::string, 4>& serialPorts() const { return config_.serialPorts; }
    const PrinterConfig& printer() const { return config_.printer; }

  private:
    MachineConfig config_;
    BiosDataArea bios_;
    std::unique_ptr<ImageDisketteBios> diskettes_;
    std::unique_ptr<Dos> dos_;
    std::string desktopDirectory_;
};

}  // namespace pc
