#include "filemgr/pkunzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filemgr_desk.h"

namespace {

using filemgr::UnzipExit;
using fmtest::Desk;
using fmtest::q;
using fmtest::sh;
using fmtest::write;
namespace fs = std::filesystem;

struct Unzipped {
    UnzipExit exit;
    std::string said;
};

Unzipped unzip(Desk& desk, std::string_view archive, std::string_view target, char answer = 'n') {
    Unzipped r{};
    filemgr::UnzipConsole console{
        .say = [&](std::string_view l) { r.said += std::string(l) + "\n"; },
        .ask = [answer](std::string_view) { return answer; }};
    r.exit = filemgr::Pkunzip(desk.machine->dos(), archive, target, console);
    return r;
}

// C:\SRC holds deflated text, a stored binary, a long name and a subdirectory; C:\T.ZIP is
// Info-ZIP's archive of it.
void makeInfoZipArchive(Desk& desk) {
    std::string random(70000, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>(i * 2654435761u >> 13);
    write(desk.c / "SRC" / "a.txt", std::string(3000, 'a') + "\r\n");
    write(desk.c / "SRC" / "Long Name.txt", "long\n");
    write(desk.c / "SRC" / "sub" / "deeper" / "r.bin", random);
    auto made = sh("cd " + q(desk.c / "SRC") + " && zip -qr -n .bin ../T.ZIP .");
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// An archive with names Info-ZIP would never write, made by Python's zipfile.
void makeHostileArchive(const fs::path& zip) {
    std::string script =
        "import zipfile,sys\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "z.writestr('../escape.txt','out')\n"
        "z.writestr('a/../../escape2.txt','out')\n"
        "z.writestr('/tmp/zel-absolute.txt','out')\n"
        "z.writestr('C:evil.txt','out')\n"
        "i=zipfile.ZipInfo('link');i.external_attr=(0o120777<<16);z.writestr(i,'/etc/passwd')\n"
        "i=zipfile.ZipInfo('dev');i.external_attr=(0o020666<<16);z.writestr(i,'')\n"
        "z.writestr('good.txt','inside')\n";
    fs::path maker = zip.parent_path() / "make.py";
    write(maker, script);
    auto made = sh("python3 " + q(maker) + " " + q(zip));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    fs::remove(maker);
}

TEST(Pkunzip, ExtractsAnInfoZipArchiveOntoAHostDriveByteForByteWithNamesAsTheyAre) {
    Desk desk;
    makeInfoZipArchive(desk);
    fs::create_directory(desk.c / "OUT");
    Unzipped r = unzip(desk, "C:\\T.ZIP", "C:\\OUT\\");
    EXPECT_EQ(r.exit, UnzipExit::Ok) << r.said;
    EXPECT_EQ(sh("diff -r " + q(desk.c / "SRC") + " " + q(desk.c / "OUT")).exitCode, 0);
    EXPECT_NE(r.said.find("Extracting: C:\\OUT\\sub\\deeper\\r.bin"), std::string::npos) << r.said;
}

TEST(Pkunzip, ExtractsOntoADisketteImageWithValidShortNames) {
    Desk desk;
    makeInfoZipArchive(desk);
    Unzipped r = unzip(desk, "C:\\T.ZIP", "A:\\");
    EXPECT_EQ(r.exit, UnzipExit::Ok) << r.said;
    EXPECT_EQ(desk.mtype("LONGNAME.TXT").output, "long\n");
    EXPECT_EQ(desk.mtype("A.TXT").output, std::string(3000, 'a') + "\r\n");
    EXPECT_EQ(desk.mtype("SUB/DEEPER/R.BIN").output,
              pc::TempDirectory::read(desk.c / "SRC" / "sub" / "deeper" / "r.bin"));
    EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
}

TEST(Pkunzip, RefusesEscapesLinksAndDevicesAndStillExtractsTheRest) {
    Desk desk;
    fs::create_directories(desk.c / "DL" / "IN");
    makeHostileArchive(desk.c / "DL" / "BAD.ZIP");
    fs::remove("/tmp/zel-absolute.txt");
    Unzipped r = unzip(desk, "C:\\DL\\BAD.ZIP", "C:\\DL\\IN\\");
    EXPECT_EQ(r.exit, UnzipExit::Skipped) << r.said;
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "DL" / "IN" / "good.txt"), "inside");
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(desk.c.path()))
        found.push_back(fs::relative(e.path(), desk.c.path()).string());
    for (const auto& f : found) {
        EXPECT_EQ(f.find("escape"), std::string::npos) << f;
        EXPECT_EQ(f.find("evil"), std::string::npos) << f;
        EXPECT_NE(f, "DL/IN/link");
        EXPECT_NE(f, "DL/IN/dev");
    }
    EXPECT_FALSE(fs::exists("/tmp/zel-absolute.txt"));
    // The same onto a diskette image: only the good file arrives.
    Unzipped onA = unzip(desk, "C:\\DL\\BAD.ZIP", "A:\\");
    EXPECT_EQ(onA.exit, UnzipExit::Skipped);
    EXPECT_EQ(desk.mdir().output, "::/GOOD.TXT\n");
}

TEST(Pkunzip, AsksBeforeOverwritingAndKeepsTheFileWhenTheAnswerIsNo) {
    Desk desk;
    makeInfoZipArchive(desk);
    fs::create_directory(desk.c / "OUT");
    write(desk.c / "OUT" / "a.txt", "mine");
    Unzipped kept = unzip(desk, "C:\\T.ZIP", "C:\\OUT\\", 'n');
    EXPECT_EQ(kept.exit, UnzipExit::Skipped);
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "OUT" / "a.txt"), "mine");
    EXPECT_TRUE(fs::exists(desk.c / "OUT" / "Long Name.txt"));
    Unzipped replaced = unzip(desk, "C:\\T.ZIP", "C:\\OUT\\", 'a');
    EXPECT_EQ(replaced.exit, UnzipExit::Ok);
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "OUT" / "a.txt"), std::string(3000, 'a') + "\r\n");
}

TEST(Pkunzip, FailsClearlyOnMissingDamagedOrEncryptedArchives) {
    Desk desk;
    makeInfoZipArchive(desk);
    fs::create_directory(desk.c / "OUT");
    std::string whole = pc::TempDirectory::read(desk.c / "T.ZIP");
    write(desk.c / "CUT.ZIP", whole.substr(0, whole.size() / 2));
    write(desk.c / "JUNK.ZIP", "this is no zip archive at all");
    ASSERT_EQ(sh("cd " + q(desk.c / "SRC") + " && zip -q -P secret ../LOCKED.ZIP a.txt").exitCode,
              0);
    const struct {
        const char* archive;
        UnzipExit exit;
        const char* message;
    } cases[] = {
        {"C:\\NONE.ZIP", UnzipExit::NoArchive, "cannot find the archive C:\\NONE.ZIP"},
        {"", UnzipExit::NoArchive, "cannot find the archive"},
        {"C:\\CUT.ZIP", UnzipExit::Damaged, "PKUNZIP: "},
        {"C:\\JUNK.ZIP", UnzipExit::Damaged, "damaged or not a zip archive"},
        {"C:\\LOCKED.ZIP", UnzipExit::Skipped, "encrypted"},
    };
    for (const auto& k : cases) {
        Unzipped r = unzip(desk, k.archive, "C:\\OUT\\");
        EXPECT_EQ(r.exit, k.exit) << k.archive << "\n" << r.said;
        EXPECT_NE(r.said.find(k.message), std::string::npos) << r.said;
    }
    EXPECT_FALSE(fs::exists(desk.c / "OUT" / "sub" / "deeper" / "r.bin"));  // cut off: no part
}

TEST(Pkunzip, StopsOnAFullDisketteWithoutLeavingAPartialFile) {
    Desk desk;
    makeInfoZipArchive(desk);
    write(desk.user / "FILL.BIN", std::string(1457664 - 40960, 'f'));
    ASSERT_EQ(
        sh("mcopy -i " + q(desk.image) + " " + q(desk.user / "FILL.BIN") + " ::FILL.BIN").exitCode,
        0);
    Unzipped r = unzip(desk, "C:\\T.ZIP", "A:\\");
    EXPECT_EQ(r.exit, UnzipExit::WriteFailed) << r.said;
    EXPECT_EQ(sh("mdir -b -i " + q(desk.image) + " ::SUB/DEEPER").output, "");
    EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
}

TEST(Pkunzip, MakesValidShortNamesAndSafePaths) {
    const std::pair<const char*, const char*> names[] = {{"readme.txt", "README.TXT"},
                                                         {"Long Name.text", "LONGNAME.TEX"},
                                                         {"a.b.c", "AB.C"},
                                                         {"no_ext", "NO_EXT"},
                                                         {"we+ird;na=me", "WE_IRD_N"},
                                                         {".profile", "PROFILE"},
                                                         {"archive.tar.gz", "ARCHIVET.GZ"}};
    for (auto [in, out] : names) EXPECT_EQ(filemgr::ShortMemberName(in), out) << in;
    using Parts = std::vector<std::string>;
    EXPECT_EQ(filemgr::SafeMemberPath("a/b\\c.txt"), (Parts{"a", "b", "c.txt"}));
    EXPECT_EQ(filemgr::SafeMemberPath("./a/"), (Parts{"a"}));
    for (const char* bad : {"../x", "a/../../x", "/etc/x", "\\x", "C:x", ".."})
        EXPECT_FALSE(filemgr::SafeMemberPath(bad).has_value()) << bad;
}

}  // namespace
