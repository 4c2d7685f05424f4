#pragma once
// The file manager on the desktop's machine: C: a temporary host directory holding the
// desktop's own directory ZEL, D: a second one, A: a 1.44 MB diskette image made by mkfs.fat
// (or no diskette at all), B: a drive with no diskette. The viewer is registered beside it.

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
#include "support/test_desk.h"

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

struct DeskOptions {
    bool diskette = true;       // A: holds a formatted image
    bool writeProtect = false;  // the image file cannot be written
    pc::DosVersionNumber version{};
};

struct Desk : desktop::TestDesk {
    explicit Desk(DeskOptions o = {})
        : TestDesk({.windows = {shell::windows::FileManager, shell::windows::TextViewer},
                    .home = "ZEL",
                    .firstStart = true,
                    .driveD = true,
                    .imageA = "a.img",
                    .imageB = "none.img",
                    .dosVersion = o.version}) {
        if (o.diskette) sh("mkfs.fat -C " + q(image) + " 1440 >/dev/null");
        if (o.writeProtect) fs::permissions(image, fs::perms::owner_read);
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

    fs::path image = user / "a.img";
};

}  // namespace fmtest
