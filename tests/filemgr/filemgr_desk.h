#pragma once
// The file manager over a real machine: C: a temporary host directory holding the desktop's
// own directory ZEL, D: a second one, A: a 1.44 MB diskette image made by mkfs.fat (or no
// diskette at all), B: a drive with no diskette. The viewer is registered beside it.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "diskette/image_tools.h"
#include "filemgr/filepro.h"
#include "filemgr/reader.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

namespace fmtest {

namespace fs = std::filesystem;

// Outside tools (mtools, fsck.fat) run as the diskette tests run them.
using Ran = diskette_test::CommandResult;
inline Ran sh(const std::string& command) {
    return diskette_test::run(command);
}
inline std::string q(const fs::path& p) {
    return diskette_test::quoted(p);
}

inline void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The command lines the engine was asked to run, in order.
struct CommandLog final : engine::CommandRunner {
    std::vector<std::string> lines;
    void run(std::string_view line) override { lines.emplace_back(line); }
};

struct DeskOptions {
    bool diskette = true;       // A: holds a formatted image
    bool writeProtect = false;  // the image file cannot be written
    pc::DosVersionNumber version{};
};

struct Desk {
    explicit Desk(DeskOptions o = {}) {
        fs::create_directory(c / "ZEL");
        image = user / "a.img";
        if (o.diskette) sh("mkfs.fat -C " + q(image) + " 1440 >/dev/null");
        if (o.writeProtect) fs::permissions(image, fs::perms::owner_read);
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, image};
        config.drives[1] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, user / "none.img"};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        config.dosVersion = o.version;
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(
            engine::Devices{.dos = &machine->dos(), .commands = &commands});
        auto& files = engine::registerModule<filemgr::Filepro>(t->engine(), *machine);
        engine::registerModule<filemgr::Reader>(t->engine(), machine->dos(), files.viewer());
    }

    void start() { t->engine().show("Filepro"); }

    std::string label(const std::string& name) {
        return t->get<engine::Label>("Filepro." + name).caption();
    }
    std::vector<std::string> tags() {
        auto& l = t->get<engine::ListBox>("Filepro.List1");
        std::vector<std::string> names;
        for (int i = 0; i < l.listCount(); ++i) names.push_back(l.list(i));
        return names;
    }
    std::vector<std::string> files(const std::string& list) {
        auto& f = t->get<engine::FileListBox>("Filepro." + list);
        std::vector<std::string> names;
        for (int i = 0; i < f.listCount(); ++i) names.push_back(f.list(i));
        return names;
    }
    int indexOf(const std::string& list, const std::string& name) {
        auto names = files(list);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
    void tag(const std::string& name) {
        t->doubleClickItem("Filepro.File1", indexOf("File1", name));
    }
    void setDir(const std::string& list, const std::string& path) {
        t->get<engine::DirListBox>("Filepro." + list).setPath(path);
    }
    void click(const std::string& button) { t->click("Filepro." + button); }

    // What mtools reads from the diskette image.
    Ran mtype(const std::string& name) { return sh("mtype -i " + q(image) + " ::" + name); }
    Ran mdir() { return sh("mdir -b -i " + q(image) + " ::"); }

    pc::TempDirectory c, d, user;
    fs::path image;
    CommandLog commands;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;
};

}  // namespace fmtest
