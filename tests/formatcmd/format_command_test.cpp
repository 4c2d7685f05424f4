#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diskette/image_tools.h"
#include "format/waitple.h"
#include "pc/bios_diskette.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "shell/launch_routines.h"
#include "shell/winmenu.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

namespace {

namespace fs = std::filesystem;

std::uintmax_t sizeOf(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

std::string textOf(const term::ScreenBuffer& screen) {
    std::string text;
    for (int r = 0; r < term::ScreenRows; ++r) {
        for (int col = 0; col < term::ScreenCols; ++col)
            text += static_cast<char>(screen.at(r, col).ch);
        text += '\n';
    }
    return text;
}

// The control panel's format tool over two diskette drives whose diskettes are image files.
struct FormatTool : ::testing::Test {
    pc::TempDirectory c, user, images;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;
    std::vector<std::int16_t> tunes;
    std::vector<bool> noticeUpAtChime;
    // Stands between the format tool and the machine's diskette drives when a test says so.
    std::function<pc::DisketteBios&(pc::Machine&)> diskettesFor;

    fs::path imageA() const { return images.path() / "a.img"; }
    fs::path imageB() const { return images.path() / "b.img"; }

    void start(pc::DisketteDriveType typeA = pc::DisketteDriveType::M1_44) {
        fs::create_directory(c.path() / "ZEL");
        std::ofstream(imageA()).put('\0');
        std::ofstream(imageB()).put('\0');
        pc::MachineConfig config = pc::loadMachineConfig(c.path() / "ZEL", user.path());
        config.drives = {};
        config.drives[0] = pc::FloppyDriveConfig{typeA, imageA()};
        config.drives[1] = pc::FloppyDriveConfig{pc::DisketteDriveType::M1_44, imageB()};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()});
        engine::Engine& e = t->engine();
        engine::registerModule<shell::Winmenu>(
            e,
            shell::WinmenuServices{.machine = *machine,
                                   .playTune =
                                       [this, &e](std::int16_t n) {
                                           tunes.push_back(n);
                                           noticeUpAtChime.push_back(e.isVisible("Waitple"));
                                       },
                                   .diskettes = diskettesFor ? &diskettesFor(*machine) : nullptr});
        engine::registerModule<format::Waitple>(e);
        t->start("Winmenu");
    }
    void check(const char* box) { t->click(std::string("Winmenu.") + box); }
};

TEST_F(FormatTool, NeitherBoxCheckedFormatsDriveAAndChimes) {
    start();
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 1u);
    EXPECT_EQ(t->boxes()[0].text, "Are you sure you want to Format this disk");
    EXPECT_EQ(t->boxes()[0].title, "System Message");
    EXPECT_EQ(t->boxes()[0].type, engine::box::OkCancel);
    EXPECT_EQ(sizeOf(imageA()), 1474560u);
    EXPECT_EQ(sizeOf(imageB()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
    EXPECT_EQ(noticeUpAtChime, (std::vector<bool>{false}));
    auto verdict = diskette_test::fsck(imageA());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
}

TEST_F(FormatTool, FilesOthersCopyOntoTheNewDisketteShowInTheFileList) {
    start();
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    std::ofstream(user.path() / "game.exe") << "MZ and the rest";
    auto copy = diskette_test::mtool(
        "mcopy", imageA(), diskette_test::quoted(user.path() / "game.exe") + " ::GAME.EXE");
    ASSERT_EQ(copy.exitCode, 0) << copy.output;
    t->get<engine::DriveListBox>("Winmenu.Drive1").setDrive("a:");
    ASSERT_EQ(t->boxes().size(), 1u) << t->lastBox()->text;
    auto& files = t->get<engine::FileListBox>("Winmenu.File1");
    ASSERT_EQ(files.listCount(), 1);
    EXPECT_EQ(files.list(0), "GAME.EXE");
}

TEST_F(FormatTool, BothBoxesCheckedFormatsDriveBToTheChosenCapacity) {
    start();
    check("ChkA");
    check("ChkB");
    check("opt720");
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(sizeOf(imageB()), 737280u);
    EXPECT_EQ(t->boxes().size(), 1u);
}

TEST_F(FormatTool, CancelFormatsNothingButStillChimes) {
    start();
    t->answerNextBox(engine::box::AnswerCancel);
    t->click("Winmenu.formatbut");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
    EXPECT_FALSE(t->engine().isVisible("Waitple"));
}

TEST_F(FormatTool, ACapacityTheDriveCannotTakeFailsAtOnceThenChimes) {
    start(pc::DisketteDriveType::K360);
    t->answerNextBox(engine::box::AnswerOk);
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 2u);
    EXPECT_EQ(t->boxes()[1].text, "Format Failed");
    EXPECT_EQ(t->boxes()[1].title, "System Error Message");
    EXPECT_EQ(sizeOf(imageA()), 1u);  // refused before the diskette is touched
    // The failure shows while the notice is still up; the notice is gone before the chime.
    EXPECT_NE(textOf(t->screenAtLastBox()).find("Disk is being Formatted"), std::string::npos);
    EXPECT_EQ(noticeUpAtChime, (std::vector<bool>{false}));
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
}

TEST_F(FormatTool, AWriteProtectedDisketteFailsAndStaysAsItWas) {
    start();
    ::chmod(imageA().c_str(), 0444);
    t->answerNextBox(engine::box::AnswerOk);
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 2u);
    EXPECT_EQ(t->boxes()[1].text, "Format Failed");
    EXPECT_EQ(sizeOf(imageA()), 1u);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
}

TEST_F(FormatTool, ADisketteFormattedWithBadTracksStillReportsFormatFailed) {
    start();
    machine->diskettes().faults(0).badTracks.push_back({40, 1, false, 0x10, -1});
    t->answerNextBox(engine::box::AnswerOk);
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_EQ(t->boxes().size(), 2u);
    EXPECT_EQ(t->boxes()[1].text, "Format Failed");
    EXPECT_EQ(t->boxes()[1].title, "System Error Message");
    EXPECT_EQ(t->boxes()[1].type, engine::box::Ok);
    EXPECT_EQ(tunes, (std::vector<std::int16_t>{10}));
    // The diskette is usable all the same, less the track's clusters.
    auto verdict = diskette_test::fsck(imageA());
    EXPECT_TRUE(verdict.clean()) << verdict.output;
    EXPECT_EQ(verdict.summary, "0 files, 19/2847 clusters");
}

// Hands every request on to the real BIOS and keeps the screen as it was when the routine
// first asked the drive anything.
struct WatchedBios : pc::DisketteBios {
    WatchedBios(pc::DisketteBios& real, const engine::TestDriver& t) : real_(real), t_(t) {}
    std::optional<term::ScreenBuffer> seen;

    std::uint8_t reset(int d) override { return real_.reset(d); }
    std::uint8_t readSectors(int d, std::uint8_t n, std::uint8_t c, std::uint8_t h, std::uint8_t r,
                             std::span<std::byte> b) override {
        return real_.readSectors(d, n, c, h, r, b);
    }
    std::uint8_t writeSectors(int d, std::uint8_t n, std::uint8_t c, std::uint8_t h, std::uint8_t r,
                              std::span<const std::byte> b) override {
        return real_.writeSectors(d, n, c, h, r, b);
    }
    std::uint8_t verifySectors(int d, std::uint8_t n, std::uint8_t c, std::uint8_t h,
                               std::uint8_t r) override {
        return real_.verifySectors(d, n, c, h, r);
    }
    std::uint8_t formatTrack(int d, std::uint8_t n, std::uint8_t c, std::uint8_t h,
                             std::span<const std::byte> fields) override {
        return real_.formatTrack(d, n, c, h, fields);
    }
    pc::DriveParameters readDriveParameters(int d) override {
        if (!seen) seen = t_.screen();
        return real_.readDriveParameters(d);
    }
    pc::DiskTypeAnswer readDiskType(int d) override { return real_.readDiskType(d); }
    std::uint8_t setDiskType(int d, std::uint8_t type) override {
        return real_.setDiskType(d, type);
    }
    std::uint8_t setMediaType(int d, std::uint8_t c, std::uint8_t r) override {
        return real_.setMediaType(d, c, r);
    }
    pc::DisketteParameterTable& parameterTable() override { return real_.parameterTable(); }

  private:
    pc::DisketteBios& real_;
    const engine::TestDriver& t_;
};

TEST_F(FormatTool, TheWaitNoticeIsOnScreenWithItsFourCentredLinesWhileTheDriveWorks) {
    std::unique_ptr<WatchedBios> watching;
    diskettesFor = [&](pc::Machine& m) -> pc::DisketteBios& {
        watching = std::make_unique<WatchedBios>(m.diskettes(), *t);
        return *watching;
    };
    start();
    WatchedBios& watched = *watching;
    engine::Engine& e = t->engine();
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Winmenu.formatbut");
    ASSERT_TRUE(watched.seen) << "the routine never asked the drive";
    EXPECT_EQ(sizeOf(imageA()), 1474560u);
    EXPECT_FALSE(e.isVisible("Waitple"));

    // The notice covers rows 12 to 22 and columns 21 to 58, blue, with no border.
    const term::ScreenBuffer& s = *watched.seen;
    std::vector<std::pair<int, std::string>> lines;
    for (int r = 12; r < 23; ++r) {
        std::string text;
        for (int col = 21; col < 59; ++col) {
            ASSERT_EQ(s.at(r, col).attr >> 4, 1) << "row " << r << " col " << col;
            text += static_cast<char>(s.at(r, col).ch);
        }
        auto first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        auto last = text.find_last_not_of(' ');
        // Each line is centred in its 33-column label, the notice's width less 5.
        int lead = static_cast<int>(first), trail = static_cast<int>(text.size() - 1 - last);
        EXPECT_LE(std::abs(lead - trail), 2) << "row " << r << ": " << text;
        EXPECT_EQ(s.at(r, 21 + lead).attr, term::makeAttr(14, 1)) << "row " << r;
        lines.emplace_back(r, text.substr(first, last - first + 1));
    }
    ASSERT_EQ(lines.size(), 4u);
    // The labels sit in the client area inside the margin a border would take.
    EXPECT_EQ(lines[0].first, 12 + 1 + 2);
    EXPECT_EQ(lines[0].second, "Disk is being Formatted");
    EXPECT_EQ(lines[1].second, "This will take a while.");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].first, lines[0].first + 2 * static_cast<int>(i));
    // The banner: the product with a rights notice, then the year and the maker.
    EXPECT_NE(lines[2].second.find("ZEL Desktop"), std::string::npos);
    EXPECT_NE(lines[2].second.find("rights"), std::string::npos);
    EXPECT_NE(lines[3].second.find("19"), std::string::npos);
    for (const auto& [row, text] : lines) EXPECT_LE(text.size(), 33u) << text;
}

}  // namespace
