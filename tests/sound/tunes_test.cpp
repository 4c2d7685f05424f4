#include "shell/tunes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/sound/sound_sink_wav.h"
#include "sound/wav_measure.h"
#include "support/scripted_clock.h"

namespace {

using pc::ScriptedClock;

// One timer tick: 65536 counts of the 1,193,182 Hz timer clock.
constexpr double TickSeconds = 65536.0 / 1193182.0;

struct Tune {
    std::int16_t number;
    std::vector<int> hz;
    int ticksEach;
};

const std::vector<Tune> Tunes = {
    {1, {100}, 5},
    {2, {200}, 5},
    {3, {400}, 5},
    {4, {800}, 5},
    {5, {1600}, 5},
    {6, {659, 523, 659, 523}, 1},
    {7, {300, 350, 400, 450, 500, 550, 600, 650, 700, 750}, 1},
    {8, {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700}, 1},
    {9, {200, 400, 800, 1600, 3200, 6400}, 1},
    {10, {220, 330, 440, 660, 880, 1319, 1760}, 1},
};

// The pitch the speaker makes for a table frequency: the timer clock over the divisor
// that the player computes from its 1,190,000.
double heard(int hz) {
    return 1193182.0 / (1190000 / hz);
}

struct Played {
    std::uint32_t ticksWaited;
    sound_test::Wav wav;
    double soxSeconds;
    std::uint8_t port61;
    std::uint16_t divisor;
};

Played play(std::int16_t n) {
    sound_test::TempDir dir;
    const std::string path = dir.file("tune.wav");
    ScriptedClock clock;
    pc::BiosDataArea bios(clock);
    // Start a third of the way into a tick, so the first wait is a short one.
    clock.advance(std::chrono::nanoseconds(static_cast<std::int64_t>(TickSeconds / 3 * 1e9)));
    Played result{};
    {
        auto sink = pc::OpenWavSink(path, clock);
        pc::Ports ports(clock, *sink);
        const std::uint32_t before = bios.ticks();
        PlayTune(ports, bios, n);
        result.ticksWaited = bios.ticks() - before;
        result.port61 = ports.in(0x61);
        result.divisor = ports.channel2Divisor();
    }
    result.wav = sound_test::SoxRead(path);
    if (!result.wav.samples.empty()) {
        result.soxSeconds = sound_test::SoxLengthSeconds(path);
    }
    return result;
}

TEST(PlayTune, EveryTunePlaysItsNotesOneAfterAnotherForTheirTicks) {
    for (const Tune& tune : Tunes) {
        const Played p = play(tune.number);
        const auto notes = static_cast<int>(tune.hz.size());
        const int ticks = notes * tune.ticksEach;
        EXPECT_EQ(p.ticksWaited, static_cast<std::uint32_t>(1 + ticks)) << "tune " << tune.number;
        EXPECT_NEAR(p.soxSeconds, ticks * TickSeconds, 0.006) << "tune " << tune.number;
        EXPECT_EQ(p.wav.bursts(0.001).size(), 1u) << "tune " << tune.number << " has gaps";
        for (int i = 0; i < notes; ++i) {
            const double from = i * tune.ticksEach * TickSeconds + 0.004;
            const double to = (i + 1) * tune.ticksEach * TickSeconds - 0.004;
            const double want = heard(tune.hz[i]);
            EXPECT_NEAR(p.wav.pitchBetween(from, to), want, want * 0.005)
                << "tune " << tune.number << " note " << i;
        }
        EXPECT_EQ(p.port61 & 3, 0) << "tune " << tune.number << " leaves the speaker on";
        EXPECT_EQ(p.divisor, 1190000 / tune.hz.back()) << "tune " << tune.number;
    }
}

TEST(PlayTune, NumbersOutsideOneToTenWaitOneTickBoundaryAndPlayNothing) {
    for (const int number : {0, 11, -1, -10, 32767, -32768}) {
        const auto n = static_cast<std::int16_t>(number);
        const Played p = play(n);
        EXPECT_EQ(p.ticksWaited, 1u) << "tune " << n;
        EXPECT_TRUE(p.wav.samples.empty()) << "tune " << n;
        EXPECT_EQ(p.divisor, 0) << "tune " << n << " programmed the timer";
    }
}

// Every tune is found by its marker within the hundred words, its notes fill the table
// exactly, and every frequency gives a divisor that fits in 16 bits.
TEST(PlayTune, TableHoldsTenTunesInAHundredWordsWithSixteenBitDivisors) {
    std::size_t at = 0;
    for (const Tune& tune : Tunes) {
        ASSERT_LT(at + 1, TuneTable.size());
        EXPECT_EQ(TuneTable[at], -tune.number);
        ASSERT_EQ(TuneTable[at + 1], static_cast<std::int16_t>(tune.hz.size()));
        for (std::size_t i = 0; i < tune.hz.size(); ++i) {
            EXPECT_EQ(TuneTable[at + 2 + 2 * i], tune.hz[i]) << "tune " << tune.number;
            EXPECT_EQ(TuneTable[at + 3 + 2 * i], tune.ticksEach) << "tune " << tune.number;
            EXPECT_LE(1190000 / tune.hz[i], 0xFFFF) << tune.hz[i] << " Hz";
        }
        at += 2 + 2 * tune.hz.size();
    }
    EXPECT_EQ(at, 100u);
}

}  // namespace
