#include "pc/sound/music_macro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pc/sound/sound_sink_wav.h"
#include "sound/wav_measure.h"
#include "support/scripted_clock.h"

namespace {

using namespace std::chrono_literals;
using pc::ScriptedClock;

constexpr const char* Alarm = "MBT255L16O6CO4GEDCBT255L16O6CO4GEDCBT255L16O6CO4GEDC";

// Equal-tempered pitches with middle C, the start of octave 3, at 261.63 Hz.
constexpr double C3 = 261.6256, D3 = 293.6648, E3 = 329.6276, G3 = 391.9954, A3 = 440.0,
                 B3 = 493.8833;

double seconds(std::chrono::nanoseconds d) {
    return static_cast<double>(d.count()) / 1e9;
}

TEST(MusicMacro, AlarmStringIsSeventeenSixteenthsAtTempo255InTheBackground) {
    const pc::Music music = pc::ParseMusic(Alarm);
    EXPECT_TRUE(music.background);
    const std::vector<double> expected = {8 * C3, 2 * G3, 2 * E3, 2 * D3, 2 * C3, 2 * B3,  //
                                          8 * C3, 2 * G3, 2 * E3, 2 * D3, 2 * C3, 2 * B3,  //
                                          8 * C3, 2 * G3, 2 * E3, 2 * D3, 2 * C3};
    ASSERT_EQ(music.notes.size(), expected.size());
    double total = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(music.notes[i].hz, expected[i], 0.01) << "note " << i;
        EXPECT_NEAR(seconds(music.notes[i].length), 60.0 / 255 / 4, 1e-6) << "note " << i;
        EXPECT_NEAR(seconds(music.notes[i].sounding), 60.0 / 255 / 4 * 7 / 8, 1e-6) << "note " << i;
        total += seconds(music.notes[i].length);
    }
    EXPECT_NEAR(total, 1.0, 0.001);
}

struct NoteCase {
    const char* text;
    double hz;        // of the last note; 0 for a rest
    double length;    // seconds
    double sounding;  // seconds
};

TEST(MusicMacro, CommandsSetPitchLengthTempoAndArticulation) {
    // T120 L4: a quarter note lasts half a second.
    const std::vector<NoteCase> cases = {
        {"O3C", C3, 0.5, 0.4375},
        {"O3A", A3, 0.5, 0.4375},
        {"C", 2 * C3, 0.5, 0.4375},  // octave 4 until told otherwise
        {"o3e", E3, 0.5, 0.4375},    // lower case
        {"O3C#", C3 * std::pow(2, 1 / 12.0), 0.5, 0.4375},
        {"O3C+", C3 * std::pow(2, 1 / 12.0), 0.5, 0.4375},
        {"O3D-", C3 * std::pow(2, 1 / 12.0), 0.5, 0.4375},
        {"O3C-", B3 / 2, 0.5, 0.4375},
        {"N37", C3, 0.5, 0.4375},
        {"N46", A3, 0.5, 0.4375},
        {"O4<A", A3, 0.5, 0.4375},
        {"O2>A", A3, 0.5, 0.4375},
        {"O0<<A", A3 / 8, 0.5, 0.4375},  // no octave below 0
        {"O6>>A", A3 * 8, 0.5, 0.4375},  // nor above 6
        {"O9O3A", A3, 0.5, 0.4375},      // an octave out of range is ignored
        {"L8O3A", A3, 0.25, 0.21875},
        {"O3A8", A3, 0.25, 0.21875},
        {"O3A2.", A3, 1.5, 1.3125},
        {"O3A4..", A3, 0.875, 0.765625},
        {"L0L65O3A", A3, 0.5, 0.4375},  // lengths out of range are ignored
        {"T60O3A", A3, 1.0, 0.875},
        {"T31T300O3A", A3, 0.5, 0.4375},
        {"MLO3A", A3, 0.5, 0.5},
        {"MSO3A", A3, 0.5, 0.375},
        {"MSMNO3A", A3, 0.5, 0.4375},
        {"P8", 0, 0.25, 0},
        {"R2.", 0, 1.5, 0},
        {"N0", 0, 0.5, 0},
        {" z;O3 A ", A3, 0.5, 0.4375},  // blanks and unknown characters are skipped
    };
    for (const auto& c : cases) {
        const pc::Music music = pc::ParseMusic(c.text);
        ASSERT_FALSE(music.notes.empty()) << c.text;
        const pc::MusicNote& note = music.notes.back();
        EXPECT_NEAR(note.hz, c.hz, 0.01) << c.text;
        EXPECT_NEAR(seconds(note.length), c.length, 1e-6) << c.text;
        EXPECT_NEAR(seconds(note.sounding), c.sounding, 1e-6) << c.text;
    }
}

TEST(MusicMacro, TextWithoutNotesPlaysNothing) {
    for (const char* text : {"", "MB", "T255L16O6", "XYZ", "N", "P", "L"}) {
        EXPECT_TRUE(pc::ParseMusic(text).notes.empty()) << text;
    }
}

// In the background the call returns at once, and the sink still gets all of the tune: 17
// bursts of the right pitches, one second in all.
TEST(MusicMacro, BackgroundAlarmReturnsAtOnceAndPlaysSeventeenNotesInOneSecond) {
    sound_test::TempDir dir;
    const std::string path = dir.file("alarm.wav");
    ScriptedClock clock;
    const auto start = clock.now();
    {
        auto sink = pc::OpenWavSink(path, clock);
        ASSERT_NE(sink, nullptr);
        pc::Ports ports(clock, *sink);
        pc::PlayMusic(ports, Alarm);
        EXPECT_EQ(clock.now(), start);
    }
    EXPECT_NEAR(sound_test::SoxLengthSeconds(path), 1.0 - 1.0 / 255 / 4 / 8, 0.01);
    const auto wav = sound_test::SoxRead(path);
    const auto bursts = wav.bursts(0.002);
    ASSERT_EQ(bursts.size(), 17u);
    const double expected[] = {8 * C3, 2 * G3, 2 * E3, 2 * D3, 2 * C3, 2 * B3};
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        const auto [from, to] = bursts[i];
        EXPECT_NEAR(from, static_cast<double>(i) * 60 / 255 / 4, 0.002) << "note " << i;
        const double want = expected[i < 12 ? i % 6 : i - 12];
        EXPECT_NEAR(wav.pitchBetween(from + 0.005, to - 0.005), want, want * 0.005) << "note " << i;
    }
}

TEST(MusicMacro, ForegroundMusicReturnsWhenItHasEnded) {
    ScriptedClock clock;
    pc::SilentSink sink;
    const auto start = clock.now();
    pc::PlayMusic(pc::ParseMusic("MFT120L4O3CDEG"), sink, clock);
    EXPECT_EQ(clock.now() - start, 2s);
}

}  // namespace
