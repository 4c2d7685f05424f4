#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace manual {

inline constexpr int TabWidth = 8;

// A text as the reader shows it: code-page-437 lines with tabs expanded. The first line is
// the header that stays on screen; the rest is the body that pages and scrolls beneath it.
class Document {
  public:
    // Lines end at LF, CR LF or a lone CR; characters outside code page 437 become '?'.
    static Document fromUtf8(std::string_view text);

    std::string_view header() const;
    std::span<const std::string> body() const;
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

std::string expandTabs(std::string_view cp437Line);

// Where the needle next occurs in the line at or after `from`, ignoring the case of A to Z;
// npos when it does not.
std::size_t findIgnoringCase(std::string_view line, std::string_view needle, std::size_t from = 0);
std::string utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view cp437);

// Lines as a Linux text file holds them: UTF-8, each ended by LF.
std::string linesToUtf8(std::span<const std::string> cp437Lines);

}  // namespace manual
