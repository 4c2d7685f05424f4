#pragma once
// The directory file TELE.DAT, opened by that bare name in the DOS current directory (the
// desktop's own). Line 1 is the configuration line, every other line an entry; the window
// never writes the file. Reading stops at a Ctrl-Z; lines end in CR LF, and a bare CR or LF
// left by another editor ends a line too. A file that is missing or cannot be read is an
// empty directory: the window shows no message for it, and DOS's abort/retry/fail question
// never reaches the user while the file is read. The file is read in pieces, each line kept
// once; a file too large for that to stay small is refused before it is read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/item_store.h"
#include "pc/dos/dos.h"

namespace phone {

inline constexpr std::string_view TeleFileName = "TELE.DAT";

// The largest directory file read; a larger one is refused whole.
inline constexpr std::uint64_t TeleFileLimit = std::uint64_t{64} << 20;

struct TeleFile {
    engine::ItemStore lines;     // the configuration line first
    std::uint64_t tooLarge = 0;  // the size of a file refused for its size, else 0
};

// Every line of the file in order; none when it cannot be read or is too large.
TeleFile ReadTeleFile(pc::Dos& dos);

// Splits text handed over in pieces into lines, as ReadTeleFile does, each line handed to
// `line` once it is whole (the last one at finish).
// Counting only, it hands over every line empty, keeping none of the text.
class TextLineSplitter {
  public:
    explicit TextLineSplitter(std::function<void(std::string)> line, bool countOnly = false)
        : line_(std::move(line)), countOnly_(countOnly) {}
    // False once a Ctrl-Z has ended the text: nothing after it counts.
    bool take(std::string_view piece);
    void finish();

  private:
    void hold(std::string_view part);
    void emit();

    std::function<void(std::string)> line_;
    std::string pending_;
    bool countOnly_;
    bool pendingAny_ = false;  // a part of a line is held (counting: only this)
    bool afterCr_ = false;
    bool ended_ = false;
};

// The lines of a text, as ReadTeleFile splits them.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace phone
