#include "pc/sound/sound_sink_wav.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pc {
namespace {

constexpr std::uint32_t HeaderBytes = 44;
// Stay clear of the 4 GB limit of the format's 32-bit sizes.
constexpr std::uint32_t MaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 1024;

void put16(std::array<unsigned char, HeaderBytes>& h, std::size_t at, std::uint32_t v) {
    h[at] = static_cast<unsigned char>(v & 0xFF);
    h[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void put32(std::array<unsigned char, HeaderBytes>& h, std::size_t at, std::uint32_t v) {
    put16(h, at, v & 0xFFFF);
    put16(h, at + 2, v >> 16);
}

void putTag(std::array<unsigned char, HeaderBytes>& h, std::size_t at, const char (&tag)[5]) {
    std::copy(tag, tag + 4, h.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

WavSink::WavSink(std::FILE* file, MonotonicClock& clock) : file_(file), clock_(&clock) {
    writeHeader();
}

WavSink::~WavSink() {
    // A tone still sounding ends where the emulated clock stands now.
    if (started_ && !renderer_.quiet()) {
        tone({std::max(clock_->now(), renderer_.cursor()), 0});
    }
}

void WavSink::tone(ToneChange change) {
    if (!started_) {
        if (change.hz <= 0) {
            return;
        }
        started_ = true;
        renderer_.setOrigin(change.at);
    }
    std::vector<std::int16_t> samples;
    if (renderer_.quiet() && change.at - renderer_.cursor() > MaxWavGap) {
        renderer_.renderUntil(renderer_.cursor() + MaxWavGap, samples);
        renderer_.skipTo(change.at);
    }
    renderer_.renderUntil(change.at, samples);
    renderer_.schedule(change);
    const auto fadedAt = renderer_.quietAt();
    if (fadedAt != std::chrono::nanoseconds::max()) {
        renderer_.renderUntil(fadedAt, samples);
    }
    append(samples);
}

void WavSink::append(const std::vector<std::int16_t>& samples) {
    if (samples.empty() || dataBytes_ >= MaxDataBytes) {
        return;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(samples.size() * 2);
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    const std::size_t room = MaxDataBytes - dataBytes_;
    const std::size_t count = std::min(bytes.size(), room - room % 2);
    std::fseek(file_.get(), 0, SEEK_END);
    const std::size_t written = std::fwrite(bytes.data(), 1, count, file_.get());
    dataBytes_ += static_cast<std::uint32_t>(written - written % 2);
    writeHeader();
}

void WavSink::writeHeader() {
    const auto rate = static_cast<std::uint32_t>(renderer_.sampleRate());
    std::array<unsigned char, HeaderBytes> h{};
    putTag(h, 0, "RIFF");
    put32(h, 4, HeaderBytes - 8 + dataBytes_);
    putTag(h, 8, "WAVE");
    putTag(h, 12, "fmt ");
    put32(h, 16, 16);  // size of the format chunk
    put16(h, 20, 1);   // integer PCM
    put16(h, 22, 1);   // mono
    put32(h, 24, rate);
    put32(h, 28, rate * 2);  // bytes per second
    put16(h, 32, 2);         // bytes per frame
    put16(h, 34, 16);        // bits per sample
    putTag(h, 36, "data");
    put32(h, 40, dataBytes_);
    std::fseek(file_.get(), 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), file_.get());
    std::fflush(file_.get());
}

std::unique_ptr<SoundSink> OpenWavSink(const std::string& path, MonotonicClock& clock) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<WavSink>(file, clock);
}

}  // namespace pc
