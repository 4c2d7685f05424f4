// The notes' files under an unkind world: appends cut short, and a desktop killed at any
// instant while it saves or deletes a note.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "calendar/date_notes.h"
#include "calendar_desk.h"
#include "pc/dos/host_drive.h"
#include "pc/dos/host_replace.h"

namespace {

using caltest::Desk;

// 19 May 1993; the new note goes on the 20th, cell 25.
TEST(CutShortAppends, AreNoLineAndTheNextNoteWritesOverThem) {
    struct Case {
        const char* list;
        const char* after;
    } cases[] = {
        {"05-03-93.008\r\n05-2", "05-03-93.008\r\n05-20-93.025\r\n"},
        {"05-03-93.008\r\n05-19-93.024 and much more than a line\x1a",
         "05-03-93.008\r\n05-20-93.025\r\n"},
        {"05-03-93.008\r", "05-03-93.008\r05-20-93.025\r\n"},
        // A whole entry that only lacks its line end, as a hand edit leaves it, stays.
        {"05-03-93.008", "05-03-93.008\r\n05-20-93.025\r\n"},
    };
    for (const auto& k : cases) {
        Desk desk{{1993, 5, 19}};
        desk.home.write("DATES.DAT", k.list);
        desk.start();
        EXPECT_EQ(desk.cell(8).foreColor(), 12) << k.list;
        EXPECT_EQ(desk.cell(24).foreColor(), 14) << k.list;
        desk.t->answerNextInput("New");
        desk.doubleClickCell(25);
        EXPECT_EQ(desk.file("DATES.DAT"), k.after) << k.list;
        EXPECT_EQ(desk.file("05-20-93.025"), "New\r\n");
    }
}

// A child saves and deletes notes without end; it is killed at a random instant, a hundred
// times. Each time the note's file holds one of its versions whole, and the list reads as one
// of the lists it went through.
TEST(KilledWhileSaving, LeavesEveryFileOldOrNewNeverPartial) {
    pc::TempDirectory home;
    const std::string base = "05-03-93.008\r\n";
    const std::string longText(3000, 'L');
    home.write("DATES.DAT", base);
    std::mt19937 random(20261225);
    for (int run = 0; run < 100; ++run) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<std::unique_ptr<pc::Drive>> drives(26);
            drives[2] = std::make_unique<pc::HostDrive>(home.path());
            pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
            for (bool longOne = false;; longOne = !longOne) {
                calendar::writeNote(dos, "05-20-93.025", longOne ? longText : "short");
                calendar::addToDatesList(dos, "05-20-93.025");
                calendar::removeFromDatesList(dos, "05-20-93.025");
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        std::string note = pc::TempDirectory::read(home.path() / "05-20-93.025");
        EXPECT_TRUE(note.empty() || note == "short\r\n" || note == longText + "\r\n")
            << "run " << run << ": a note of " << note.size() << " bytes";
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home.path());
        pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
        auto list = calendar::readDatesList(dos);
        ASSERT_EQ(list.error, pc::DosError::None);
        const bool old = list.lines == std::vector<std::string>{"05-03-93.008"};
        const bool added = list.lines == std::vector<std::string>{"05-03-93.008", "05-20-93.025"};
        EXPECT_TRUE(old || added) << "run " << run << ": "
                                  << pc::TempDirectory::read(home.path() / "DATES.DAT");
        // The next run starts from the old list.
        home.write("DATES.DAT", base);
    }
    // What a killed save left beside the files is taken over by the next save of each.
    {
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home.path());
        pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
        ASSERT_EQ(calendar::writeNote(dos, "05-20-93.025", "last"), pc::DosError::None);
        ASSERT_EQ(calendar::removeFromDatesList(dos, "05-20-93.025"), pc::DosError::None);
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"05-20-93.025", "DATES.DAT"}));
}

// The notes' directory as a restart finds it: the names of its files, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct HostDos {
    explicit HostDos(const std::filesystem::path& home) {
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(home);
        dos = std::make_unique<pc::Dos>(std::move(drives), pc::DosVersionNumber{}, 2);
    }
    std::unique_ptr<pc::Dos> dos;
};

// A save or a delete cut short at each step, as the journal then names it: the next read of
// the list finishes it, so the list names every note file and no line outlives its file.
TEST(CutShortChanges, AreFinishedByTheNextRead) {
    struct Case {
        const char* what;
        const char* journal;
        const char* list;
        bool file;
        const char* listAfter;
        bool fileAfter;
    } cases[] = {
        {"save before the note's file", "+05-20-93.025", "05-03-93.008\r\n", false,
         "05-03-93.008\r\n", false},
        {"save before the line", "+05-20-93.025", "05-03-93.008\r\n", true,
         "05-03-93.008\r\n05-20-93.025\r\n", true},
        {"save after the line", "+05-20-93.025", "05-03-93.008\r\n05-20-93.025\r\n", true,
         "05-03-93.008\r\n05-20-93.025\r\n", true},
        {"delete before the list", "-05-20-93.025", "05-20-93.025\r\n05-03-93.008\r\n", true,
         "05-03-93.008\r\n", false},
        {"delete before the file", "-05-20-93.025", "05-03-93.008\r\n", true, "05-03-93.008\r\n",
         false},
        {"a journal of nothing known", "?junk", "05-03-93.008\r\n", true, "05-03-93.008\r\n", true},
    };
    for (const auto& k : cases) {
        pc::TempDirectory home;
        home.write("DATES.DAT", k.list);
        home.write("DATES.JNL", std::string(k.journal) + "\r\n");
        if (k.file) home.write("05-20-93.025", "Note\r\n");
        HostDos h(home.path());
        auto list = calendar::readDatesList(*h.dos);
        EXPECT_EQ(list.error, pc::DosError::None) << k.what;
        EXPECT_EQ(pc::TempDirectory::read(home.path() / "DATES.DAT"), k.listAfter) << k.what;
        EXPECT_EQ(std::filesystem::exists(home.path() / "05-20-93.025"), k.fileAfter) << k.what;
        EXPECT_FALSE(std::filesystem::exists(home.path() / "DATES.JNL")) << k.what;
    }
}

// The calendar's own saves and deletes, killed at random instants a hundred times, each
// followed by a restart (the desktop's sweep of its directory, then a read of the list):
// nothing is orphaned. Every line names a note file there, every note file is named by a
// line, and nothing else is left beside them.
TEST(KilledWhileSaving, LeavesNoOrphanedNoteOrTemporaryAfterARestart) {
    pc::TempDirectory home;
    home.write("DATES.DAT", "05-03-93.008\r\n");
    home.write("05-03-93.008", "Kept\r\n");
    const char* names[] = {"05-20-93.025", "05-21-93.026"};
    std::mt19937 random(20270102);
    for (int run = 0; run < 100; ++run) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HostDos h(home.path());
            for (unsigned n = 0;; ++n) {
                const char* name = names[n % 2];
                calendar::saveNote(*h.dos, name, std::string(1 + n % 3000, 'n'));
                if (n % 3 != 0) calendar::dropNote(*h.dos, name);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        pc::removeAbandonedTemporaries(home.path(), std::chrono::system_clock::now());
        HostDos h(home.path());
        auto list = calendar::readDatesList(*h.dos);
        ASSERT_EQ(list.error, pc::DosError::None);
        std::vector<std::string> expected{"DATES.DAT"};
        for (const auto& line : list.lines) {
            EXPECT_TRUE(std::filesystem::exists(home.path() / line))
                << "run " << run << ": " << line;
            if (std::find(expected.begin(), expected.end(), line) == expected.end())
                expected.push_back(line);
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(namesIn(home.path()), expected) << "run " << run;
    }
}

// A real file system that fills up: saving over a note or deleting one fails with the disk
// full, and the old note and list stay whole, with nothing left beside them. (An append may
// still fit in the list's last block.)
TEST(FullDisk, KeepsTheOldNoteAndTheOldList) {
    pc::TempDirectory home;
    if (::mount("tmpfs", home.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        const std::filesystem::path& p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{home.path()};
    const std::string list = "05-03-93.008\r\n05-19-93.024\r\n";
    home.write("DATES.DAT", list);
    home.write("05-19-93.024", "Dentist\r\n");
    home.write("FILLER", std::string(60 * 1024, 'f'));  // what is left is less than a note
    std::vector<std::unique_ptr<pc::Drive>> drives(26);
    drives[2] = std::make_unique<pc::HostDrive>(home.path());
    pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);

    EXPECT_EQ(calendar::writeNote(dos, "05-19-93.024", std::string(8000, 'n')),
              pc::DosError::DiskFull);
    EXPECT_EQ(pc::TempDirectory::read(home.path() / "05-19-93.024"), "Dentist\r\n");
    home.write("FILLER", std::string(64 * 1024, 'f'));  // now not a byte is left
    EXPECT_NE(calendar::removeFromDatesList(dos, "05-03-93.008"), pc::DosError::None);
    EXPECT_EQ(pc::TempDirectory::read(home.path() / "DATES.DAT"), list);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"05-19-93.024", "DATES.DAT", "FILLER"}));
}

}  // namespace
