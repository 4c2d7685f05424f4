#pragma once
// The editor over a real DOS: C: is a temporary host directory (the current drive, at its
// root) and A: a 1.44 MB diskette drive whose image lives beside it; LPT1 is the desktop's own
// printer port, configured per test.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "diskette/image_tools.h"
#include "editor/text50.h"
#include "pc/bios_diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "support/test_driver.h"
#include "term/headless_frontend.h"

namespace edtest {

namespace fs = std::filesystem;
using diskette_test::TempDir;

struct Desk {
    explicit Desk(pc::PrinterConfig printer = {pc::PrinterConfig::Kind::None, ""},
                  pc::LineEnds lineEnds = pc::LineEnds::Host)
        : bios(
              {pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, dir / "a.img"}, std::nullopt}),
          lpt1(std::move(printer)) {
        fs::create_directory(c());
        std::vector<std::unique_ptr<pc::Drive>> drives;
        drives.push_back(pc::makeFat12Drive(bios, 0));
        drives.push_back(nullptr);
        drives.push_back(std::make_unique<pc::HostDrive>(c()));
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{6, 22}, 2);
        t = std::make_unique<engine::TestDriver>(
            engine::Devices{.dos = dos.get(), .printer = &lpt1});
        engine::registerModule<editor::Text50>(t->engine(), *dos, lineEnds);
    }

    fs::path c() const { return dir / "c"; }
    fs::path image() const { return dir / "a.img"; }
    void formatDiskette() {
        auto r = diskette_test::mtool("mformat", image(), "-C -f 1440 ::");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    void open() { t->engine().show("Text50"); }
    engine::TextBox& text() { return t->get<engine::TextBox>("Text50.Text1"); }
    engine::TextBox& name() { return t->get<engine::TextBox>("Text50.filname"); }
    engine::FileListBox& files() { return t->get<engine::FileListBox>("Text50.File1"); }
    void click(const std::string& control) { t->click("Text50." + control); }
    int bells() {
        return dynamic_cast<term::HeadlessFrontEnd&>(t->engine().frontEnd()).bellCount();
    }
    // Opens the named file of the directory shown.
    void load(const std::string& file) {
        name().setText(file);
        click("openbut");
    }
    // Saves under the name, answering Yes to every question.
    void save(const std::string& file) {
        name().setText(file);
        t->answerNextBox(engine::box::AnswerYes);
        t->answerNextBox(engine::box::AnswerYes);
        click("savebut");
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int i = 0; i < files().listCount(); ++i) names.push_back(files().list(i));
        return names;
    }
    std::string lastMessage() {
        auto box = t->lastBox();
        return box ? box->title + ": " + box->text : "no box";
    }

    TempDir dir;
    pc::ImageDisketteBios bios;
    desktop::Lpt1 lpt1;
    std::unique_ptr<pc::Dos> dos;
    std::unique_ptr<engine::TestDriver> t;
};

inline std::string hostFile(const fs::path& p) {
    auto bytes = diskette_test::readFile(p);
    return {bytes.begin(), bytes.end()};
}

inline void hostWrite(const fs::path& p, std::string_view content) {
    diskette_test::writeFile(p, {content.begin(), content.end()});
}

}  // namespace edtest
