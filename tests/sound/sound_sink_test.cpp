#include "pc/sound/sound_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/ports.h"
#include "pc/sound/sound_sink_wav.h"
#include "sound/wav_measure.h"
#include "support/scripted_clock.h"

namespace {

using namespace std::chrono_literals;
using sound_test::SharedClock;

// Sends everything written to standard error into a file while it lives.
class StderrCapture {
  public:
    explicit StderrCapture(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() {
        restore();
        std::ifstream in(path_);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    std::string path_;
    int saved_ = -1;
};

void setOrClear(const char* name, const std::string& value) {
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
}

struct SelectionCase {
    std::string speaker;  // ZEL_SPEAKER
    std::string wav;      // ZEL_SPEAKER_WAV, relative to a temporary directory
    const char* kind;
};

// Whatever the user asks for, opening a sink prints nothing and never fails; what cannot be
// had is silence.
TEST(SoundSink, EnvironmentChoosesTheSinkAndWhatDoesNotOpenIsSilentAndQuiet) {
    const std::vector<SelectionCase> cases = {
        {"none", "", "silent"},
        {"", "out.wav", "wav"},
        {"none", "out.wav", "wav"},
        {"", "no-such-directory/out.wav", "silent"},
        {"alsa:zel_no_such_device", "", "silent"},
        {"bogus", "", "silent"},
    };
    sound_test::TempDir dir;
    for (const auto& c : cases) {
        setOrClear("ZEL_SPEAKER", c.speaker);
        setOrClear("ZEL_SPEAKER_WAV", c.wav.empty() ? "" : dir.file(c.wav));
        SharedClock clock;
        StderrCapture err(dir.file("stderr.txt"));
        {
            auto sink = pc::OpenSoundSink(clock);
            ASSERT_NE(sink, nullptr);
            EXPECT_EQ(sink->kind(), c.kind) << "ZEL_SPEAKER=" << c.speaker << " WAV=" << c.wav;
            sink->tone({clock.now(), 440});
            sink->tone({clock.now() + 10ms, 0});
        }
        EXPECT_EQ(err.text(), "") << "ZEL_SPEAKER=" << c.speaker << " WAV=" << c.wav;
    }
    unsetenv("ZEL_SPEAKER");
    unsetenv("ZEL_SPEAKER_WAV");
}

// A Linux console's speaker, or an ALSA device, is used where the machine has one; elsewhere
// (a pseudo-terminal, no sound card) the request gives silence without a message. Closing a
// device sink that is playing does not wait for the device.
TEST(SoundSink, DevicesAreUsedWhereTheyOpenAndOtherwiseSilentWithoutMessages) {
    const std::vector<std::pair<std::string, std::vector<std::string_view>>> cases = {
        {"console", {"console", "silent"}},
        {"alsa", {"alsa", "silent"}},
        {"", {"alsa", "silent"}},
        {"alsa:null", {"alsa"}},  // every ALSA set-up has the null device
    };
    sound_test::TempDir dir;
    for (const auto& [speaker, kinds] : cases) {
        SharedClock clock;
        StderrCapture err(dir.file("stderr.txt"));
        {
            auto sink = pc::OpenSoundSink(clock, {speaker, ""});
            ASSERT_NE(sink, nullptr);
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), sink->kind()), kinds.end())
                << "ZEL_SPEAKER=" << speaker << " gave " << sink->kind();
            sink->tone({clock.now(), 440});
            clock.advance(20ms);
            sink->tone({clock.now(), 0});
        }
        EXPECT_EQ(err.text(), "") << "ZEL_SPEAKER=" << speaker;
    }
}

// A square wave with hard edges clicks; the rendered one rises and falls within a few
// milliseconds and no sample steps by more than a third of the full swing.
TEST(SoundSink, WavTonesStartAndStopWithoutClicks) {
    sound_test::TempDir dir;
    const std::string path = dir.file("tone.wav");
    pc::ScriptedClock clock;
    {
        auto sink = pc::OpenWavSink(path, clock);
        ASSERT_NE(sink, nullptr);
        sink->tone({clock.now(), 220});
        sink->tone({clock.now() + 100ms, 1760});
        sink->tone({clock.now() + 200ms, 0});
    }
    const auto wav = sound_test::SoxRead(path);
    ASSERT_GT(wav.samples.size(), 8000u);
    int peak = 0;
    int largestStep = 0;
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
        peak = std::max(peak, std::abs(int{wav.samples[i]}));
        if (i > 0) {
            largestStep = std::max(largestStep, std::abs(wav.samples[i] - wav.samples[i - 1]));
        }
    }
    EXPECT_GT(peak, 4000);
    EXPECT_LE(largestStep, 2 * peak / 3);
    const auto edge = static_cast<std::size_t>(wav.rate / 1000);  // 1 ms
    const auto quietest = [&](std::size_t from) {
        int most = 0;
        for (std::size_t i = from; i < from + edge; ++i) {
            most = std::max(most, std::abs(int{wav.samples[i]}));
        }
        return most;
    };
    EXPECT_LT(quietest(0), peak / 2) << "the first millisecond";
    EXPECT_LT(quietest(wav.samples.size() - edge), peak / 2) << "the last millisecond";
    EXPECT_LT(std::abs(int{wav.samples.front()}), peak / 100);
    EXPECT_LT(std::abs(int{wav.samples.back()}), peak / 100);
}

// The file keeps the silences between sounds, but no silence is longer than a second.
TEST(SoundSink, WavKeepsShortSilencesAndCutsLongOnes) {
    sound_test::TempDir dir;
    const std::string path = dir.file("gaps.wav");
    pc::ScriptedClock clock;
    const auto t0 = clock.now();
    {
        auto sink = pc::OpenWavSink(path, clock);
        ASSERT_NE(sink, nullptr);
        for (const auto start : {0ms, 300ms, 60'000ms}) {
            sink->tone({t0 + start, 500});
            sink->tone({t0 + start + 100ms, 0});
        }
    }
    const auto wav = sound_test::SoxRead(path);
    const auto bursts = wav.bursts(0.05);
    ASSERT_EQ(bursts.size(), 3u);
    EXPECT_NEAR(bursts[1].first - bursts[0].first, 0.3, 0.002);
    EXPECT_NEAR(bursts[2].first - bursts[1].second, 1.0, 0.01);
    EXPECT_NEAR(sound_test::SoxLengthSeconds(path), 0.3 + 0.1 + 1.0 + 0.1, 0.02);
}

// The desktop may end by becoming another program, so no destructor runs: the file must be
// whole after every tone.
TEST(SoundSink, WavFileIsWholeWhileTheSinkIsStillOpen) {
    sound_test::TempDir dir;
    const std::string path = dir.file("open.wav");
    pc::ScriptedClock clock;
    auto sink = pc::OpenWavSink(path, clock);
    ASSERT_NE(sink, nullptr);
    sink->tone({clock.now(), 880});
    sink->tone({clock.now() + 250ms, 0});
    EXPECT_NEAR(sound_test::SoxLengthSeconds(path), 0.25, 0.006);
    sink->tone({clock.now() + 500ms, 440});
    sink->tone({clock.now() + 600ms, 0});
    EXPECT_NEAR(sound_test::SoxLengthSeconds(path), 0.6, 0.006);
}

}  // namespace
