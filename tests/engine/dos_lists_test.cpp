// The drive, directory and file lists over a real DOS layer: host directories as drives C:
// and D:, and a diskette drive A: with no diskette in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "demo_forms.h"
#include "pc/bios_diskette.h"
#include "pc/dos/dos.h"
#include "pc/dos/host_drive.h"
#include "pc/fat12/fat12_drive.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "term/headless_frontend.h"

namespace fs = std::filesystem;
using engine::ControlKind;
using engine::TestDriver;

namespace {

// Creates the file, or empties an existing one, and leaves one byte in it. The unnamed stream
// closes at the end of the statement, so the file is complete on return.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

// Owns a fresh host directory for the life of the object. The destructor removes the whole tree at
// the path it holds, so keep one object per directory and do not copy it.
class TempDir {
  public:
    TempDir() {
        // A valid 8.3 name, so that DOS sees it under its own name and not an alias that
        // other tests' directories appearing beside it could shift.
        do {
            // The process id sets test processes sixteen numbers apart, and the counter separates
            // directories within one process. Process 4321 with counter 0 gives 4321 * 16 = 69136,
            // padded to "zl069136", which is eight characters; the next directory is "zl069137".
            // The modulo keeps the number within six digits, without which the padding length
            // would wrap around. If the name is taken, the loop tries the next number.
            unsigned n = (static_cast<unsigned>(::getpid()) * 16u + counter_++) % 1000000u;
            std::string digits = std::to_string(n);
            path_ =
                fs::temp_directory_path() / ("zl" + std::string(6 - digits.size(), '0') + digits);
        } while (fs::exists(path_));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The owner's rights are added back first, in case a test has taken them from the
        // directory. With ec, both calls report file system errors there instead of throwing out
        // of a destructor.
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    // Shared by all TempDir objects of the process, so the two in a fixture start from different
    // numbers.
    static inline unsigned counter_ = 0;
    fs::path path_;
};

// A control panel in miniature, wired as the desktop's: Drive1 -> Dir1 -> File1, with the
// drive change trapped and Combo1 setting the pattern.
engine::FormDesign browserDesign() {
    // The border puts client cell (0, 0) at screen cell (1, 1). Drive1 is therefore on screen row
    // 1, Dir1 covers rows 2 to 13 from column 2, and File1 the same rows from column 19; the tests
    // read and click there. Combo1 must stay the fourth control, because one test changes its
    // caption through controls[3].
    return {.name = "Browser",
            .caption = "Browser",
            .top = 0,
            .left = 0,
            .height = 30,
            .width = 40,
            .visible = true,
            .controls = {
                engine::row("Drive1", ControlKind::DriveListBox, {}, 0, 1, 1, 12, {9, 15}),
                engine::row("Dir1", ControlKind::DirListBox, {}, 1, 1, 12, 16, {9, 15}),
                engine::row("File1", ControlKind::FileListBox, {}, 1, 18, 12, 16, {9, 15},
                            {.pattern = "*.*"}),
                engine::row("Combo1", ControlKind::ComboBox, "*.*", 0, 18, 1, 12),
            }};
}

// Builds the disks, DOS and the driver anew for each test. Members are destroyed in reverse order,
// so the driver goes before the DOS it points to, DOS before the diskette BIOS that drive A: uses,
// and the host directories after all of these. The form is registered but not started, which lets
// a test add files, change DOS's directory or register another Browser first.
struct ListsTest : ::testing::Test {
    TempDir c, d;
    std::unique_ptr<pc::ImageDisketteBios> bios;
    std::unique_ptr<pc::Dos> dos;
    std::unique_ptr<TestDriver> t;
    std::vector<std::string> log;

    // The dot-file counts as hidden, so a plain listing of C:'s root has four files and not five.
    // The directories have lower-case names on the host and come back from DOS in capitals.
    void SetUp() override {
        fs::create_directories(c.path() / "games" / "doom");
        fs::create_directories(c.path() / "games" / "chess");
        fs::create_directories(c.path() / "util");
        for (auto f : {"A.EXE", "B.BAT", "C.COM", "README.TXT", ".secret"}) touch(c.path() / f);
        touch(c.path() / "games" / "DOOM.EXE");
        fs::create_directories(d.path() / "sub");
        touch(d.path() / "sub" / "NOTES.TXT");
        touch(d.path() / "TOP.TXT");

        // The index is the drive number, with A: as 0. Slot 1 stays null, so there is no B: and
        // the drive list has three entries.
        std::vector<std::unique_ptr<pc::Drive>> drives(4);
        // Drive A: is a 1.44 MB diskette drive whose image file does not exist: no diskette.
        bios = std::make_unique<pc::ImageDisketteBios>(
            std::array<std::optional<pc::DisketteDriveConfig>, 2>{
                pc::DisketteDriveConfig{pc::DisketteDriveType::M1_44, c.path() / "a.img"},
                std::nullopt});
        drives[0] = std::make_unique<pc::Fat12Drive>(*bios, 0);
        drives[2] = std::make_unique<pc::HostDrive>(c.path());
        drives[3] = std::make_unique<pc::HostDrive>(d.path());
        // The final 2 makes C: the current drive, which is where the lists start.
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
        t = std::make_unique<TestDriver>(engine::Devices{.dos = dos.get()});
        t->engine().registerForm(browserDesign(), [this](engine::Form& f) { bind(f); });
    }

    // Wires the cascade: a drive change sets Dir1's path, Dir1's change sets File1's pattern and
    // path, and File1 reports a move. Each assignment runs the next handler before it returns, so
    // the log shows the order of nesting. The lambdas keep references to the form's controls and
    // must not outlive them.
    void bind(engine::Form& f) {
        auto& drive1 = f.get<engine::DriveListBox>("Drive1");
        auto& dir1 = f.get<engine::DirListBox>("Dir1");
        auto& file1 = f.get<engine::FileListBox>("File1");
        auto& combo1 = f.get<engine::ComboBox>("Combo1");
        drive1.onChange([&, this] {
            log.push_back("Drive1 Change " + drive1.drive());
            try {
                dir1.setPath(drive1.drive());
            } catch (const engine::EngineError&) {
                // Dir1 still holds its old path after the failure. Setting it again raises Change,
                // and its first letter, "C" for "C:\GAMES", gives the drive to go back to.
                // setDrive() then runs this same handler a second time, for the old drive, and the
                // box opens only after that nested run has finished.
                dir1.setPath(dir1.path());
                drive1.setDrive(dir1.path().substr(0, 1));
                t->engine().msgBox("Drive Error", 0, "System Message");
            }
        });
        dir1.onChange([&, this] {
            log.push_back("Dir1 Change " + dir1.path());
            // The pattern is taken from the combo at every Change, even if the path is the same as
            // before. The test that sets the root path at load depends on this.
            file1.setPattern(combo1.text());
            file1.setPath(dir1.path());
        });
        file1.onPathChange([&, this] { log.push_back("File1 PathChange " + file1.path()); });
        combo1.onChange([&] { file1.setPattern(combo1.text()); });
    }

    // Call these accessors after start(); SetUp only registers the form.
    engine::DriveListBox& drive1() { return t->get<engine::DriveListBox>("Browser.Drive1"); }
    engine::DirListBox& dir1() { return t->get<engine::DirListBox>("Browser.Dir1"); }
    engine::FileListBox& file1() { return t->get<engine::FileListBox>("Browser.File1"); }

    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (int i = 0; i < file1().listCount(); ++i) out.push_back(file1().list(i));
        return out;
    }
    // These are full paths, while the rows on screen show just the last name of each, indented.
    std::vector<std::string> dirs() {
        std::vector<std::string> out;
        for (int i = 0; i < dir1().listCount(); ++i) out.push_back(dir1().list(i));
        return out;
    }
};

TEST_F(ListsTest, ListsStartAtDosCurrentDirectoryAndDriveTextNamesTheDrive) {
    t->start("Browser");
    EXPECT_EQ(drive1().drive(), "c:");
    EXPECT_EQ(drive1().listCount(), 3);
    EXPECT_EQ(drive1().list(0), "a:");
    EXPECT_EQ(dir1().path(), "C:\\");
    EXPECT_EQ(file1().path(), "C:\\");
    EXPECT_EQ(files(), (std::vector<std::string>{"A.EXE", "B.BAT", "C.COM", "README.TXT"}));
}

// Starting the form logs nothing, so the one entry comes from giving Dir1 the path it already has.
// File1 gets its own path twice, once from Dir1's handler and once from the test, and raises
// PathChange neither time.
TEST_F(ListsTest, SettingTheShownPathStillRaisesChangeButFileListOnlyOnAMove) {
    t->start("Browser");
    ASSERT_EQ(dir1().path(), "C:\\");
    dir1().setPath("C:\\");
    file1().setPath("C:\\");
    EXPECT_EQ(log, (std::vector<std::string>{"Dir1 Change C:\\"}));
}

// Setting C:\GAMES raises the first Change. Inside it, setting the same path again raises nothing,
// unlike the same assignment made outside a handler. The move to C:\GAMES\DOOM then raises the
// second Change, nested in the first, and there both the path check and the repeated assignment
// come to nothing. Without this rule the handler would call itself without end.
TEST_F(ListsTest, ChangeHandlerThatSetsItsOwnPathRunsOnlyAsOftenAsThePathMoves) {
    int changes = 0;
    t->engine().registerForm(browserDesign(), [&](engine::Form& f) {
        auto& dir = f.get<engine::DirListBox>("Dir1");
        dir.onChange([&] {
            ++changes;
            dir.setPath(dir.path());
            if (dir.path() == "C:\\GAMES") dir.setPath("C:\\GAMES\\DOOM");
        });
    });
    t->start("Browser");
    dir1().setPath("C:\\GAMES");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dir1().path(), "C:\\GAMES\\DOOM");
}

TEST_F(ListsTest, DriveChangeRunsDirChangeWhichMovesTheFileListAllInsideTheAssignment) {
    t->start("Browser");
    // Only the drive letter counts: the rest of the text is dropped and the drive reads back as
    // "d:". The log is complete when the assignment returns, with no step of the event loop in
    // between.
    drive1().setDrive("D:\\whatever");
    EXPECT_EQ(log, (std::vector<std::string>{"Drive1 Change d:", "Dir1 Change D:\\",
                                             "File1 PathChange D:\\"}));
    EXPECT_EQ(files(), (std::vector<std::string>{"TOP.TXT"}));
    // An unknown drive throws and leaves the old selection in place.
    EXPECT_THROW(drive1().setDrive("q"), engine::EngineError);
    EXPECT_EQ(drive1().drive(), "d:");
}

TEST_F(ListsTest, DirListShowsRootAncestorsAndSubdirectoriesIndented) {
    t->start("Browser");
    dir1().setPath("C:\\GAMES");
    EXPECT_EQ(dirs(), (std::vector<std::string>{"C:\\", "C:\\GAMES", "C:\\GAMES\\CHESS",
                                                "C:\\GAMES\\DOOM"}));
    // Index 1 is the open directory itself, after its one ancestor, the root, and before its
    // subdirectories.
    EXPECT_EQ(dir1().listIndex(), 1);
    // Each level adds one space: none for the root, one for GAMES, two for CHESS and DOOM. The
    // rows are padded to the list's 16 cells.
    EXPECT_EQ(t->rowText(2).substr(2, 16), "C:\\             ");
    EXPECT_EQ(t->rowText(3).substr(2, 16), " GAMES          ");
    EXPECT_EQ(t->rowText(4).substr(2, 16), "  CHESS         ");
    EXPECT_EQ(t->rowText(5).substr(2, 16), "  DOOM          ");
    EXPECT_EQ(file1().path(), "C:\\GAMES");
    EXPECT_EQ(files(), (std::vector<std::string>{"DOOM.EXE"}));
}

TEST_F(ListsTest, DoubleClickOrEnterOpensADirectoryAndRaisesChange) {
    t->start("Browser");
    dir1().setPath("C:\\GAMES");
    log.clear();
    // With C:\GAMES open, the items are the root, GAMES, CHESS and DOOM, so index 3 is DOOM.
    t->doubleClickItem("Browser.Dir1", 3);
    EXPECT_EQ(dir1().path(), "C:\\GAMES\\DOOM");
    EXPECT_EQ(log.front(), "Dir1 Change C:\\GAMES\\DOOM");
    // The click is there for the focus. Home goes to the root whichever row the click selected,
    // and Enter opens it.
    t->click("Browser.Dir1");
    t->press(term::Key::Home);
    t->press(term::Key::Enter);
    EXPECT_EQ(dir1().path(), "C:\\");
    EXPECT_EQ(dirs(), (std::vector<std::string>{"C:\\", "C:\\GAMES", "C:\\UTIL"}));
}

TEST_F(ListsTest, MissingDisketteFailsTrappablyAndLeavesPathAsItWas) {
    t->start("Browser");
    dir1().setPath("C:\\UTIL");
    // The path is set directly and not through Drive1, so no handler traps the error and it
    // reaches the test.
    try {
        dir1().setPath("a:");
        FAIL() << "no error";
    } catch (const engine::EngineError& e) {
        EXPECT_EQ(e.dosError(), pc::DosError::DriveNotReady);
    }
    EXPECT_EQ(dir1().path(), "C:\\UTIL");
    EXPECT_EQ(dirs().size(), 2u);
    EXPECT_THROW(file1().setPath("A:\\"), engine::EngineError);
    EXPECT_EQ(file1().path(), "C:\\UTIL");
}

TEST_F(ListsTest, ChoosingTheEmptyDriveShowsOneDriveErrorAndReturnsToThePreviousDrive) {
    t->start("Browser");
    dir1().setPath("C:\\GAMES");
    log.clear();
    // The answer is queued first because the box opens and closes within the click on "a:".
    t->answerNextBox(engine::box::AnswerOk);
    t->click("Browser.Drive1");  // open the drop-down
    t->clickAt(2, 2);            // its first item, "a:"
    ASSERT_EQ(t->boxes().size(), 1u);
    EXPECT_EQ(t->boxes()[0].text, "Drive Error");
    EXPECT_EQ(t->boxes()[0].title, "System Message");
    // The nested drive change takes the lists to C:'s current directory as DOS keeps it.
    EXPECT_EQ(drive1().drive(), "c:");
    EXPECT_EQ(dir1().path(), "C:\\");
    EXPECT_EQ(file1().path(), "C:\\");
    // No PathChange follows the first Dir1 entry, because File1 was already at C:\GAMES. The
    // nested drive change then hands "c:" to Dir1, which stands for the directory DOS keeps for
    // C:, still the root, and that does move File1.
    EXPECT_EQ(log, (std::vector<std::string>{"Drive1 Change a:", "Dir1 Change C:\\GAMES",
                                             "Drive1 Change c:", "Dir1 Change C:\\",
                                             "File1 PathChange C:\\"}));
}

TEST_F(ListsTest, DriveTextSelectsThatDrivesCurrentDirectoryAndListsNeverMoveDos) {
    ASSERT_EQ(dos->changeDirectory("D:\\SUB"), pc::DosError::None);
    t->start("Browser");
    // A bare drive resolves to the directory DOS keeps for it, here D:\SUB and not D:'s root.
    dir1().setPath("d:");
    EXPECT_EQ(dir1().path(), "D:\\SUB");
    EXPECT_EQ(file1().path(), "D:\\SUB");
    EXPECT_EQ(files(), (std::vector<std::string>{"NOTES.TXT"}));
    dir1().setPath("C:\\GAMES\\DOOM");
    drive1().setDrive("d");
    // The lists have gone from D:\SUB to C:\GAMES\DOOM and back to D:. DOS still has C: (number 2)
    // as its current drive, and both drives keep the directories they had before the form started.
    EXPECT_EQ(dos->currentDrive(), 2);
    EXPECT_EQ(dos->currentDirectory(2).value, "C:\\");
    EXPECT_EQ(dos->currentDirectory(3).value, "D:\\SUB");
}

TEST_F(ListsTest, PatternAndAttributeFlagsChooseTheFiles) {
    // With no write permission left, the host file is read-only to DOS, so C.COM drops out of the
    // list when the readOnly flag is off.
    fs::permissions(c.path() / "C.COM",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    t->start("Browser");
    struct Case {
        std::string pattern;
        bool hidden, readOnly;
        std::vector<std::string> expected;
    };
    // "?.*" rules out README.TXT, whose name is longer than one character. A semicolon joins two
    // patterns. "*.E" has to match the whole extension, so it does not find A.EXE. The readOnly
    // flag adds such files to the ordinary ones and does not show them alone.
    const std::vector<Case> cases{
        {"*.EXE", false, true, {"A.EXE"}},
        {"*.*", false, true, {"A.EXE", "B.BAT", "C.COM", "README.TXT"}},
        {"*.*", false, false, {"A.EXE", "B.BAT", "README.TXT"}},
        {"?.*", false, true, {"A.EXE", "B.BAT", "C.COM"}},
        {"*.EXE;*.BAT", false, true, {"A.EXE", "B.BAT"}},
        {"*.Z", false, true, {}},
        {"*.E", false, true, {}},
    };
    for (const auto& k : cases) {
        file1().setHidden(k.hidden);
        file1().setReadOnly(k.readOnly);
        file1().setPattern(k.pattern);
        EXPECT_EQ(files(), k.expected) << k.pattern << " readOnly=" << k.readOnly;
    }
    // readOnly is still true from the last case, so C.COM is counted: four ordinary names and the
    // dot-file make 5.
    file1().setHidden(true);
    file1().setPattern("*.*");
    EXPECT_EQ(file1().listCount(), 5);  // the dot-file is hidden and now shown
}

TEST_F(ListsTest, TypingInTheComboFiltersAtEveryKeystroke) {
    t->start("Browser");
    t->click("Browser.Combo1");
    // The text goes from "*.*" through "*.", "*.B" and "*.BA" to "*.BAT". Every edit raises
    // Change, whose handler gives File1 the new pattern, so B.BAT appears only with the last
    // letter.
    t->press(term::Key::End);
    t->press(term::Key::Backspace);
    EXPECT_EQ(files(), (std::vector<std::string>{}));  // "*." matches names without extension
    t->type("B");
    EXPECT_EQ(files(), (std::vector<std::string>{}));
    t->type("AT");
    EXPECT_EQ(files(), (std::vector<std::string>{"B.BAT"}));
}

TEST_F(ListsTest, SelectionGivesFileNameAndDoubleClickAndEnterRaiseDblClick) {
    int dbl = 0;
    // This registration under the same name takes the place of the one in SetUp, so it has to call
    // bind() itself to keep the cascade.
    t->engine().registerForm(browserDesign(), [&](engine::Form& f) {
        bind(f);
        f.get<engine::FileListBox>("File1").onDblClick([&] { ++dbl; });
    });
    t->start("Browser");
    EXPECT_EQ(file1().fileName(), "");
    t->clickItem("Browser.File1", 1);
    EXPECT_EQ(file1().fileName(), "B.BAT");
    t->doubleClickItem("Browser.File1", 3);
    EXPECT_EQ(file1().fileName(), "README.TXT");
    // Up goes from README.TXT at index 3 to C.COM. Enter then raises the second DblClick, after
    // the one from the mouse.
    t->press(term::Key::Up);
    t->press(term::Key::Enter);
    EXPECT_EQ(file1().fileName(), "C.COM");
    EXPECT_EQ(dbl, 2);
    // An index past the end gives an empty string and does not throw.
    EXPECT_EQ(file1().list(99), "");
}

TEST_F(ListsTest, RefreshRereadsTheDisk) {
    t->start("Browser");
    touch(c.path() / "NEW.EXE");
    fs::create_directories(c.path() / "added");
    // The list holds what it read at the start, so the new file is not counted before refresh().
    EXPECT_EQ(file1().listCount(), 4);
    file1().refresh();
    dir1().refresh();
    EXPECT_EQ(file1().listCount(), 5);
    EXPECT_EQ(dirs(), (std::vector<std::string>{"C:\\", "C:\\ADDED", "C:\\GAMES", "C:\\UTIL"}));
}

}  // namespace

namespace {

TEST_F(ListsTest, DriveListFollowsArrowKeysAndItsDropDownFromTheKeyboard) {
    t->start("Browser");
    drive1().setFocus();
    t->press(term::Key::Down);
    EXPECT_EQ(drive1().drive(), "d:");
    EXPECT_EQ(dir1().path(), "D:\\");
    // The selection stays at d:, and the key raises no Change, as the log at the end shows.
    t->press(term::Key::Down);  // already the last drive
    t->press(term::Key::F4);
    // The drop-down opens on the row below Drive1, over the first row of Dir1.
    EXPECT_NE(t->rowText(2).find("a:"), std::string::npos);
    // The highlight starts at the current d:, so one step up reaches c:, and Enter takes it.
    t->press(term::Key::Up);
    t->press(term::Key::Enter);
    EXPECT_EQ(drive1().drive(), "c:");
    EXPECT_EQ(file1().path(), "C:\\");
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Drive1 Change d:", "Dir1 Change D:\\", "File1 PathChange D:\\",
                       "Drive1 Change c:", "Dir1 Change C:\\", "File1 PathChange C:\\"}));
}

TEST_F(ListsTest, LongListsScrollWithTheWheelAndKeepTheSelectionInView) {
    // F0.TXT to F29.TXT sort between C.COM and README.TXT, so README.TXT ends up at index 33 of 34
    // files.
    for (int i = 0; i < 30; ++i) touch(c.path() / ("F" + std::to_string(i) + ".TXT"));
    t->start("Browser");
    file1().refresh();
    ASSERT_EQ(file1().listCount(), 34);
    // Three notches at three rows each bring the top index to 9.
    t->wheel(5, 20, 3);
    EXPECT_EQ(file1().topIndex(), 9);
    t->clickItem("Browser.File1", 33);
    EXPECT_EQ(file1().fileName(), "README.TXT");
    // Twelve rows are visible, so index 33 on the bottom row needs a top index of 33 - 12 + 1 =
    // 22.
    EXPECT_EQ(file1().topIndex(), 22);
    t->press(term::Key::Home);
    EXPECT_EQ(file1().topIndex(), 0);
    EXPECT_EQ(file1().fileName(), "A.EXE");
}

}  // namespace

namespace {

TEST_F(ListsTest, PointingTheListsAtTheRootAtLoadAppliesThePatternEvenWhenAlreadyThere) {
    auto design = browserDesign();
    // File1's own design pattern is "*.*", so a list with A.EXE alone shows that the combo's text
    // was applied. That takes a Change from Dir1 although the load handler sets the path it
    // already has.
    design.controls[3].caption = "*.EXE";
    t->engine().registerForm(design, [this](engine::Form& f) {
        bind(f);
        auto& dir = f.get<engine::DirListBox>("Dir1");
        f.onLoad([&dir] { dir.setPath("C:\\"); });
    });
    ASSERT_EQ(dos->currentDirectory(2).value, "C:\\");
    t->start("Browser");
    EXPECT_EQ(files(), (std::vector<std::string>{"A.EXE"}));
}

}  // namespace

namespace {

TEST(ListsOnTheMachine, ListsStartInTheDesktopDirectoryAndShareTheMachinesClock) {
    TempDir home, user;
    touch(home.path() / "TELE.DAT");
    // The machine and the driver get this same clock. It is declared before both, so it outlives
    // them.
    pc::ScriptedClock clock;
    pc::Machine machine(pc::MachineConfig::defaults(home.path(), user.path()), clock);
    TestDriver t(engine::Devices{.dos = &machine.dos()}, &clock);
    t.engine().registerForm(browserDesign());
    t.start("Browser");
    auto& file1 = t.get<engine::FileListBox>("Browser.File1");
    EXPECT_EQ(file1.path(), machine.desktopDirectory());
    EXPECT_NE(file1.listCount(), 0);
    auto ticks = machine.bios().ticks();
    t.advance(std::chrono::seconds(10));
    // The PC's timer runs at about 18.2 ticks a second, so 10 s give 182. The tolerance of 1
    // allows for the point within a tick at which counting began.
    EXPECT_NEAR(static_cast<double>(machine.bios().ticks() - ticks), 182.0, 1.0);
}

}  // namespace

namespace {

TEST_F(ListsTest, EndingTheProgramClosesTheFilesLeftOpen) {
    t->start("Browser");
    auto handle = dos->create("C:\\LEFT.TXT", 0);
    ASSERT_EQ(handle.error, pc::DosError::None);
    const std::string text = "kept";
    ASSERT_EQ(dos->write(handle.value, std::as_bytes(std::span(text))).error, pc::DosError::None);
    t->engine().endProgram();
    // The handle is no longer valid because endProgram() has already closed it. The size check
    // then shows that the four bytes written reached the host file.
    EXPECT_EQ(dos->close(handle.value), pc::DosError::InvalidHandle);
    EXPECT_EQ(fs::file_size(c.path() / "LEFT.TXT"), text.size());
}

// A directory of thousands of entries is felt: while each list reads it, the form shows the
// busy pointer and that list its count so far, and afterwards all is as it was.
TEST_F(ListsTest, ALongDirectoryShowsTheBusyPointerAndACountWhileItIsRead) {
    fs::create_directories(c.path() / "big");
    for (int i = 0; i < 5000; ++i) touch(c.path() / "big" / ("F" + std::to_string(i) + ".TXT"));
    t->start("Browser");
    auto& fe = dynamic_cast<term::HeadlessFrontEnd&>(t->engine().frontEnd());
    // The first row of each list, and the pointer, whenever the drive tells of progress.
    using Seen = std::tuple<std::size_t, int, std::string, std::string>;
    // Reads 16 cells of screen row 2 for each list, from column 2 for Dir1 and from column 19 for
    // File1.
    auto firstRows = [&] {
        return std::pair(t->rowText(2).substr(2, 16), t->rowText(2).substr(19, 16));
    };
    std::vector<Seen> seen;
    // Set after start(), so the first listing of the root is not recorded. By the time this
    // callback runs, the count and the busy pointer must already be on the screen.
    dos->drive(2)->setListingProgress([&](std::size_t n) {
        auto [dir, file] = firstRows();
        seen.emplace_back(n, fe.pointerShape(), dir, file);
    });
    // The root comes first and BIG sorts before GAMES and UTIL, so index 1 is BIG.
    t->doubleClickItem("Browser.Dir1", 1);
    // Progress comes every 2048 entries, so 5000 files give reports at 2048 and 4096 and none at
    // the end. Dir1 reads the directory first, while File1 still shows the old A.EXE. File1 reads
    // it next, when Dir1 already shows its new rows, starting with the root.
    const std::vector<Seen> expected = {
        {2048, 11, "Reading 2048    ", "A.EXE           "},
        {4096, 11, "Reading 4096    ", "A.EXE           "},
        {2048, 11, "C:\\             ", "Reading 2048    "},
        {4096, 11, "C:\\             ", "Reading 4096    "},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(fe.pointerShape(), 0);
    EXPECT_EQ(dir1().path(), "C:\\BIG");
    EXPECT_EQ(file1().listCount(), 5000);
    // The count has given way to the first name, and the ^ in the last cell is the top of the
    // scroll bar that 5000 files need in twelve rows.
    EXPECT_EQ(firstRows(),
              (std::pair<std::string, std::string>("C:\\             ", "F0.TXT         ^")));
}

}  // namespace
