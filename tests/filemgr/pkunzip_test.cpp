#include "filemgr/pkunzip.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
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

Unzipped unzip(Desk& desk, std::string_view archive, std::string_view target, char answer = 'n',
               filemgr::UnzipOptions options = {}) {
    Unzipped r{};
    filemgr::UnzipConsole console{
        .say = [&](std::string_view l) { r.said += std::string(l) + "\n"; },
        .ask = [answer](std::string_view) { return answer; }};
    r.exit = filemgr::Pkunzip(desk.machine->dos(), archive, target, console, options);
    return r;
}

// The names in a host directory, dot-files included.
std::vector<std::string> hostNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A directory of C: that holds little: a 2 MB tmpfs mounted there where this process may
// mount one, else a limit on the size of any file this process writes (RLIMIT_FSIZE, with
// SIGXFSZ ignored). Either way a write past it fails as a full disk really fails.
class SmallDisk {
  public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("zel-small", at.c_str(), "tmpfs", 0, "size=2m") == 0;
        if (mounted_) return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        } else {
            std::signal(SIGXFSZ, oldHandler_);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // Runs f with the limit in force when there is no tmpfs.
    template <class F>
    auto whileSmall(F f) {
        if (mounted_) return f();
        struct rlimit small = saved_;
        small.rlim_cur = 2 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto r = f();
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        return r;
    }

  private:
    fs::path at_;
    bool mounted_ = false;
    struct rlimit saved_ {};
    void (*oldHandler_)(int) = nullptr;
};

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

// Info-ZIP's archive of a stored text whose bytes are then damaged, or whose own header's
// CRC is: the CRC no longer matches.
std::string damagedArchive(Desk& desk, bool inHeader) {
    const std::string text = std::string(5000, 'x') + "the payload";
    write(desk.user / "MADE" / "PAYLOAD.TXT", text);
    write(desk.user / "MADE" / "OTHER.TXT", "other");
    EXPECT_EQ(sh("cd " + q(desk.user / "MADE") + " && zip -q -0 " + q(desk.c / "BAD.ZIP") +
                 " PAYLOAD.TXT OTHER.TXT")
                  .exitCode,
              0);
    std::string zip = pc::TempDirectory::read(desk.c / "BAD.ZIP");
    auto at = zip.find("the payload");
    EXPECT_NE(at, std::string::npos);
    // The first local header is PAYLOAD.TXT's, its CRC at offset 14.
    zip[inHeader ? 14 : at] ^= 0x20;
    write(desk.c / "BAD.ZIP", zip);
    return text;
}

// A member whose CRC is wrong is not delivered, on a host drive or a diskette, over an
// existing file (the user said yes) or onto no file: the run fails naming the member and the
// reason, nothing of it is left, an existing file is byte for byte what it was, and the
// sound member beside it arrives. The same for a member whose own header disagrees with the
// archive's directory about its CRC.
TEST(Pkunzip, AMemberWithABadCrcIsNotDeliveredAndAnExistingFileStays) {
    for (bool inHeader : {false, true}) {
        Desk desk;
        damagedArchive(desk, inHeader);
        fs::create_directories(desk.c / "NEW");
        fs::create_directories(desk.c / "OLD");
        write(desk.c / "OLD" / "PAYLOAD.TXT", "mine, whole");
        write(desk.user / "MINE.TXT", "mine, whole");
        sh("mcopy -i " + q(desk.image) + " " + q(desk.user / "MINE.TXT") + " ::PAYLOAD.TXT");
        for (const char* target : {"C:\\NEW\\", "C:\\OLD\\", "A:\\"}) {
            Unzipped r = unzip(desk, "C:\\BAD.ZIP", target, 'y');
            EXPECT_EQ(r.exit, UnzipExit::Damaged) << target << "\n" << r.said;
            EXPECT_NE(r.said.find(inHeader ? "PAYLOAD.TXT: Inconsistent CRC32 values"
                                           : std::string(target) + "PAYLOAD.TXT: ZIP bad CRC"),
                      std::string::npos)
                << r.said;
        }
        EXPECT_EQ(hostNames(desk.c / "NEW"), std::vector<std::string>{"OTHER.TXT"});
        EXPECT_EQ(hostNames(desk.c / "OLD"),
                  (std::vector<std::string>{"OTHER.TXT", "PAYLOAD.TXT"}));
        EXPECT_EQ(pc::TempDirectory::read(desk.c / "OLD" / "PAYLOAD.TXT"), "mine, whole");
        EXPECT_EQ(desk.mtype("PAYLOAD.TXT").output, "mine, whole");
        EXPECT_EQ(desk.mtype("OTHER.TXT").output, "other");
        EXPECT_EQ(sh("fsck.fat -n " + q(desk.image)).exitCode, 0);
    }
}

// An archive bomb: 64 MB of zeros in some 64 KB of archive, extracted into a directory of
// 2 MB. The run stops with a message, nothing of the member is left and a file it would have
// replaced is untouched; with a limit on how far a member may expand it is refused outright.
TEST(Pkunzip, AnArchiveBombFailsOnASmallDiskAndIsRefusedPastTheRatio) {
    Desk desk;
    fs::create_directories(desk.user / "MADE");
    ASSERT_EQ(sh("head -c 67108864 /dev/zero > " + q(desk.user / "MADE" / "ZEROS.BIN") + " && cd " +
                 q(desk.user / "MADE") + " && zip -q " + q(desk.c / "BOMB.ZIP") +
                 " ZEROS.BIN && rm ZEROS.BIN")
                  .exitCode,
              0);
    SmallDisk small(desk.c / "SMALL");
    write(desk.c / "SMALL" / "ZEROS.BIN", "the file that was there");
    Unzipped full =
        small.whileSmall([&] { return unzip(desk, "C:\\BOMB.ZIP", "C:\\SMALL\\", 'y'); });
    EXPECT_EQ(full.exit, UnzipExit::WriteFailed) << full.said;
    EXPECT_NE(full.said.find("C:\\SMALL\\ZEROS.BIN: "), std::string::npos) << full.said;
    EXPECT_EQ(hostNames(desk.c / "SMALL"), std::vector<std::string>{"ZEROS.BIN"});
    EXPECT_EQ(pc::TempDirectory::read(desk.c / "SMALL" / "ZEROS.BIN"), "the file that was there");

    fs::create_directories(desk.c / "OUT");
    Unzipped refused = unzip(desk, "C:\\BOMB.ZIP", "C:\\OUT\\", 'y',
                             filemgr::UnzipOptions{.ratio = 100, .floor = 1 << 20});
    EXPECT_EQ(refused.exit, UnzipExit::Skipped) << refused.said;
    EXPECT_NE(refused.said.find("ZEROS.BIN: refused: it expands past"), std::string::npos)
        << refused.said;
    EXPECT_TRUE(hostNames(desk.c / "OUT").empty());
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
