#include "pc/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pc {
namespace {

TEST(DosNames, ValidShortNamesAreUpperCaseEightDotThree) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"README.TXT", true},   {"A", true},           {"ABCDEFGH.IJK", true}, {"X~1", true},
        {"$&'()-@^.{}~", true}, {"readme.txt", false}, {"ABCDEFGHI", false},   {"A.ABCD", false},
        {".TXT", false},        {"A.", false},         {"A B", false},         {"A.B.C", false},
        {"A+B", false},         {"", false},           {"CAF\xC3\x89", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidShortName(c.name), c.valid) << c.name;
}

TEST(DosNames, CanonicalNameUpperCasesAndCutsEachField) {
    struct Case {
        const char* component;
        bool wildcards;
        std::optional<std::string> expected;
    } cases[] = {
        {"readme.txt", false, "README.TXT"},
        {"longfilename.text", false, "LONGFILE.TEX"},
        {"NAME.", false, "NAME"},
        {"*.*", true, "*.*"},
        {"*.*", false, std::nullopt},
        {"a?c", true, "A?C"},
        {"a b.txt", false, std::nullopt},
        {"a.b.c", false, std::nullopt},
        {".txt", false, std::nullopt},
        {"a,b", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicalShortName(c.component, c.wildcards), c.expected) << c.component;
    }
}

TEST(DosNames, WildcardsMatchWithinTheNameAndExtensionFields) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*.*", "..", true},
        {"*.TXT", "README.TXT", true},
        {"*.TXT", "README", false},
        {"*.TXT", "A.TX", false},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"R*.T*", "README.TXT", true},
        {"A?.TXT", "A.TXT", true},
        {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false},
        {"README.TXT", "README.TXT", true},
        {"README.TXT", "README.TX", false},
        {"AB*CD.*", "ABXYZ.Q", true},  // everything after '*' in a field is ignored
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"????????.???", "A", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

std::vector<std::string> shortNamesOf(std::vector<std::string> hosts) {
    std::sort(hosts.begin(), hosts.end());
    return assignShortNames(hosts);
}

TEST(DosNames, AliasesFollowTheBuildingRules) {
    struct Case {
        std::vector<std::string> hosts;  // sorted bytewise
        std::vector<std::string> expected;
    } cases[] = {
        {{"Long File Name.text"}, {"LONGFI~1.TEX"}},
        {{"my file.txt"}, {"MYFILE~1.TXT"}},
        {{"a.b.c.txt"}, {"ABC~1.TXT"}},
        {{"a+b=c"}, {"A_B_C~1"}},
        {{".bashrc"}, {"BASHRC~1"}},
        {{"caf\xC3\xA9.txt"}, {"CAF_~1.TXT"}},  // one '_' for the whole accented letter
        {{"README.TXT", "readme.txt"}, {"README.TXT", "README~1.TXT"}},
        {{"LONGNA~1.TEX", "longname.text"}, {"LONGNA~1.TEX", "LONGNA~2.TEX"}},
        {{"Makefile", "makefile.am"}, {"MAKEFILE", "MAKEFILE.AM"}},
        // DOS opens its devices by these names, so files are reached by an alias.
        {{"COM4", "aux.txt", "com5", "lpt4.c", "prn"},
         {"COM4~1", "AUX~1.TXT", "COM5", "LPT4.C", "PRN~1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(assignShortNames(c.hosts), c.expected) << c.hosts.front();
    }
}

TEST(DosNames, ManyNamesSharingAPrefixGetDistinctStableAliases) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 150; ++i) hosts.push_back("report for year " + std::to_string(i) + ".doc");
    auto first = shortNamesOf(hosts);
    std::set<std::string> unique(first.begin(), first.end());
    EXPECT_EQ(unique.size(), hosts.size());
    for (const auto& n : first) EXPECT_TRUE(isValidShortName(n)) << n;
    EXPECT_TRUE(unique.count("REPORT~9.DOC"));
    EXPECT_TRUE(unique.count("REPOR~10.DOC"));
    EXPECT_TRUE(unique.count("REPO~100.DOC"));
    std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
    EXPECT_EQ(shortNamesOf(reversed), first);
}

}  // namespace
}  // namespace pc
