#include "pc/sound/sound_sink_alsa.h"

#ifdef ZEL_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {
namespace {

using namespace std::chrono_literals;

constexpr unsigned DeviceLatencyMicros = 150'000;
// Queued ahead of the first tone so that the device never runs dry while a tune plays.
constexpr auto Prefill = 40ms;
constexpr auto RenderPeriod = 10ms;
// Silence kept flowing after a tone so that tunes close together share one stream.
constexpr auto Linger = 500ms;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public SoundSink {
  public:
    AlsaSink(snd_pcm_t* pcm, MonotonicClock& clock) : pcm_(pcm), clock_(&clock) {
        worker_ = std::thread([this] { run(); });
    }
    ~AlsaSink() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    AlsaSink(const AlsaSink&) = delete;
    AlsaSink& operator=(const AlsaSink&) = delete;

    void tone(ToneChange change) override {
        {
            const std::lock_guard lock(mutex_);
            renderer_.schedule(change);
        }
        wake_.notify_all();
    }
    std::string_view kind() const override { return "alsa"; }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        bool streaming = false;
        std::chrono::nanoseconds quietSince{};
        while (!stopping_) {
            if (!streaming) {
                wake_.wait(lock, [this] { return stopping_ || !renderer_.quiet(); });
                if (stopping_) {
                    break;
                }
                renderer_.setOrigin(clock_->now());
                lock.unlock();
                startStream();
                lock.lock();
                streaming = true;
                quietSince = std::chrono::nanoseconds::max();
            }
            std::vector<std::int16_t> samples;
            const auto now = clock_->now();
            renderer_.renderUntil(now, samples);
            if (!renderer_.quiet()) {
                quietSince = std::chrono::nanoseconds::max();
            } else if (quietSince == std::chrono::nanoseconds::max()) {
                quietSince = now;
            }
            lock.unlock();
            write(samples);
            lock.lock();
            if (renderer_.quiet() && now - quietSince > Linger) {
                streaming = false;
                continue;
            }
            wake_.wait_for(lock, RenderPeriod, [this] { return stopping_; });
        }
    }

    void startStream() {
        if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) {
            snd_pcm_prepare(pcm_);
            prefill();
        }
    }

    void prefill() {
        const std::vector<std::int16_t> silence(
            static_cast<std::size_t>(SpeakerRenderer::DefaultSampleRate * Prefill / 1s), 0);
        write(silence, false);
    }

    // Never blocks: a full device buffer drops the rest rather than holding the thread.
    void write(const std::vector<std::int16_t>& samples, bool mayRecover = true) {
        std::size_t done = 0;
        while (done < samples.size()) {
            const auto frames = static_cast<snd_pcm_uframes_t>(samples.size() - done);
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data() + done, frames);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n == -EAGAIN || !mayRecover || snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                return;
            }
            prefill();
            mayRecover = false;
        }
    }

    snd_pcm_t* pcm_;
    MonotonicClock* clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    SpeakerRenderer renderer_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<SoundSink> OpenAlsaSink(MonotonicClock& clock, const std::string& device) {
    snd_lib_error_set_handler(ignoreAlsaError);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return nullptr;
    }
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SpeakerRenderer::DefaultSampleRate, 1, DeviceLatencyMicros) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaSink>(pcm, clock);
}

}  // namespace pc

#else

namespace pc {

std::unique_ptr<SoundSink> OpenAlsaSink(MonotonicClock&, const std::string&) {
    return nullptr;
}

}  // namespace pc

#endif
