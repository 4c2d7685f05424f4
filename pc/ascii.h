#pragma once
// Upper case as DOS and the desktop fold it: a to z only, whatever the host's locale, so that
// names, keys and access letters compare alike everywhere.

#include <string>
#include <string_view>

namespace pc {

constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upperAscii(c);
    return out;
}

}  // namespace pc
