#pragma once
// The editor on the desktop's machine: C: is a temporary host directory (the current drive, at
// its root) and A: a 1.44 MB diskette drive whose image lives in `dir`, beside it; LPT1 is the
// desktop's own printer port, configured per test.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diskette/image_tools.h"
#include "editor/text50.h"
#include "support/test_desk.h"
#include "term/headless_frontend.h"

namespace edtest {

namespace fs = std::filesystem;
using diskette_test::TempDir;

struct Desk : desktop::TestDesk {
    explicit Desk(pc::PrinterConfig printer = {pc::PrinterConfig::Kind::None, ""},
                  pc::LineEnds lineEnds = pc::LineEnds::Host)
        : TestDesk({.windows = {shell::windows::TextEditor},
                    .imageA = "a.img",
                    .dosVersion = {6, 22},
                    .printer = std::move(printer),
                    .lineEnds = lineEnds}) {}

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

    const fs::path dir = user.path();
};

inline std::string hostFile(const fs::path& p) {
    auto bytes = diskette_test::readFile(p);
    return {bytes.begin(), bytes.end()};
}

inline void hostWrite(const fs::path& p, std::string_view content) {
    diskette_test::writeFile(p, {content.begin(), content.end()});
}

}  // namespace edtest
