#include "phone/dialer.h"

namespace phone {

std::string rightOf(std::string_view text, std::size_t n) {
    return std::string(text.size() <= n ? text : text.substr(text.size() - n));
}

std::string midOf(std::string_view text, std::size_t start, std::size_t n) {
    if (start < 1 || start > text.size()) return {};
    return std::string(text.substr(start - 1, n));
}

std::string withoutSpaces(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string DialNumber(std::string_view config, std::string_view entry) {
    const std::string local = withoutSpaces(rightOf(config, 3));
    std::string number = rightOf(entry, NumberField);
    if (midOf(number, 3, 3) == local) number = rightOf(entry, LocalPart);
    return number;
}

std::string ForceNumber(std::string_view entry) {
    return rightOf(entry, NumberField);
}

std::string DialDevice(std::string_view config) {
    return "COM" + midOf(config, 3, 1) + ": 2400,N,8,1,DS";
}

std::string DialCommand(std::string_view number) {
    return "ATDT " + std::string(number) + "\r\n";
}

}  // namespace phone
