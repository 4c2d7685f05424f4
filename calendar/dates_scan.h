#pragma once
// Finding the few lines of a dates list that the shown month and today need, without going
// through the list line by line: the list is read in large blocks and each block is searched
// at once for lines that begin like one of a few patterns. The rules for the list's lines are
// those of reading it whole: a line ends at CR LF, a bare CR or a bare LF; the text ends at
// a Ctrl-Z; after the last line end only a whole entry counts, anything else there is an
// append that was cut short.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace calendar {

// A line's first eight characters, '?' matching any character. The first two and the last
// two characters are never '?' (they are a month and a year), and no character is a line end.
using LinePattern = std::array<char, 8>;

// A whole entry of the list, mm-dd-yy.nnn.
bool isDatesEntry(std::string_view line);

// Fed the list block by block, hands `line` each line that begins like one of the patterns,
// in the order of the list. A line longer than any entry that runs across two blocks comes
// shortened in its middle, still longer than an entry: its first eight and its last three
// characters are its own.
class DatesScanner {
  public:
    using Line = std::function<void(std::string_view)>;
    DatesScanner(std::span<const LinePattern> patterns, Line line);

    // Where the next bytes of the list are to be read to.
    std::span<std::byte> space();
    // `n` bytes were read into space(); false once a Ctrl-Z has ended the text.
    bool take(std::size_t n);
    // The list ends here.
    void finish();

  private:
    struct Key {
        char m0, m1, y0, y1;
    };
    void scan(const char* text, std::size_t end);
    void check(const char* text, std::size_t at);
    bool matches(std::string_view head) const;
    void lastLine();

    std::vector<LinePattern> patterns_;
    std::vector<Key> keys_;  // the distinct months and years of the patterns
    Line line_;
    // Left uninitialised: only what is read into it is ever touched, so a small dates.dat
    // costs the start-up a page, not the whole block.
    std::unique_ptr<char[]> buffer_;
    std::size_t carry_ = 0;  // the start of a line that the last block did not end
    bool longLine_ = false;  // that line was shortened
    bool ended_ = false;
};

}  // namespace calendar
