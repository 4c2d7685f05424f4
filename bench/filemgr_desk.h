#pragma once
// The file manager over a real machine for the benchmarks: C: and D: temporary host
// directories (C:\ZEL the desktop's own), no diskette drives, and the window driven by the
// engine's test driver. The peers run in the same process as child programs.

#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/dos_peer.h"
#include "filemgr/filepro.h"
#include "filemgr/reader.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "support/scripted_clock.h"
#include "support/temp_directory.h"
#include "support/test_driver.h"

namespace zel_bench {

struct FileDesk {
    FileDesk() {
        std::filesystem::create_directory(c / "ZEL");
        pc::MachineConfig config = pc::loadMachineConfig(c / "ZEL", user.path());
        config.drives = {};
        config.drives[2] = pc::DirDriveConfig{c.path()};
        config.drives[3] = pc::DirDriveConfig{d.path()};
        machine = std::make_unique<pc::Machine>(std::move(config), clock);
        t = std::make_unique<engine::TestDriver>(engine::Devices{.dos = &machine->dos()}, &clock);
        auto& files = engine::registerModule<filemgr::Filepro>(t->engine(), *machine);
        engine::registerModule<filemgr::Reader>(t->engine(), machine->dos(), files.viewer());
        t->engine().show("Filepro");
    }
    template <class T>
    T& get(const char* name) {
        return t->get<T>(std::string("Filepro.") + name);
    }

    pc::TempDirectory c, d, user;
    pc::ScriptedClock clock;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<engine::TestDriver> t;
};

// Seconds of the fastest of rounds runs of f, each after prepare (not timed).
template <class Prepare, class F>
double fastest(int rounds, Prepare prepare, F f) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// An in-process figure beside its peer's, with no verdict: nobody waits for it as such.
inline void report(const char* what, double ours, double peer, const char* peerName) {
    std::printf("%s (in-process): %.1f ms, %s %.1f ms: %.2fx\n", what, ours * 1e3, peerName,
                peer * 1e3, ours / peer);
}

}  // namespace zel_bench
