#include "phone/tele_file.h"

#include <algorithm>
#include <array>
#include <span>

#include "pc/dos/dos_guards.h"

namespace phone {

namespace {

constexpr char CtrlZ = 26;

// The file's length, told by the host where it can be larger than a DOS seek reports.
pc::DosResult<std::uint64_t> lengthOf(pc::Dos& dos, std::uint16_t h) {
    if (auto reader = dos.fileReader(h)) return reader.value->size();
    auto end = dos.seek(h, 0, pc::SeekOrigin::End);
    if (!end) return end.error;
    if (auto start = dos.seek(h, 0, pc::SeekOrigin::Start); !start) return start.error;
    return std::uint64_t{end.value};
}

// Reads from the handle's position to the end of the file (or to its Ctrl-Z) through the
// splitter; false when a read fails.
bool splitFile(pc::Dos& dos, std::uint16_t h, std::span<char> buffer, TextLineSplitter& split) {
    for (;;) {
        auto got = dos.read(h, std::as_writable_bytes(buffer));
        if (!got) return false;
        if (got.value == 0 || !split.take(std::string_view(buffer.data(), got.value))) break;
    }
    split.finish();
    return true;
}

}  // namespace

void TextLineSplitter::hold(std::string_view part) {
    if (part.empty()) return;
    pendingAny_ = true;
    if (!countOnly_) pending_.append(part);
}

void TextLineSplitter::emit() {
    // A line that grew over several pieces keeps no more room than it holds.
    if (pending_.capacity() > pending_.size() + pending_.size() / 4) pending_.shrink_to_fit();
    line_(std::move(pending_));
    pending_ = {};
    pendingAny_ = false;
}

bool TextLineSplitter::take(std::string_view piece) {
    if (ended_) return false;
    if (auto z = piece.find(CtrlZ); z != std::string_view::npos) {
        piece = piece.substr(0, z);
        ended_ = true;
    }
    if (afterCr_ && !piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    afterCr_ = false;
    std::size_t start = 0;
    while (start < piece.size()) {
        // A plain scan: find_first_of looks each byte up in the set of two.
        auto at = std::find_if(piece.begin() + static_cast<std::ptrdiff_t>(start), piece.end(),
                               [](char c) { return c == '\r' || c == '\n'; });
        std::size_t end = at == piece.end() ? std::string_view::npos
                                            : static_cast<std::size_t>(at - piece.begin());
        if (end == std::string_view::npos) {
            hold(piece.substr(start));
            break;
        }
        hold(piece.substr(start, end - start));
        emit();
        if (piece[end] == '\r') {
            if (end + 1 == piece.size()) afterCr_ = true;
            if (end + 1 < piece.size() && piece[end + 1] == '\n') ++end;
        }
        start = end + 1;
    }
    return !ended_;
}

void TextLineSplitter::finish() {
    if (pendingAny_) emit();
}

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    TextLineSplitter split([&](std::string l) { lines.push_back(std::move(l)); });
    split.take(text);
    split.finish();
    return lines;
}

TeleFile ReadTeleFile(pc::Dos& dos) {
    pc::FailDeviceErrors quiet(dos);
    auto opened = dos.open(TeleFileName, pc::OpenMode::Read);
    if (!opened) return {};
    pc::ScopedHandle handle(dos, opened.value);
    auto length = lengthOf(dos, handle.get());
    if (!length) return {};
    if (length.value > TeleFileLimit) return {{}, length.value};
    TeleFile file;
    std::array<char, 65536> buffer{};
    // A first pass counts the lines, so that the table of them is made once at its size.
    std::size_t count = 0;
    TextLineSplitter counter([&](std::string) { ++count; }, true);
    // Half a directory would look whole; a file that fails part way reads as none.
    if (!splitFile(dos, handle.get(), buffer, counter)) return {};
    if (auto start = dos.seek(handle.get(), 0, pc::SeekOrigin::Start); !start) return {};
    file.lines.reserve(count, static_cast<std::size_t>(length.value));
    TextLineSplitter split([&](std::string l) { file.lines.push_back(l); });
    if (!splitFile(dos, handle.get(), buffer, split)) return {};
    return file;
}

}  // namespace phone
