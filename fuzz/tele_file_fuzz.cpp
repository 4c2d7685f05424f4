// Takes the input as the telephone directory file. Any crash or sanitizer report is a fault;
// so is a line holding a line end or a Ctrl-Z, or lines that together hold more text than
// the file.
#include <cstdint>
#include <string_view>

#include "phone/tele_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const auto& line : phone::TextLines(text)) {
        if (line.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos)
            __builtin_trap();
        total += line.size();
    }
    if (total > size) __builtin_trap();
    return 0;
}
