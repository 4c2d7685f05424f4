#include "pc/sound/speaker.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

using std::chrono::nanoseconds;

constexpr double Amplitude = 9000.0;
// Envelope ramp at each start and stop: short enough to keep a one-tick note crisp, long
// enough that the step from silence to full swing is not heard as a click.
constexpr double RampSeconds = 0.004;
// The fastest an edge may swing from one extreme to the other.
constexpr double EdgeSeconds = 0.00007;
// Above this the wave cannot be rendered at the sample rate and nobody would hear it anyway.
constexpr double HighestAudibleHz = 20'000.0;
constexpr std::int64_t NanosPerSecond = 1'000'000'000;

}  // namespace

double ToneForDivisor(std::uint16_t divisor) {
    const double counts = divisor == 0 ? 65536.0 : static_cast<double>(divisor);
    return static_cast<double>(TimerInputHz) / counts;
}

SpeakerRenderer::SpeakerRenderer(int sampleRate) : rate_(sampleRate) {}

void SpeakerRenderer::setOrigin(nanoseconds origin) {
    origin_ = origin;
    next_ = 0;
}

nanoseconds SpeakerRenderer::cursor() const {
    const std::int64_t whole = next_ / rate_;
    const std::int64_t part = next_ % rate_;
    return origin_ + nanoseconds(whole * NanosPerSecond + part * NanosPerSecond / rate_);
}

std::int64_t SpeakerRenderer::sampleAt(nanoseconds t) const {
    const std::int64_t d = (t - origin_).count();
    if (d <= 0) {
        return 0;
    }
    return d / NanosPerSecond * rate_ + d % NanosPerSecond * rate_ / NanosPerSecond;
}

void SpeakerRenderer::schedule(ToneChange change) {
    const auto later =
        std::upper_bound(pending_.begin(), pending_.end(), change,
                         [](const ToneChange& a, const ToneChange& b) { return a.at < b.at; });
    pending_.insert(later, change);
}

void SpeakerRenderer::renderUntil(nanoseconds t, std::vector<std::int16_t>& out) {
    const std::int64_t end = sampleAt(t);
    while (next_ < end) {
        while (!pending_.empty() && sampleAt(pending_.front().at) <= next_) {
            const double hz = pending_.front().hz;
            pending_.pop_front();
            const bool audible = hz > 0 && hz < HighestAudibleHz;
            if (audible && gain_ == 0) {
                phase_ = 0;
            }
            hz_ = audible ? hz : 0;
            if (audible) {
                fadingHz_ = hz;
            }
        }
        const std::int64_t stop =
            pending_.empty() ? end
                             : std::min(end, std::max(next_ + 1, sampleAt(pending_.front().at)));
        for (; next_ < stop; ++next_) {
            out.push_back(nextSample());
        }
    }
}

void SpeakerRenderer::skipTo(nanoseconds t) {
    next_ = std::max(next_, sampleAt(t));
}

std::int16_t SpeakerRenderer::nextSample() {
    const double rampStep = 1.0 / (RampSeconds * rate_);
    gain_ = hz_ > 0 ? std::min(1.0, gain_ + rampStep) : std::max(0.0, gain_ - rampStep);
    double target = 0;
    if (gain_ > 0) {
        phase_ += fadingHz_ / rate_;
        phase_ -= std::floor(phase_);
        target = (phase_ < 0.5 ? 1.0 : -1.0) * gain_;
    }
    const double slew = 2.0 / (EdgeSeconds * rate_);
    level_ += std::clamp(target - level_, -slew, slew);
    return static_cast<std::int16_t>(std::lround(level_ * Amplitude));
}

bool SpeakerRenderer::quiet() const {
    return pending_.empty() && hz_ == 0 && gain_ == 0 && std::abs(level_) * Amplitude < 0.5;
}

nanoseconds SpeakerRenderer::releaseTime() const {
    return nanoseconds(static_cast<std::int64_t>((RampSeconds + 2 * EdgeSeconds) * 1e9) +
                       2 * NanosPerSecond / rate_);
}

nanoseconds SpeakerRenderer::quietAt() const {
    if (quiet()) {
        return cursor();
    }
    const double lastHz = pending_.empty() ? hz_ : pending_.back().hz;
    if (lastHz > 0 && lastHz < HighestAudibleHz) {
        return nanoseconds::max();
    }
    const nanoseconds from = pending_.empty() ? cursor() : std::max(cursor(), pending_.back().at);
    return from + releaseTime();
}

}  // namespace pc
