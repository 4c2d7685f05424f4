// Takes the input as the notes' list DATES.DAT on a host drive, and reads it, appends a line
// and deletes it again as the calendar does. Any crash or sanitizer report is a fault; so is
// a list that does not read afterwards as it read before with the line added (or removed),
// or a temporary file left beside it; so is a search for the lines of a month or a day that
// finds other lines than reading the list whole does, read at one go or in small pieces.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calendar/date_notes.h"
#include "calendar/dates_split.h"
#include "fuzz/scratch_dir.h"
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

bool like(std::string_view line, const calendar::LinePattern& p) {
    if (line.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i] != '?' && p[i] != line[i]) return false;
    return true;
}

// A month and a day taken from the list's first line long enough, or from the input itself.
std::vector<calendar::LinePattern> patternsFor(const std::vector<std::string>& list,
                                               std::string_view input) {
    std::string_view from = input;
    for (const auto& l : list)
        if (l.size() >= 8) {
            from = l;
            break;
        }
    calendar::LinePattern day{};
    for (std::size_t i = 0; i < day.size(); ++i) day[i] = i < from.size() ? from[i] : '0';
    calendar::LinePattern month = day;
    for (std::size_t i = 2; i < 6; ++i) month[i] = '?';
    return {month, day, {'0', '5', '?', '?', '?', '?', '9', '3'}};
}

// Patterns the search takes: a fixed month and year and no line end anywhere.
bool usable(const calendar::LinePattern& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        bool fixed = i < 2 || i >= 6;
        if ((fixed && p[i] == '?') || p[i] == '\r' || p[i] == '\n' || p[i] == '\x1a') return false;
    }
    return true;
}

void compareSearch(pc::Dos& dos, const std::vector<std::string>& list, std::string_view input) {
    const auto patterns = patternsFor(list, input);
    std::vector<std::string> expected;
    for (const auto& l : list)
        for (const auto& p : patterns)
            if (usable(p) && like(l, p)) {
                expected.push_back(l);
                break;
            }
    std::vector<std::string> found;
    auto keep = [&](std::string_view l) { found.emplace_back(l); };
    if (calendar::forEachDatesLineLike(dos, patterns, keep) != pc::DosError::None)
        fault("the search could not read the list");
    if (found != expected) fault("the search found other lines than the reading");
    // In small pieces a line longer than an entry may come shortened in its middle.
    auto seen = [](std::string_view l) {
        return l.size() <= 12
                   ? std::string(l)
                   : std::string(l.substr(0, 8)) + "~" + std::string(l.substr(l.size() - 3));
    };
    for (auto& l : expected) l = seen(l);
    found.clear();
    calendar::DatesScanner scanner(patterns, [&](std::string_view l) { found.push_back(seen(l)); });
    std::uint32_t state = static_cast<std::uint32_t>(input.size()) * 2654435761u;
    bool more = true;
    for (std::size_t at = 0; more && at < input.size();) {
        state = state * 1103515245u + 12345u;
        std::size_t n = std::min<std::size_t>(input.size() - at, 1 + (state >> 16) % 64);
        std::memcpy(scanner.space().data(), input.data() + at, n);
        at += n;
        more = scanner.take(n);
    }
    if (more) scanner.finish();
    if (found != expected) fault("the search in small pieces found other lines");
    // Split into parts at arbitrary places, searched at once.
    auto opened = dos.open(calendar::DatesListName, pc::OpenMode::Read);
    if (!opened) fault("the list could not be opened");
    auto reader = dos.fileReader(opened.value);
    if (!reader) fault("a host file has no reader");
    found.clear();
    auto split = calendar::scanInParts(
        *reader.value, input.size(), patterns,
        [&](std::string_view l) { found.push_back(seen(l)); }, 2 + input.size() % 5);
    dos.close(opened.value);
    if (split.outcome != calendar::SplitScan::Done || split.error != pc::DosError::None)
        fault("the search in parts failed");
    if (found != expected) fault("the search in parts found other lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zel_fuzz::ScratchDir scratch("zel-dates");
    const fs::path& dir = scratch.path();
    std::ofstream(dir / "DATES.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        std::vector<std::unique_ptr<pc::Drive>> drives(26);
        drives[2] = std::make_unique<pc::HostDrive>(dir);
        pc::Dos dos(std::move(drives), pc::DosVersionNumber{}, 2);
        const auto before = lines(dos);
        compareSearch(dos, before, std::string_view(reinterpret_cast<const char*>(data), size));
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
    return 0;
}
