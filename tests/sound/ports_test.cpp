#include "pc/ports.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/sound/sound_sink_wav.h"
#include "sound/wav_measure.h"
#include "support/scripted_clock.h"

namespace {

using namespace std::chrono_literals;
using pc::ScriptedClock;

struct PortWrite {
    std::uint16_t port;
    std::uint8_t value;
};

struct SpeakerCase {
    const char* what;
    std::vector<PortWrite> writes;
    std::uint16_t divisor;
    double hz;
};

TEST(Ports, SpeakerSoundsChannelTwoPitchOnlyWhileGateAndDataBitsAreSet) {
    const std::vector<SpeakerCase> cases = {
        {"square wave, low then high byte, both bits",
         {{0x43, 0xB6}, {0x42, 0x7C}, {0x42, 0x2E}, {0x61, 0x03}},
         11900,
         1193182.0 / 11900},
        {"gate bit alone", {{0x43, 0xB6}, {0x42, 0x7C}, {0x42, 0x2E}, {0x61, 0x01}}, 11900, 0},
        {"data bit alone", {{0x43, 0xB6}, {0x42, 0x7C}, {0x42, 0x2E}, {0x61, 0x02}}, 11900, 0},
        {"other bits of 61h do not matter",
         {{0x43, 0xB6}, {0x42, 0xA4}, {0x42, 0x02}, {0x61, 0xFF}},
         676,
         1193182.0 / 676},
        {"speaker switched off again",
         {{0x43, 0xB6}, {0x42, 0xA4}, {0x42, 0x02}, {0x61, 0x03}, {0x61, 0x00}},
         676,
         0},
        {"only the low byte written yet", {{0x43, 0xB6}, {0x42, 0xA4}, {0x61, 0x03}}, 0, 0},
        {"control word for channel 0 leaves channel 2 alone",
         {{0x43, 0xB6},
          {0x42, 0xA4},
          {0x42, 0x02},
          {0x43, 0x36},
          {0x42, 0x10},
          {0x42, 0x00},
          {0x61, 0x03}},
         0x0010,
         1193182.0 / 16},
        {"low byte only access", {{0x43, 0x96}, {0x42, 0xC8}, {0x61, 0x03}}, 200, 1193182.0 / 200},
        {"high byte only access",
         {{0x43, 0xA6}, {0x42, 0x10}, {0x61, 0x03}},
         0x1000,
         1193182.0 / 0x1000},
        {"a count of 0 stands for 65536",
         {{0x43, 0xB6}, {0x42, 0}, {0x42, 0}, {0x61, 3}},
         0,
         1193182.0 / 65536},
        {"one-shot mode gives no tone",
         {{0x43, 0xB0}, {0x42, 0xA4}, {0x42, 0x02}, {0x61, 3}},
         676,
         0},
        {"a new control word stops the count until one is loaded",
         {{0x43, 0xB6}, {0x42, 0xA4}, {0x42, 0x02}, {0x61, 0x03}, {0x43, 0xB6}},
         676,
         0},
    };
    for (const auto& c : cases) {
        ScriptedClock clock;
        pc::SilentSink sink;
        pc::Ports ports(clock, sink);
        for (const auto& w : c.writes) {
            ports.out(w.port, w.value);
        }
        EXPECT_EQ(ports.channel2Divisor(), c.divisor) << c.what;
        EXPECT_NEAR(ports.speakerHz(), c.hz, 1e-9) << c.what;
    }
}

TEST(Ports, ReadsGiveBackControlBitsAndDivisorBytesInOrder) {
    ScriptedClock clock;
    pc::SilentSink sink;
    pc::Ports ports(clock, sink);
    ports.out(0x61, 0x4C);
    EXPECT_EQ(ports.in(0x61) & 0x0F, 0x0C) << "the control bits; the chips' own above them";
    ports.out(0x43, 0xB6);
    ports.out(0x42, 0x34);
    ports.out(0x42, 0x12);
    EXPECT_EQ(ports.channel2Mode(), 3);
    EXPECT_EQ(ports.in(0x42), 0x34);
    EXPECT_EQ(ports.in(0x42), 0x12);
    EXPECT_EQ(ports.in(0x42), 0x34);
    EXPECT_EQ(ports.in(0x80), 0xFF) << "an unconnected port";
}

// Each change of tone reaches the sink with the clock's time: the WAV holds 100 ms at the
// first pitch, 200 ms at the second and ends when the speaker is switched off.
TEST(Ports, ToneChangesReachTheSinkAtTheirTimes) {
    sound_test::TempDir dir;
    const std::string path = dir.file("ports.wav");
    ScriptedClock clock;
    {
        auto sink = pc::OpenWavSink(path, clock);
        ASSERT_NE(sink, nullptr);
        pc::Ports ports(clock, *sink);
        ports.out(0x43, 0xB6);
        ports.out(0x42, 0xA9);  // 1193 = 0x04A9: about 1000 Hz
        ports.out(0x42, 0x04);
        clock.advance(30ms);
        ports.out(0x61, 0x03);
        clock.advance(100ms);
        ports.out(0x42, 0x52);  // 2386 = 0x0952: about 500 Hz
        ports.out(0x42, 0x09);
        clock.advance(200ms);
        ports.out(0x61, 0x00);
        clock.advance(500ms);
    }
    EXPECT_NEAR(sound_test::SoxLengthSeconds(path), 0.300, 0.010);
    const auto wav = sound_test::SoxRead(path);
    EXPECT_NEAR(wav.pitchBetween(0.005, 0.095), 1193182.0 / 1193, 2.0);
    EXPECT_NEAR(wav.pitchBetween(0.105, 0.295), 1193182.0 / 2386, 1.0);
    EXPECT_EQ(wav.bursts(0.001).size(), 1u) << "a change of pitch leaves no gap";
}

}  // namespace
