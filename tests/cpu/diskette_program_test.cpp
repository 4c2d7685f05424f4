// What a DOS program does to a diskette lands in the image, and the BIOS refuses the sectors
// a 1.44 MB diskette does not have.
#include "oracle_rig.h"

namespace cpu_test {

TEST(DiskettePrograms, CopyOntoTheImageIsThereForMtoolsAndFsck) {
    if (!have("nasm") || !have("mtype") || !have("fsck.fat")) GTEST_SKIP() << "tools missing";
    std::string big;
    for (int i = 0; big.size() < 5000; ++i) big += "block " + std::to_string(i) + "\r\n";
    OracleCase k{.name = "copy",
                 .source = "copy.asm",
                 .program = "FCOPY.COM",
                 .tail = " BIG.TXT A:\\COPY.TXT",
                 .seeds = {{"BIG.TXT", big}},
                 .diskette = true};
    Outcome o = runOurs(k, [&](const fs::path& image) {
        auto typed = diskette_test::run("mtype -i " + q(image) + " ::COPY.TXT");
        EXPECT_EQ(typed.output, big);
        auto listed = diskette_test::run("mdir -b -i " + q(image) + " ::");
        EXPECT_EQ(listed.output, "::/DATA.TXT\n::/COPY.TXT\n");
        auto verdict = diskette_test::fsck(image);
        EXPECT_TRUE(verdict.clean()) << verdict.output;
    });
    ASSERT_TRUE(o.ran) << o.failure;
    EXPECT_EQ(o.exitCode, 0);
}

TEST(DiskettePrograms, SectorsPastTheDisketteAreRefused) {
    if (!have("nasm") || !have("mkfs.fat")) GTEST_SKIP() << "tools missing";
    OracleCase k{.name = "bad reads",
                 .source = "disk.asm",
                 .program = "DISK.COM",
                 .tail = " X",
                 .diskette = true};
    Outcome o = runOurs(k);
    ASSERT_TRUE(o.ran) << o.failure;
    std::string out = o.files.at("STDOUT.LOG");
    std::size_t from = out.find("read 01 0013");
    ASSERT_NE(from, std::string::npos) << out;
    // sector not found past the track and past the last cylinder; time-out with no drive
    EXPECT_EQ(out.substr(from, out.find("verify") - from),
              "read 01 0013 0000 04!\r\n"
              "read 01 5001 0000 04!\r\n"
              "read 01 0001 0001 80!\r\n");
}

}  // namespace cpu_test
