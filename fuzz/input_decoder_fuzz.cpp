// Takes the input as bytes from a terminal, fed in pieces of the sizes its first byte picks,
// with time passing between some of them. Any crash or sanitizer report is a fault; so is a
// decoder that holds bytes after it was told they expired, or a mouse event at a negative cell
// (the front end drops the ones beyond its screen).
#include <chrono>
#include <cstdint>
#include <string_view>
#include <variant>

#include "term/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    term::InputDecoder decoder;
    auto now = std::chrono::steady_clock::time_point{};
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.substr(at, piece), now);
        while (auto event = decoder.next()) {
            if (auto* m = std::get_if<term::MouseEvent>(&*event)) {
                if (m->row < 0 || m->col < 0) __builtin_trap();
            }
        }
        now += std::chrono::milliseconds((at / piece) % 3 == 0 ? 60 : 1);
        if (decoder.holding() && now - decoder.heldSince() >= term::InputDecoder::EscapeTimeout) {
            decoder.expire();
            while (decoder.next()) {
            }
            if (decoder.holding()) __builtin_trap();
        }
    }
    return 0;
}
