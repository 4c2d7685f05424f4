#pragma once

#include <string_view>

namespace manual {

// The manual as written in manual/zeldocs.txt (UTF-8, tab-indented), compiled into the program.
std::string_view manualText();

}  // namespace manual
