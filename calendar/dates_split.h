#pragma once
// Searching a large dates list in parts at once, one thread each: the list's bytes are split
// into parts that begin at line starts, each part is searched as a list of its own (see
// DatesScanner) and the lines found are handed on in the order of the list. Copying the list
// out of the host's cache is most of the time a large list costs, and threads share it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "calendar/dates_scan.h"
#include "pc/dos/dos.h"

namespace calendar {

enum class SplitScan : std::uint8_t {
    Done,
    // Too many lines found to keep until their turn: nothing was handed on, and the list
    // is to be searched from its start in one go.
    TooManyFound,
};

struct SplitScanResult {
    SplitScan outcome = SplitScan::Done;
    pc::DosError error = pc::DosError::None;  // nothing was handed on
};

// Searches the first `size` bytes of `reader` in `parts` parts for the lines that begin like
// one of `patterns`, handing them to `line`; finds what DatesScanner finds fed the same bytes
// in order.
SplitScanResult scanInParts(const pc::FileReader& reader, std::uint64_t size,
                            std::span<const LinePattern> patterns,
                            const std::function<void(std::string_view)>& line, std::size_t parts);

}  // namespace calendar
