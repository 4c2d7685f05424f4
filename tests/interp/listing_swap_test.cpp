// Listings cannot be led out of a drive by a directory swapped for a link while they read it:
// DIR at the prompt, find-first and the names the file lists show, whatever instant the swap
// falls on, list only what lies inside. ZEL_SWAP_SECONDS runs it longer than the default
// second (bench/listing_swaps.sh runs it for a minute and reports the rounds).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "interp/batch_fixture.h"

namespace {

using interp_test::BatchMachine;
namespace fs = std::filesystem;

TEST(ListingSwaps, NeverListWhatLiesOutsideTheDrive) {
    BatchMachine m;
    pc::TempDirectory outside;
    outside.write("OUTSIDE.TXT", "outside");
    fs::create_directories(m.c / "SUB");
    std::ofstream(m.c / "SUB" / "INSIDE.TXT") << "inside";

    std::atomic<bool> stop{false};
    std::jthread swapper([&] {
        const fs::path sub = m.c / "SUB", aside = m.c / "ASIDE";
        while (!stop) {
            std::error_code ec;
            fs::rename(sub, aside, ec);
            fs::create_directory_symlink(outside.path(), sub, ec);
            std::this_thread::yield();
            fs::remove(sub, ec);
            fs::rename(aside, sub, ec);
        }
    });
    const char* asked = std::getenv("ZEL_SWAP_SECONDS");
    const auto length = std::chrono::duration<double>(asked ? std::atof(asked) : 1.0);
    const auto end = std::chrono::steady_clock::now() + length;
    struct Counts {
        long rounds = 0, listedInside = 0, outsideListed = 0;
    } n;
    auto look = [&](bool inside, bool outsideName) {
        n.listedInside += inside;
        n.outsideListed += outsideName;
    };
    while (std::chrono::steady_clock::now() < end) {
        ++n.rounds;
        m.out.clear();
        m.ci->runCommand("DIR C:\\SUB");
        look(m.out.find("INSIDE") != std::string::npos, m.out.find("OUTSIDE") != std::string::npos);
        pc::DiskTransferArea dta;
        bool inside = false, outsideName = false;
        if (m.dos().findFirst("C:\\SUB\\*.*", 0x37, dta) == pc::DosError::None) {
            do {
                inside |= dta.name() == "INSIDE.TXT";
                outsideName |= dta.name() == "OUTSIDE.TXT";
            } while (m.dos().findNext(dta) == pc::DosError::None);
        }
        look(inside, outsideName);
        for (bool readOnly : {false, true}) {
            inside = outsideName = false;
            auto names = m.dos().findNames("C:\\SUB\\*.*", 0x37, readOnly);
            if (names) {
                for (const auto& e : names.value) {
                    inside |= e.name == "INSIDE.TXT";
                    outsideName |= e.name == "OUTSIDE.TXT";
                }
            }
            look(inside, outsideName);
        }
    }
    stop = true;
    swapper.join();
    std::cout << n.rounds << " rounds of four listings, " << n.listedInside
              << " listings showed the inside, " << n.outsideListed
              << " showed a name from outside\n";
    EXPECT_EQ(n.outsideListed, 0);
    EXPECT_GT(n.listedInside, 0) << "the listings never ran between the swaps";
}

}  // namespace
