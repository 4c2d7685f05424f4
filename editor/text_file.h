#pragma once
// Loading and saving the editor's document. Neither routine shows a message or raises: each
// answers with what happened, and the window says so.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos/dos.h"

namespace editor {

// The largest file the editor takes.
inline constexpr std::size_t MaxDocumentBytes = 32767;

// The document's full path: the directory, a backslash unless the directory is a drive root
// that already ends in one, and the file name.
std::string DocumentPath(std::string_view directory, std::string_view fileName);

// The whole file read as DOS text, or nothing when it is longer than MaxDocumentBytes, cannot
// be opened or read, or runs short of its length because a Ctrl-Z ends it early.
std::optional<std::string> LoadTextFile(pc::Dos& dos, std::string_view path);

// The line end a text of a file uses: its first line end, CR LF or (with lfEnds, as on host
// drives) a lone LF; CR LF for a text without one.
std::string_view LineEndOf(std::string_view text, bool lfEnds);

// What a save puts after the text: nothing when the text already ends in a line end (a lone
// LF counts with lfEnds), else the document's line end. An unchanged file so keeps its size.
std::string_view SaveTrailer(std::string_view text, std::string_view lineEnd, bool lfEnds);

// Writes the text followed by the trailer to path. The new contents are written completely beside
// the old file first, and the old file is replaced only then, so a failure part-way (a full
// or write-protected disk, a diskette taken out, an I/O error) leaves it as it was. Device
// errors fail at once instead of asking the user.
pc::DosError SaveTextFile(pc::Dos& dos, std::string_view path, std::string_view text,
                          std::string_view trailer);

}  // namespace editor
