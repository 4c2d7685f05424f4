// Takes the input as the notes' list DATES.DAT on a host drive, and reads it, appends a line
// and deletes it again as the calendar does. Any crash or sanitizer report is a fault; so is
// a list that does not read afterwards as it read before with the line added (or removed),
// or a temporary file left beside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/date_notes.h"
#include "pc/dos/host_drive.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "dates_fuzz: %s\n", what);
    std::abort();
}

std::vector<std::string> lines(pc::Dos& dos) {
    auto list = calendar::readDatesList(dos);
    if (list.error != pc::DosError::None) fault("the list could not be read");
    for (const auto& l : list.lines)
        if (l.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos)
            fault("a line holds a line end or a Ctrl-Z");
    return list.lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* base = std::getenv("ZEL_FUZZ_TMP");
    std::string pattern = (fs::path(base ? base : "/tmp") / "zel-dates-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fault("cannot make the work directory");
    const fs::path dir = pattern;
    std::ofstream(dir / "DATES.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(dir);
        pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
        const auto before = lines(dos);
        const std::string added = "05-20-93.025";
        if (calendar::addToDatesList(dos, added) != pc::DosError::None) fault("append failed");
        auto expected = before;
        expected.push_back(added);
        if (lines(dos) != expected) fault("the appended list reads wrong");
        if (calendar::removeFromDatesList(dos, added) != pc::DosError::None) fault("delete failed");
        std::erase(expected, added);
        if (lines(dos) != expected) fault("the list after a delete reads wrong");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
        if (files != 1) fault("a file was left beside the list");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
