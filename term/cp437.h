#pragma once
// Code page 437, the character set of the text screen, against Unicode: every byte has a
// glyph (the control range shows its PC symbols), and typed text maps back where it can.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace term {

// The Unicode code point shown for a byte; 00h shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);
// The glyph of a byte in UTF-8 (1 to 3 bytes); the view points into a static table.
std::string_view cp437ToUtf8(std::uint8_t byte);
// The byte that shows a code point, if code page 437 has it (a few look-alikes included).
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// A whole text as glyphs.
std::string cp437TextToUtf8(std::string_view cp437Text);
// A text for other programs (the clipboard): CR LF, CR and LF become line breaks and Tab
// stays a tab, where on screen they would show as symbols.
std::string cp437TextToUtf8Lines(std::string_view cp437Text);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace term
