#include "calendar/dates_split.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace calendar {

namespace {

// Lines found in a part wait for the parts before it, one after another in one text, each
// ended by a line feed (no line holds one). Past this many bytes of them a part gives up, so
// that a list of nothing but matching lines is not held in memory but read again in one go.
constexpr std::size_t FoundMax = std::size_t{1} << 20;

bool lineEnd(std::byte b) {
    return b == std::byte{'\r'} || b == std::byte{'\n'};
}

// The first line start at or after `at`: a line starts where the byte before it ends one.
pc::DosResult<std::uint64_t> lineStartFrom(const pc::FileReader& reader, std::uint64_t at,
                                           std::uint64_t size) {
    if (at == 0 || at >= size) return std::min(at, size);
    std::array<std::byte, 4096> buffer{};
    for (std::uint64_t from = at - 1; from < size;) {
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - from));
        auto got = reader.readAt(from, std::span(buffer).first(want));
        if (!got) return got.error;
        if (got.value == 0) break;
        auto end = buffer.begin() + static_cast<std::ptrdiff_t>(got.value);
        if (auto e = std::find_if(buffer.begin(), end, lineEnd); e != end)
            return from + static_cast<std::uint64_t>(e - buffer.begin()) + 1;
        from += got.value;
    }
    return size;
}

struct Part {
    std::uint64_t begin = 0, end = 0;
    std::string found;
    bool tooMany = false;
    bool endedByCtrlZ = false;
    pc::DosError error = pc::DosError::None;
};

// Part `p` of `count` of the list: its bounds, then its lines.
void searchPart(const pc::FileReader& reader, std::uint64_t size,
                std::span<const LinePattern> patterns, Part& part, std::size_t p,
                std::size_t count) {
    auto begin = lineStartFrom(reader, size * p / count, size);
    auto end = lineStartFrom(reader, size * (p + 1) / count, size);
    if (!begin || !end) {
        part.error = !begin ? begin.error : end.error;
        return;
    }
    part.begin = begin.value;
    part.end = std::max(begin.value, end.value);
    DatesScanner scanner(patterns, [&](std::string_view l) {
        if (part.tooMany) return;
        if (part.found.size() + l.size() + 1 > FoundMax) {
            part.tooMany = true;
            part.found = {};
            return;
        }
        part.found.append(l);
        part.found.push_back('\n');
    });
    for (std::uint64_t at = part.begin; at < part.end && !part.tooMany;) {
        auto space = scanner.space();
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(space.size(), part.end - at));
        auto got = reader.readAt(at, space.first(want));
        if (!got) {
            part.error = got.error;
            return;
        }
        if (got.value == 0) break;  // the file was cut short meanwhile
        at += got.value;
        if (!scanner.take(got.value)) {
            part.endedByCtrlZ = true;
            return;
        }
    }
    scanner.finish();
}

}  // namespace

SplitScanResult scanInParts(const pc::FileReader& reader, std::uint64_t size,
                            std::span<const LinePattern> patterns,
                            const std::function<void(std::string_view)>& line, std::size_t parts) {
    parts = std::max<std::size_t>(parts, 1);
    std::vector<Part> found(parts);
    {
        std::vector<std::jthread> threads;
        for (std::size_t p = 1; p < parts; ++p) {
            auto work = [&, p] { searchPart(reader, size, patterns, found[p], p, parts); };
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                work();  // no thread to be had: this one does the part
            }
        }
        searchPart(reader, size, patterns, found[0], 0, parts);
    }
    // The text ends at the first Ctrl-Z: the parts after the one that met it do not count.
    std::size_t last = parts;
    for (std::size_t p = 0; p < parts && last == parts; ++p) {
        if (found[p].error != pc::DosError::None) return {SplitScan::Done, found[p].error};
        if (found[p].tooMany) return {SplitScan::TooManyFound, pc::DosError::None};
        if (found[p].endedByCtrlZ) last = p + 1;
    }
    for (std::size_t p = 0; p < std::min(last, parts); ++p) {
        std::string_view text = found[p].found;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            line(text.substr(at, end - at));
            at = end + 1;
        }
    }
    return {};
}

}  // namespace calendar
