#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "dos_fixture.h"

namespace pc {
namespace {

using Listing = std::vector<std::pair<std::string, unsigned>>;

class NamesOverHostTest : public DosOverHostTest {
  protected:
    Listing searched(std::string_view pattern, std::uint8_t mask, std::uint8_t keep = 0xFF) {
        Listing out;
        DiskTransferArea dta;
        for (auto e = dos->findFirst(pattern, mask, dta); e == DosError::None;
             e = dos->findNext(dta))
            out.emplace_back(dta.name(), dta.attributes() & keep);
        return out;
    }
    Listing named(std::string_view pattern, std::uint8_t mask, bool readOnly) {
        Listing out;
        for (const auto& e : dos->findNames(pattern, mask, readOnly).value)
            out.emplace_back(e.name, e.attributes);
        return out;
    }
};

TEST_F(NamesOverHostTest, FindNamesGivesWhatFindFirstAndFindNextGive) {
    c.write("plain.txt", "x");
    c.write(".profile", "x");
    c.write("locked.txt", "x");
    ::chmod((c / "locked.txt").c_str(), 0444);
    c.write("a rather long name.text", "x");
    std::filesystem::create_directories(c / "sub" / "deeper");
    c.write("sub/inner.txt", "x");
    ::mkfifo((c / "pipe").c_str(), 0644);
    std::filesystem::create_symlink(c / "sub", c / "linkdir");
    std::filesystem::create_symlink(c / "plain.txt", c / "link.txt");
    std::filesystem::create_symlink("/etc/passwd", c / "outside.txt");
    struct Case {
        const char* pattern;
        std::uint8_t mask;
    } cases[] = {
        {"C:\\*.*", 0x37}, {"C:\\*.*", 0},        {"C:\\*.TXT", 0x16},   {"C:\\SUB\\*.*", 0x10},
        {"C:\\SUB\\*", 0}, {"C:\\LOCKED.TXT", 0}, {"C:\\NONE*.*", 0x37},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(named(k.pattern, k.mask, true), searched(k.pattern, k.mask)) << k.pattern;
        auto withoutReadOnly = searched(k.pattern, k.mask, ~attr::ReadOnly & 0xFF);
        auto names = named(k.pattern, k.mask, false);
        // One name is looked up whole, read-only included.
        if (std::string_view(k.pattern) != "C:\\LOCKED.TXT") {
            EXPECT_EQ(names, withoutReadOnly) << k.pattern;
        }
    }
    EXPECT_EQ(dos->findNames("C:\\NONE*.*", 0x37, false).error, DosError::FileNotFound);
    EXPECT_EQ(dos->findNames("C:\\NODIR\\*.*", 0x37, false).error, DosError::PathNotFound);
}

// Every step waits out the file system's clock, so that each change shows in the
// directory's change time; the listing kept in between must never hide one.
TEST_F(NamesOverHostTest, AKeptListingShowsWhatAnotherProgramChangedAtTheNextSearch) {
    dynamic_cast<HostDrive&>(*dos->drive(2)).setSettleTime(std::chrono::milliseconds(20));
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : dos->findNames("C:\\*.*", 0x37, false).value) out.push_back(e.name);
        return out;
    };
    using Names = std::vector<std::string>;
    c.write("a.txt", "x");
    settle();
    EXPECT_EQ(names(), Names{"A.TXT"});
    EXPECT_EQ(names(), Names{"A.TXT"});
    c.write("b.txt", "x");
    EXPECT_EQ(names(), (Names{"A.TXT", "B.TXT"})) << "created at once after a search";
    settle();
    EXPECT_EQ(names(), (Names{"A.TXT", "B.TXT"}));
    EXPECT_EQ(readAll("C:\\B.TXT"), "x");
    std::filesystem::rename(c / "b.txt", c / ".b");
    EXPECT_EQ(readAll("C:\\B.TXT"), "error: " + describe(DosError::FileNotFound));
    EXPECT_EQ(readAll("C:\\B~1"), "x");
    EXPECT_EQ(names(), (Names{"B~1", "A.TXT"})) << "renamed";
    settle();
    EXPECT_EQ(names(), (Names{"B~1", "A.TXT"}));
    std::filesystem::remove(c / "a.txt");
    std::filesystem::create_directory(c / "a.txt");
    settle();
    auto listing = dos->findNames("C:\\*.*", 0x37, false).value;
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[0].attributes, attr::Hidden);
    EXPECT_EQ(listing[1].attributes, attr::Directory) << "a file replaced by a directory";
}

// Lookups of one name come from names kept across requests and carried over the drive's own
// creates; whatever another program did in between must show in the next lookup all the same.
TEST_F(NamesOverHostTest, ALookupAfterOwnCreatesSeesWhatAnotherProgramChanged) {
    auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
    c.write("a long name.txt", "first");
    EXPECT_EQ(readAll("C:\\ALONGN~1.TXT"), "first");
    for (const char* name : {"C:\\ONE.TXT", "C:\\TWO.TXT"}) {
        EXPECT_EQ(writeFile(name, "ours"), DosError::None);
        EXPECT_EQ(readAll("C:\\ALONGN~1.TXT"), "first") << "kept over " << name;
    }
    ASSERT_EQ(dos->makeDirectory("C:\\MADE"), DosError::None);
    ASSERT_EQ(dos->replaceFile("C:\\NEW.TXT", std::as_bytes(std::span("new", 3))), DosError::None);
    settle();
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* path;
        std::string expected;
    } changes[] = {
        {"another alias", [&] { c.write("a long namez.txt", "second"); }, "C:\\ALONGN~2.TXT",
         "second"},
        {"a name in lower case", [&] { c.write("three.txt", "3"); }, "C:\\THREE.TXT", "3"},
        {"an alias taken away", [&] { std::filesystem::remove(c / "a long name.txt"); },
         "C:\\ALONGN~2.TXT", "error: " + describe(DosError::FileNotFound)},
        {"ours replaced by a case variant",
         [&] {
             std::filesystem::remove(c / "ONE.TXT");
             c.write("one.txt", "theirs");
         },
         "C:\\ONE.TXT", "theirs"},
    };
    for (const auto& change : changes) {
        EXPECT_EQ(writeFile("C:\\OURS.TXT", "ours"), DosError::None);
        settle();
        change.make();
        EXPECT_EQ(readAll(change.path), change.expected) << change.what;
        EXPECT_EQ(readAll("C:\\MADE\\..\\NEW.TXT"), "new") << change.what;
        settle();
    }
    EXPECT_EQ(list("C:\\*.*"), (std::vector<std::string>{"MADE", "NEW.TXT", "OURS.TXT", "TWO.TXT",
                                                         "ALONGN~1.TXT", "ONE.TXT", "THREE.TXT"}));
}

// A temporary that a killed writer left holds an alias; when the next replacement in its
// directory sweeps it away (a directory is swept at most once a minute), the names after it
// move, and the name a listing would now give must open at once.
TEST_F(NamesOverHostTest, ANameAfterAnAbandonedTemporaryOpensOnceItIsSwept) {
    std::filesystem::create_directory(c / "sub");
    auto left = c.write("sub/.zz long name.txt.zelnew", "left by a killed writer");
    std::filesystem::last_write_time(
        left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    c.write("sub/zz long name.zel", "z");
    EXPECT_EQ(readAll("C:\\SUB\\ZZLONG~2.ZEL"), "z") << "the temporary sorts first";
    ASSERT_EQ(dos->replaceFile("C:\\SUB\\NEW.TXT", std::as_bytes(std::span("new", 3))),
              DosError::None);
    const bool swept = !std::filesystem::exists(left);
    EXPECT_EQ(readAll(swept ? "C:\\SUB\\ZZLONG~1.ZEL" : "C:\\SUB\\ZZLONG~2.ZEL"), "z");
    for (const auto& name : list("C:\\SUB\\*.*")) {
        if (name == "." || name == "..") continue;
        EXPECT_EQ(readAll("C:\\SUB\\" + name).find("error"), std::string::npos) << name;
    }
}

TEST_F(NamesOverHostTest, SameFileKnowsAHostFileByItselfNotByItsPath) {
    c.write("file.txt", "x");
    c.write("other.txt", "x");
    std::filesystem::create_symlink("file.txt", c / "link.txt");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\FILE.TXT", "C:\\FILE.TXT", true},   {"C:\\FILE.TXT", "C:\\LINK.TXT", true},
        {"C:\\FILE.TXT", "C:\\OTHER.TXT", false}, {"C:\\FILE.TXT", "C:\\NONE.TXT", false},
        {"C:\\NONE.TXT", "C:\\FILE.TXT", false},  {"C:\\FILE.TXT", "D:\\FILE.TXT", false},
    };
    for (const auto& k : cases) EXPECT_EQ(dos->sameFile(k.a, k.b), k.same) << k.a << " " << k.b;
}

// The desktop finds its own directory's DOS path by these names at start-up, so each must be
// the one the directory's listing gives, case variants, aliases and links included.
TEST_F(NamesOverHostTest, AHostDirectoryIsFoundUnderTheNameItsListingGives) {
    const std::vector<std::string> dirs = {"zel",     "ZEL",     "Two",      "two",  "TWO",
                                           "Desktop", "desktop", "Zel Home", "solo", "con"};
    for (const auto& dir : dirs) std::filesystem::create_directories(c / dir);
    std::filesystem::create_directories(c / "deep" / "inner");
    std::filesystem::create_symlink(outside.path(), c / "Solo");
    HostDrive& drive = dynamic_cast<HostDrive&>(*dos->drive(2));
    auto listed = [&](std::string_view name) {
        for (const auto& e : drive.listHost(c.path().string()).value)
            if (e.hostName == name) return e.shortName;
        return std::string("?");
    };
    for (const auto& dir : dirs) {
        auto path = drive.dosPathOf(c / dir);
        ASSERT_TRUE(path) << dir;
        EXPECT_EQ(*path, DosPath{listed(dir)}) << dir;
    }
    EXPECT_EQ(*drive.dosPathOf(c / "two"), DosPath{"TWO~2"});
    EXPECT_EQ(*drive.dosPathOf(c / "desktop"), DosPath{"DESKTO~1"});
    EXPECT_EQ(*drive.dosPathOf(c / "con"), DosPath{"CON~1"}) << "a device's name is no file's";
    EXPECT_EQ(*drive.dosPathOf(c / "solo"), DosPath{"SOLO"}) << "a link leading out claims nothing";
    EXPECT_EQ(*drive.dosPathOf(c / "deep" / "inner"), (DosPath{"DEEP", "INNER"}));
    EXPECT_FALSE(drive.dosPathOf(outside.path()));
}

}  // namespace
}  // namespace pc
