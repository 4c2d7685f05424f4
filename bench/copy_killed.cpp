// CopyFile over a good file, killed with SIGKILL at random instants within the time a whole
// copy takes: on a host drive (a 64 MB file over a 1 MB one) and on a 1.44 MB diskette image
// (700 KB over 300 KB). Each round counts what the destination holds afterwards: the old file,
// the new one, or anything else (a broken round). The peer is the same rounds of a copy that
// writes over the destination in place, as a plain create does. Goal: no broken round.
// The figures are whole child processes killed; the bench claims nothing about time.
//
// usage: bench_copy_killed [HOST_ROUNDS] [DISKETTE_ROUNDS] [MEGABYTES]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/filemgr/killed_copy.h"

namespace {

// The peer: the destination cut and written over, whole only once the copy ends.
void copyInPlace(const killed_copy::Drives& drives, const char* source, const char* destination) {
    pc::Machine machine(drives.config());
    auto& dos = machine.dos();
    auto in = dos.open(source, pc::OpenMode::Read);
    auto out = dos.create(destination, 0);
    if (!in || !out) return;
    std::string buffer(1 << 16, ' ');
    auto bytes = std::as_writable_bytes(std::span(buffer.data(), buffer.size()));
    while (auto got = dos.read(in.value, bytes)) {
        if (got.value == 0) break;
        dos.write(out.value, bytes.first(got.value));
    }
    dos.close(out.value);
    dos.close(in.value);
}

// CopyFile, or the peer.
std::function<void()> copier(const killed_copy::Drives& drives, bool whole, const char* source,
                             const char* destination) {
    return [&drives, whole, source, destination] {
        if (whole)
            drives.copy(source, destination);
        else
            copyInPlace(drives, source, destination);
    };
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

void report(const char* what, const killed_copy::Tally& t, int rounds) {
    std::printf("%-28s %6d %6d %6d %6d %8d\n", what, rounds, t.old, t.fresh, t.broken,
                t.finishedBeforeTheKill);
}

}  // namespace

int main(int argc, char** argv) {
    const int hostRounds = argc > 1 ? std::atoi(argv[1]) : 100;
    const int disketteRounds = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 64;
    using killed_copy::hostBytes, killed_copy::pattern, killed_copy::putBytes;
    killed_copy::Drives drives;

    const std::string oldHost = pattern(1 << 20, 1), newHost = pattern(megabytes << 20, 2);
    putBytes(drives.c / "NEW.BIN", newHost);
    auto hostPlan = [&](bool whole) {
        return killed_copy::Plan{
            .copy = copier(drives, whole, "C:\\NEW.BIN", "D:\\GOOD.BIN"),
            .restore = [&] { putBytes(drives.d / "GOOD.BIN", oldHost); },
            .destination = [&] { return hostBytes(drives.d / "GOOD.BIN"); },
            .oldBytes = oldHost,
            .newBytes = newHost,
        };
    };

    const std::string image = drives.image.string();
    if (run("mkfs.fat -C '" + image + "' 1440 >/dev/null") != 0) return 1;
    const std::string oldDisk = pattern(300 * 1024, 3), newDisk = pattern(700 * 1024, 4);
    putBytes(drives.user / "GOOD.BIN", oldDisk);
    if (run("MTOOLS_SKIP_CHECK=1 mcopy -i '" + image + "' '" + (drives.user / "GOOD.BIN").string() +
            "' ::GOOD.BIN") != 0)
        return 1;
    const std::string pristine = *hostBytes(drives.image);
    putBytes(drives.c / "SMALL.BIN", newDisk);
    const std::string shown = (drives.user / "shown.bin").string();
    auto disketteOk = 0;
    auto diskettePlan = [&](bool whole) {
        return killed_copy::Plan{
            .copy = copier(drives, whole, "C:\\SMALL.BIN", "A:\\GOOD.BIN"),
            .restore = [&] { putBytes(drives.image, pristine); },
            .destination = [&]() -> std::optional<std::string> {
                if (run("MTOOLS_SKIP_CHECK=1 mtype -i '" + image + "' ::GOOD.BIN > '" + shown +
                        "' 2>/dev/null") != 0)
                    return std::nullopt;
                disketteOk += run("fsck.fat -n '" + image + "' >/dev/null 2>&1") == 0;
                return hostBytes(shown);
            },
            .oldBytes = oldDisk,
            .newBytes = newDisk,
        };
    };

    std::printf("%-28s %6s %6s %6s %6s %8s\n", "copy killed at random", "rounds", "old", "new",
                "broken", "finished");
    auto host = killed_copy::run(hostPlan(true), hostRounds, 31);
    report("host drive, CopyFile", host, hostRounds);
    report("host drive, in place (peer)", killed_copy::run(hostPlan(false), hostRounds, 31),
           hostRounds);
    auto diskette = killed_copy::run(diskettePlan(true), disketteRounds, 31);
    const int wholeVolumes = disketteOk;
    report("diskette, CopyFile", diskette, disketteRounds);
    report("diskette, in place (peer)", killed_copy::run(diskettePlan(false), disketteRounds, 31),
           disketteRounds);
    // A kill part-way leaves what a cut leaves on any FAT volume: the hidden temporary of an
    // unfinished copy, or the old file's clusters lost once the new one is in place.
    std::printf(
        "diskette volumes fsck.fat -n passed after CopyFile's rounds: %d of %d (the others"
        " hold lost clusters or an unfinished hidden temporary)\n",
        wholeVolumes, disketteRounds);
    if (host.broken + diskette.broken > 0)
        std::printf("GOAL MISSED: %d broken destinations in %d killed copies\n",
                    host.broken + diskette.broken, hostRounds + disketteRounds);
    return 0;
}
