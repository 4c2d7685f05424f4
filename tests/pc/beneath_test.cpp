// A host drive's requests cannot be led out of its directory by a symbolic link swapped in
// while they run: a directory of the drive is replaced, again and again, by a link to a
// directory outside, and nothing outside is ever created, changed or removed.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "pc/dos_fixture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using SwappedLinks = DosOverHostTest;

TEST_F(SwappedLinks, NeverLeadARequestOutOfTheDrive) {
    fs::create_directory(c.path() / "SUB");
    // Outside, the same names the requests use, each holding what must stay.
    for (const char* name : {"VICTIM.TXT", "OLD.TXT", "KEEP.TXT"}) outside.write(name, "outside");
    fs::create_directory(outside.path() / "DIR");
    const auto snapshot = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(outside.path()))
            all.push_back(e.path().filename().string() + "=" +
                          (e.is_regular_file() ? TempDirectory::read(e.path()) : "dir"));
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = snapshot();

    std::atomic<bool> stop{false};
    std::jthread swapper([&] {
        const fs::path sub = c.path() / "SUB", aside = c.path() / "ASIDE";
        while (!stop) {
            std::error_code ec;
            fs::rename(sub, aside, ec);
            fs::create_directory_symlink(outside.path(), sub, ec);
            std::this_thread::yield();
            fs::remove(sub, ec);
            fs::rename(aside, sub, ec);
        }
    });
    auto text = std::as_bytes(std::span("inside", 6));
    for (int i = 0; i < 1500; ++i) {
        writeFile("C:\\SUB\\VICTIM.TXT", "inside");
        dos->deleteFile("C:\\SUB\\VICTIM.TXT");
        dos->deleteFile("C:\\SUB\\KEEP.TXT");
        dos->rename("C:\\SUB\\OLD.TXT", "C:\\SUB\\NEW.TXT");
        dos->makeDirectory("C:\\SUB\\MADE");
        dos->removeDirectory("C:\\SUB\\DIR");
        dos->replaceFile("C:\\SUB\\OLD.TXT", text);
        if (auto h = dos->open("C:\\SUB\\KEEP.TXT", OpenMode::Write)) {
            dos->write(h.value, text);
            dos->close(h.value);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace pc
