#pragma once
// The dated notes on disk: the dates list DATES.DAT, one line mm-dd-yy.nnn per note in the
// order the notes were made, and one file of that name per note holding its text as one line.
// Files are opened by bare name in the DOS current directory, the desktop's own. Nothing here
// shows a message or asks DOS's abort/retry/fail question: every routine answers with the DOS
// error that stopped it, and leaves the files as they were when it could not finish.
//
// The list is rewritten in three steps, so that a failure at any point loses nothing: the new
// list is written to DATES.TMP and renamed DATES.NEW once it is complete; then DATES.DAT is
// rewritten in place (keeping the host file it is, whatever the case of its host name); then
// DATES.NEW goes. A DATES.NEW that is found is therefore always a whole list, newer than
// DATES.DAT, and is taken up as the list by the next read.

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace calendar {

inline constexpr std::string_view DatesListName = "DATES.DAT";
inline constexpr std::string_view NewDatesListName = "DATES.NEW";
inline constexpr std::string_view PartDatesListName = "DATES.TMP";

struct DatesList {
    std::vector<std::string> lines;
    pc::DosError error = pc::DosError::None;
};

// The lines of the list, in order; a missing list reads as an empty one.
DatesList readDatesList(pc::Dos& dos);

// Adds the line at the end of the list, creating the list when there is none.
pc::DosError addToDatesList(pc::Dos& dos, std::string_view line);

// Leaves out every line equal to `line`; the others keep their order, however many there are.
pc::DosError removeFromDatesList(pc::Dos& dos, std::string_view line);

struct NoteText {
    std::string text;
    pc::DosError error = pc::DosError::None;
};

// The first line of a note file, whole; a missing file reads as an empty note.
NoteText readNote(pc::Dos& dos, std::string_view name);

// Creates the note file (replacing one of that name) holding text as one line. A note that
// cannot be written whole leaves no file behind.
pc::DosError writeNote(pc::Dos& dos, std::string_view name, std::string_view text);

// A note file that is already gone counts as deleted.
pc::DosError deleteNote(pc::Dos& dos, std::string_view name);

}  // namespace calendar
