#include "phone/tele_file.h"

#include <array>
#include <span>

#include "pc/dos/dos_guards.h"

namespace phone {

namespace {

constexpr char CtrlZ = 26;

}  // namespace

std::vector<std::string> TextLines(std::string_view text) {
    if (auto end = text.find(CtrlZ); end != std::string_view::npos) text = text.substr(0, end);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> ReadTeleFile(pc::Dos& dos) {
    pc::FailDeviceErrors quiet(dos);
    auto handle = dos.open(TeleFileName, pc::OpenMode::Read);
    if (!handle) return {};
    std::string text;
    std::array<std::byte, 4096> buffer{};
    bool failed = false;
    for (;;) {
        auto got = dos.read(handle.value, buffer);
        if (!got) {
            failed = true;
            break;
        }
        if (got.value == 0) break;
        text.append(reinterpret_cast<const char*>(buffer.data()), got.value);
    }
    dos.close(handle.value);
    // Half a directory would look whole; a file that fails part way reads as none.
    if (failed) return {};
    return TextLines(text);
}

}  // namespace phone
