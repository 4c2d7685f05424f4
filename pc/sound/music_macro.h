#pragma once
// The classic music macro language (MML), played on the speaker. Commands (letters in
// either case, blanks and anything not understood skipped):
//   A to G      a note of the current octave; # or + raises it a semitone, - lowers it;
//               then an optional length (1 to 64, as for L) and dots, each adding half of
//               what the previous one added
//   N n         note n of the whole range, 1 to 84 (1 is C of octave 0); N0 is a rest
//   O n         octave 0 to 6; octave 3 begins at middle C (about 261.63 Hz), so its A is
//               440 Hz; < and > step down and up an octave
//   L n         default length: 1 a whole note, 4 a quarter, 16 a sixteenth, up to 64
//   T n         tempo, 32 to 255 quarter notes a minute
//   P n, R n    a rest of length n, dots allowed
//   MN, ML, MS  normal (sounds 7/8 of the note), legato (all of it), staccato (3/4)
//   MF, MB      play in the foreground (return when done) or the background (return at once)
// A value out of range leaves the setting as it was. Defaults: O4, L4, T120, MN, MF.
// Pitches are those the speaker's timer can produce (the nearest divisor of its clock).

#include <chrono>
#include <string_view>
#include <vector>

#include "pc/bios_data.h"
#include "pc/ports.h"
#include "pc/sound/speaker.h"

namespace pc {

struct MusicNote {
    double hz = 0;                      // 0 for a rest
    std::chrono::nanoseconds sounding;  // how long the tone is heard
    std::chrono::nanoseconds length;    // from its start to the next note's
};

struct Music {
    std::vector<MusicNote> notes;
    bool background = false;
};

// Equal temperament: note 0 is C of octave 0, note 45 the 440 Hz A of octave 3.
double MusicNoteHz(int note);

Music ParseMusic(std::string_view text);

// Sends the music to the sink from the clock's present on; in the foreground it returns
// when the music has ended on that clock, in the background at once.
// FIXME: music goes to the sink past the ports, so a tune played on the ports while
// background music is still sounding interleaves with it instead of taking over.
void PlayMusic(const Music& music, SoundSink& sink, MonotonicClock& clock);
void PlayMusic(Ports& ports, std::string_view text);

}  // namespace pc
