/*
 * Puts files into host directories under host names and checks what the DOS calls make of them:
 * short names, attributes, wildcard matches, sizes, current directories and error codes. Most
 * tests create the host side first and then look through findFirst and findNext or through the
 * fixture's list and readAll, so a wrong mapping shows as a wrong name or wrong contents. Others
 * go the opposite way, writing through DOS and checking with std::filesystem where the file
 * landed. Expected lists are compared sorted where only membership matters, and unsorted where the
 * order must repeat.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "dos_fixture.h"
#include "pc/dos/dos_names.h"

namespace pc {
namespace {

using Names = std::vector<std::string>;

// Takes its argument by value, so the caller's listing keeps its own order while the copy is
// sorted for comparison.
Names sorted(Names n) {
    std::sort(n.begin(), n.end());
    return n;
}

TEST_F(DosOverHostTest, EveryListedNameIsShortUniqueAndOpensItsOwnHostFile) {
    // The names clash on purpose. README.TXT and readme.txt differ only in case, X~1 already looks
    // like a shortened name, and others hold spaces, a non-ASCII letter or an extension of four
    // letters.
    Names hosts = {"README.TXT",          "readme.txt", "my file.txt", "caf\xC3\xA9.txt",
                   "Long File Name.text", "X~1",        "notes"};
    // All twelve begin with the same eight characters, so cutting them short cannot tell them
    // apart, and there are more of them than a single digit from 1 to 9 could number.
    for (int i = 0; i < 12; ++i)
        hosts.push_back("chapter " + std::to_string(i) + " of the book.txt");
    // Each file holds its own host name, so what is read back through a short name tells which
    // host file was really opened.
    for (const auto& h : hosts) c.write(h, h);

    Names listed = list("C:\\*.*");
    ASSERT_EQ(listed.size(), hosts.size());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), hosts.size());
    std::set<std::string> contents;
    for (const auto& name : listed) {
        EXPECT_TRUE(isValidShortName(name)) << name;
        contents.insert(readAll("C:\\" + name));
    }
    // If two short names opened the same host file, the set would hold fewer than the 19 names
    // written.
    EXPECT_EQ(contents, std::set<std::string>(hosts.begin(), hosts.end()));
    // This compares unsorted lists, so the order has to repeat as well as the names.
    EXPECT_EQ(list("C:\\*.*"), listed) << "a second listing gives the same names";
    EXPECT_EQ(readAll("C:\\README.TXT"), "README.TXT");
    // The host name that is already a valid DOS name keeps it, and the lower-case variant takes
    // the numbered one.
    EXPECT_EQ(readAll("C:\\README~1.TXT"), "readme.txt");
    EXPECT_EQ(readAll("C:\\X~1"), "X~1") << "a host file named like an alias keeps its name";
}

TEST_F(DosOverHostTest, LookupsIgnoreCase) {
    c.write("tele.dat", "numbers");
    c.write("Sub Dir/Inner.Txt", "inner");
    // The bare tele.dat has neither drive nor directory and so goes through the current ones. The
    // last path shows that a forward slash separates as well as a backslash.
    for (const char* path :
         {"C:\\TELE.DAT", "c:\\tele.dat", "C:\\Tele.Dat", "tele.dat", "c:/tele.dat"}) {
        EXPECT_EQ(readAll(path), "numbers") << path;
    }
    // The space is dropped from Sub Dir and a number is added, although the six letters left would
    // fit by themselves.
    EXPECT_EQ(readAll("c:\\subdir~1\\inner.txt"), "inner");
}

TEST_F(DosOverHostTest, AttributesComeFromTheHost) {
    c.write("plain.txt", "x");
    c.write(".profile", "x");
    c.write("locked.txt", "x");
    ::chmod((c / "locked.txt").c_str(), 0444);
    std::filesystem::create_directory(c / "folder");
    ::mkfifo((c / "pipe").c_str(), 0644);

    std::map<std::string, std::uint8_t> attributes;
    DiskTransferArea dta;
    // The mask has to admit hidden, system and directory entries, or three of the five expected
    // below would be missing.
    ASSERT_EQ(dos->findFirst("C:\\*.*", 0x37, dta), DosError::None);
    // findFirst has already filled the area with the first entry, so it is recorded before
    // findNext overwrites it.
    do attributes[dta.name()] = dta.attributes();
    while (dos->findNext(dta) == DosError::None);

    // A leading dot makes a file hidden and is lost from its short name. A host file without write
    // permission is read-only, and a pipe, being neither file nor directory, shows as a system
    // entry.
    std::map<std::string, std::uint8_t> expected = {
        {"PLAIN.TXT", 0},
        {"PROFIL~1", attr::Hidden},
        {"LOCKED.TXT", attr::ReadOnly},
        {"FOLDER", attr::Directory},
        {"PIPE", attr::System},
    };
    EXPECT_EQ(attributes, expected);
}

TEST_F(DosOverHostTest, AnImmutableFileIsReadOnlyEvenForTheSuperuser) {
    auto file = c.write("frozen.txt", "x");
    // Setting the flag needs privileges and a file system that supports it, so a failed command
    // skips the test.
    if (std::system(("chattr +i " + file.string() + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "this file system does not take the immutable flag";
    }
    EXPECT_EQ(dos->attributes("C:\\FROZEN.TXT").value, attr::ReadOnly);
    EXPECT_EQ(dos->open("C:\\FROZEN.TXT", OpenMode::Write).error, DosError::AccessDenied);
    EXPECT_EQ(dos->deleteFile("C:\\FROZEN.TXT"), DosError::AccessDenied);
    // An immutable file cannot be deleted, so the flag must go before the directory is cleaned up.
    // The checks above are EXPECT, not ASSERT, so that a failure still reaches this line.
    std::system(("chattr -i " + file.string()).c_str());
}

TEST_F(DosOverHostTest, TheMaskDecidesWhichSpecialEntriesAreListed) {
    c.write("top.txt", "x");
    std::filesystem::create_directory(c / "rootdir");
    c.write("sub/file.txt", "x");
    c.write("sub/.secret", "x");
    std::filesystem::create_directory(c / "sub" / "inner");
    // Hidden and directory bits add entries to the ordinary files, while the volume label bit
    // alone lists none of them. The dot entries appear in SUB but not in the root, and only when
    // the pattern matches them, so *.TXT leaves them out.
    struct Case {
        const char* pattern;
        std::uint8_t mask;
        Names expected;
    } cases[] = {
        {"C:\\SUB\\*.*", 0, {"FILE.TXT"}},
        {"C:\\SUB\\*.*", attr::Hidden, {"FILE.TXT", "SECRET~1"}},
        {"C:\\SUB\\*.*", attr::Directory, {".", "..", "FILE.TXT", "INNER"}},
        {"C:\\SUB\\*.TXT", attr::Directory, {"FILE.TXT"}},
        {"C:\\*.*", attr::Directory, {"ROOTDIR", "SUB", "TOP.TXT"}},
        {"C:\\*.*", attr::VolumeLabel, {}},
    };
    for (const auto& k : cases) {
        // The mask is widened to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(sorted(list(k.pattern, k.mask)), sorted(k.expected))
            << k.pattern << " mask " << int{k.mask};
    }
}

TEST_F(DosOverHostTest, WildcardsMatchAsDosMatchesThem) {
    for (const char* h :
         {"readme.txt", "readme", "a.txt", "ab.txt", "abc.txt", "game.exe", "game.ex"}) {
        c.write(h, "x");
    }
    // A question mark at the end of a name or extension also matches nothing, so A?.TXT finds
    // A.TXT and GAME.EX? finds GAME.EX. A star without a dot matches only names that have no
    // extension.
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"C:\\*.*", {"A.TXT", "AB.TXT", "ABC.TXT", "GAME.EX", "GAME.EXE", "README", "README.TXT"}},
        {"C:\\*.TXT", {"A.TXT", "AB.TXT", "ABC.TXT", "README.TXT"}},
        {"C:\\A?.TXT", {"A.TXT", "AB.TXT"}},
        {"C:\\*", {"README"}},
        {"C:\\GAME.EX?", {"GAME.EX", "GAME.EXE"}},
        {"c:\\game.exe", {"GAME.EXE"}},
        {"C:\\NOTHING.*", {}},
    };
    for (const auto& k : cases) EXPECT_EQ(sorted(list(k.pattern)), sorted(k.expected)) << k.pattern;
    DiskTransferArea dta;
    EXPECT_EQ(dos->findFirst("C:\\NOTHING.*", 0x27, dta), DosError::FileNotFound);
    // A missing directory is told apart from an existing one in which nothing matches.
    EXPECT_EQ(dos->findFirst("C:\\NODIR\\*.*", 0x27, dta), DosError::PathNotFound);
}

TEST_F(DosOverHostTest, EachFindFirstReadsTheDirectoryAfresh) {
    c.write("first.txt", "x");
    EXPECT_EQ(list("C:\\*.*"), Names{"FIRST.TXT"});
    c.write("second.txt", "x");
    std::filesystem::remove(c / "first.txt");
    EXPECT_EQ(list("C:\\*.*"), Names{"SECOND.TXT"});
}

TEST_F(DosOverHostTest, ALargeDirectoryListsEveryEntryWithItsOwnSize) {
    constexpr int Count = 2100;  // enough for the lookups to be shared out
    for (int i = 0; i < Count; ++i) {
        // Sizes run from 0 to 100 and then start again, so entries 0 and 101 are both empty. Over
        // 2100 files each size from 0 to 79 comes 21 times and the rest 20 times.
        c.write("entry number " + std::to_string(i) + ".dat", std::string(i % 101, 'e'));
    }
    std::map<std::string, std::uint32_t> sizes;
    DiskTransferArea dta;
    ASSERT_EQ(dos->findFirst("C:\\*.DAT", 0x27, dta), DosError::None);
    do sizes[dta.name()] = dta.size();
    while (dos->findNext(dta) == DosError::None);
    // The map is keyed by short name, so two entries given the same name would make it smaller
    // than Count.
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(Count));
    std::map<std::uint32_t, int> bySize;
    int sample = 0;
    for (const auto& [name, size] : sizes) {
        ++bySize[size];
        // Every 300th name, seven in all, is looked up by itself and must give the size that the
        // full listing gave.
        if (sample++ % 300) continue;
        DiskTransferArea one;
        ASSERT_EQ(dos->findFirst("C:\\" + name, 0x27, one), DosError::None) << name;
        EXPECT_EQ(one.size(), size) << name;
    }
    EXPECT_EQ(bySize.size(), 101u);
}

TEST_F(DosOverHostTest, FindFirstFillsTheTransferArea) {
    c.write("data.bin", std::string(70000, 'z'));
    DiskTransferArea dta;
    ASSERT_EQ(dos->findFirst("C:\\DATA.BIN", 0x27, dta), DosError::None);
    // 70000 is 0x11170, stored low byte first as 70, 11 and 01. It is above 65535, so the third
    // byte is needed to get it right.
    EXPECT_EQ(dta.bytes[26] | dta.bytes[27] << 8 | dta.bytes[28] << 16, 70000);
    EXPECT_EQ(dta.size(), 70000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dta.bytes[30])), "DATA.BIN");
    EXPECT_NE(dta.written().date, 0);
    EXPECT_EQ(dos->findNext(dta), DosError::NoMoreFiles);
}

TEST_F(DosOverHostTest, NoPathLeavesTheDrive) {
    outside.write("secret.txt", "outside");
    c.write("inside.txt", "inside");
    // Two links lead out of the drive, one to a directory and one to a file, and a third stays
    // inside. Only the last may be listed or opened.
    std::filesystem::create_directory_symlink(outside.path(), c / "escape");
    std::filesystem::create_symlink(outside / "secret.txt", c / "leak.txt");
    std::filesystem::create_symlink(c / "inside.txt", c / "alias.txt");
    // Climbs further than the drive is deep. If it left the root, the path built from it below
    // could reach the outside directory through /tmp.
    std::string up = "C:\\..\\..\\..\\..\\..\\..\\..\\..";
    auto name = outside.path().filename().string();

    EXPECT_EQ(sorted(list("C:\\*.*")), (Names{"ALIAS.TXT", "INSIDE.TXT"}));
    EXPECT_EQ(readAll("C:\\ALIAS.TXT"), "inside") << "a link within the drive is followed";
    for (const std::string& path :
         Names{"C:\\LEAK.TXT", "C:\\ESCAPE\\SECRET.TXT", up + "\\tmp\\" + name + "\\secret.txt"}) {
        EXPECT_EQ(readAll(path).substr(0, 6), "error:") << path;
    }
    EXPECT_EQ(readAll(up + "\\INSIDE.TXT"), "inside") << ".. at the root stays at the root";
    EXPECT_EQ(dos->changeDirectory("C:\\ESCAPE"), DosError::PathNotFound);
    EXPECT_EQ(dos->create("C:\\ESCAPE\\NEW.TXT", 0).error, DosError::PathNotFound);
    // The error code alone would not show whether a file had been made at the far end of the link,
    // so the host is asked too.
    EXPECT_FALSE(std::filesystem::exists(outside / "NEW.TXT"));
}

TEST_F(DosOverHostTest, EachDriveKeepsItsOwnCurrentDirectory) {
    ASSERT_EQ(dos->makeDirectory("C:\\WORK"), DosError::None);
    ASSERT_EQ(dos->makeDirectory("D:\\OTHER"), DosError::None);
    EXPECT_EQ(dos->changeDirectory("C:\\WORK"), DosError::None);
    // Without a backslash after the colon the path starts from the current directory of D:, not
    // from that of C:.
    EXPECT_EQ(dos->changeDirectory("d:other"), DosError::None);
    EXPECT_EQ(dos->currentDrive(), 2) << "changing directory never changes the drive";
    EXPECT_EQ(dos->currentDirectory(2).value, "C:\\WORK");
    EXPECT_EQ(dos->currentDirectory(3).value, "D:\\OTHER");
    EXPECT_EQ(writeFile("HERE.TXT", "c"), DosError::None);
    EXPECT_EQ(writeFile("D:THERE.TXT", "d"), DosError::None);
    EXPECT_TRUE(std::filesystem::exists(c / "WORK" / "HERE.TXT"));
    EXPECT_TRUE(std::filesystem::exists(d / "OTHER" / "THERE.TXT"));
    // Resolving works on the path alone here: no X was ever created.
    EXPECT_EQ(dos->resolve("..\\X").value.text(), "C:\\X");
    EXPECT_EQ(dos->changeDirectory(".."), DosError::None);
    // The first step goes from WORK to the root. The second has nowhere to go, yet succeeds and
    // stays there.
    EXPECT_EQ(dos->changeDirectory(".."), DosError::None);
    EXPECT_EQ(dos->currentDirectory(2).value, "C:\\");
    EXPECT_EQ(dos->changeDirectory("C:\\HERE.TXT"), DosError::PathNotFound);
    EXPECT_EQ(dos->changeDirectory("C:\\MISSING"), DosError::PathNotFound);
    EXPECT_EQ(dos->setCurrentDrive(3), DosError::None);
    // D: still has the directory set while C: was current, so a bare name now lands in it.
    EXPECT_EQ(dos->resolve("THERE.TXT").value.text(), "D:\\OTHER\\THERE.TXT");
    EXPECT_EQ(dos->setCurrentDrive(7), DosError::InvalidDrive);
}

TEST_F(DosOverHostTest, MalformedPathsAreRefused) {
    // An unusable directory part gives PathNotFound, be it too long, empty between two
    // backslashes, badly named or missing. A fault in the last name alone, such as a wildcard,
    // gives FileNotFound.
    struct Case {
        std::string path;
        DosError expected;
    } cases[] = {
        {"C:\\" + std::string(200, 'A'), DosError::PathNotFound},
        {"Q:\\FILE.TXT", DosError::InvalidDrive},
        {"1:\\FILE.TXT", DosError::InvalidDrive},
        {"C:\\A\\\\B", DosError::PathNotFound},
        {"C:\\BAD NAME\\X", DosError::PathNotFound},
        {"C:\\MISSING\\FILE.TXT", DosError::PathNotFound},
        {"C:\\MISSING.TXT", DosError::FileNotFound},
        {"C:\\*.TXT", DosError::FileNotFound},
    };
    for (const auto& k : cases)
        EXPECT_EQ(dos->open(k.path, OpenMode::Read).error, k.expected) << k.path;
}

}  // namespace
}  // namespace pc
