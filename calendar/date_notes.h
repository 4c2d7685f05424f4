#pragma once
// The dated notes on disk: the dates list DATES.DAT, one line mm-dd-yy.nnn per note in the
// order the notes were made, and one file of that name per note holding its text as one line.
// Files are opened by bare name in the DOS current directory, the desktop's own. Nothing here
// shows a message or asks DOS's abort/retry/fail question: every routine answers with the DOS
// error that stopped it, and leaves the files as they were when it could not finish.
//
// The list is never rewritten in place. A new note's line is appended after the last whole
// line and flushed to the disk; a last line without its line end (an append cut short) is no
// line and is written over by the next append. A delete streams every other line into a
// replacement that takes the list's place whole (see pc::Dos::createReplacement), as a note's
// file does. A DATES.NEW that an earlier version left behind is a whole list, newer than
// DATES.DAT, and is taken up as the list by the next read, which also finishes a note's change
// that was cut short (see saveNote). Nothing holds the whole list in
// memory: it may be far larger than the desktop.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/dates_scan.h"
#include "pc/dos/dos.h"

namespace calendar {

inline constexpr std::string_view DatesListName = "DATES.DAT";
inline constexpr std::string_view NewDatesListName = "DATES.NEW";

struct DatesList {
    std::vector<std::string> lines;
    pc::DosError error = pc::DosError::None;
};

// Hands each line of the list to `line`, in order; a missing list reads as an empty one.
pc::DosError forEachDatesLine(pc::Dos& dos, const std::function<void(std::string_view)>& line);

// Hands `line` the lines of the list that begin like one of `patterns`, in order, found by
// searching the list's blocks rather than reading it line by line (see DatesScanner).
pc::DosError forEachDatesLineLike(pc::Dos& dos, std::span<const LinePattern> patterns,
                                  const std::function<void(std::string_view)>& line);

// The lines of the list, in order, for lists known to be small.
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

// Saving and deleting a note change two files, the note's and the list. While they change,
// the journal DATES.JNL names the note and the change, so that whatever stops the change
// part-way (a killed desktop, a power cut) is finished by the next read of the list: every
// note file the calendar writes is then named by the list, and a deleted note leaves neither
// its line nor its file.
inline constexpr std::string_view NotesJournalName = "DATES.JNL";

// writeNote, then addToDatesList; a note whose line cannot be added is removed again.
pc::DosError saveNote(pc::Dos& dos, std::string_view name, std::string_view text);

struct NoteDrop {
    pc::DosError list = pc::DosError::None;  // the list still names the note
    pc::DosError file = pc::DosError::None;  // the list no longer does, but the file stayed
};
// removeFromDatesList, then deleteNote.
NoteDrop dropNote(pc::Dos& dos, std::string_view name);

}  // namespace calendar
