#pragma once
// Base64 as terminals expect it in clipboard sequences (standard alphabet, padded).

#include <string>
#include <string_view>

namespace term {

std::string base64Encode(std::string_view bytes);

}  // namespace term
