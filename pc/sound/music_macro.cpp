#include "pc/sound/music_macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

namespace pc {
namespace {

using std::chrono::nanoseconds;

constexpr int LowestOctave = 0;
constexpr int HighestOctave = 6;
constexpr int HighestNote = 84;
constexpr int ConcertA = 45;  // A of octave 3, 440 Hz

// The semitones of C D E F G A B within an octave, indexed from A.
constexpr int SemitoneFromA[] = {9, 11, 0, 2, 4, 5, 7};

class MusicParser {
  public:
    explicit MusicParser(std::string_view text) : text_(text) {}

    Music parse() {
        while (at_ < text_.size()) {
            command(upper(text_[at_++]));
        }
        return music_;
    }

  private:
    static char upper(char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }

    std::optional<int> number() {
        if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            return std::nullopt;
        }
        long value = 0;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = std::min(value * 10 + (text_[at_++] - '0'), 100'000L);
        }
        return static_cast<int>(value);
    }

    int dots() {
        int count = 0;
        while (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            ++count;
        }
        return count;
    }

    // A note of length 1/denominator of a whole note (four beats) at the tempo.
    nanoseconds duration(int denominator, int dotCount) const {
        double seconds = 240.0 / (static_cast<double>(denominator) * tempo_);
        double extra = seconds / 2;
        for (int i = 0; i < dotCount; ++i, extra /= 2) {
            seconds += extra;
        }
        return nanoseconds(std::llround(seconds * 1e9));
    }

    std::optional<int> lengthAfter() {
        const auto n = number();
        return n && *n >= 1 && *n <= 64 ? n : std::nullopt;
    }

    void add(int note, int denominator, int dotCount) {
        const nanoseconds length = duration(denominator, dotCount);
        if (note < 0) {
            music_.notes.push_back({0, nanoseconds::zero(), length});
            return;
        }
        const auto sounding =
            nanoseconds(std::llround(static_cast<double>(length.count()) * articulation_));
        music_.notes.push_back({MusicNoteHz(note), sounding, length});
    }

    void command(char c) {
        if (c >= 'A' && c <= 'G') {
            int note = octave_ * 12 + SemitoneFromA[c - 'A'];
            if (at_ < text_.size() && (text_[at_] == '#' || text_[at_] == '+')) {
                ++note;
                ++at_;
            } else if (at_ < text_.size() && text_[at_] == '-') {
                --note;
                ++at_;
            }
            const int denominator = lengthAfter().value_or(length_);
            add(std::max(note, 0), denominator, dots());
            return;
        }
        switch (c) {
            case 'N':
                if (const auto n = number(); n && *n <= HighestNote) {
                    add(*n - 1, length_, dots());
                }
                return;
            case 'O':
                if (const auto n = number(); n && *n <= HighestOctave) {
                    octave_ = *n;
                }
                return;
            case '<':
                octave_ = std::max(LowestOctave, octave_ - 1);
                return;
            case '>':
                octave_ = std::min(HighestOctave, octave_ + 1);
                return;
            case 'L':
                length_ = lengthAfter().value_or(length_);
                return;
            case 'T':
                if (const auto n = number(); n && *n >= 32 && *n <= 255) {
                    tempo_ = *n;
                }
                return;
            case 'P':
            case 'R':
                if (const auto n = lengthAfter()) {
                    add(-1, *n, dots());
                }
                return;
            case 'M':
                mode(at_ < text_.size() ? upper(text_[at_]) : '\0');
                return;
            default:
                return;
        }
    }

    void mode(char c) {
        switch (c) {
            case 'N':
                articulation_ = 7.0 / 8.0;
                break;
            case 'L':
                articulation_ = 1.0;
                break;
            case 'S':
                articulation_ = 3.0 / 4.0;
                break;
            case 'F':
                music_.background = false;
                break;
            case 'B':
                music_.background = true;
                break;
            default:
                return;
        }
        ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Music music_;
    int octave_ = 4;
    int length_ = 4;
    int tempo_ = 120;
    double articulation_ = 7.0 / 8.0;
};

// The speaker can only sound its clock divided by a whole number.
double SpeakerPitch(double hz) {
    const double divisor = std::round(TimerInputHz / hz);
    return ToneForDivisor(static_cast<std::uint16_t>(std::clamp(divisor, 1.0, 65535.0)));
}

}  // namespace

double MusicNoteHz(int note) {
    return 440.0 * std::pow(2.0, (note - ConcertA) / 12.0);
}

Music ParseMusic(std::string_view text) {
    return MusicParser(text).parse();
}

void PlayMusic(const Music& music, SoundSink& sink, MonotonicClock& clock) {
    nanoseconds t = clock.now();
    double sounding = 0;
    for (const MusicNote& note : music.notes) {
        const double hz = note.hz > 0 ? SpeakerPitch(note.hz) : 0.0;
        if (hz != sounding) {
            sink.tone({t, hz});
            sounding = hz;
        }
        if (hz > 0 && note.sounding < note.length) {
            sink.tone({t + note.sounding, 0});
            sounding = 0;
        }
        t += note.length;
    }
    if (sounding != 0) {
        sink.tone({t, 0});
    }
    if (!music.background) {
        clock.sleepUntil(t);
    }
}

void PlayMusic(Ports& ports, std::string_view text) {
    PlayMusic(ParseMusic(text), ports.sink(), ports.clock());
}

}  // namespace pc
