// The sound library is loaded when the speaker first opens the sound card, not with the
// desktop: a desktop that plays nothing (no sound card, or the speaker set to none) would hold
// its tables for nothing. These are its functions the ALSA sink calls; each hands the call on
// to the library, which the first of them loads. Without the library the card does not open,
// and the speaker stays silent as it does without a card.

#ifdef ZEL_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <cerrno>

#include "pc/lazy_library.h"

namespace {

struct Alsa {
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_prepare) prepare = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_state) state = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    bool loaded = false;
};

Alsa load() {
    using pc::findIn;
    Alsa a;
    void* library = pc::openLibrary("libasound.so.2");
    a.loaded =
        findIn(library, "snd_lib_error_set_handler", a.setErrorHandler) &&
        findIn(library, "snd_pcm_open", a.open) &&
        findIn(library, "snd_pcm_set_params", a.setParams) &&
        findIn(library, "snd_pcm_close", a.close) && findIn(library, "snd_pcm_drop", a.drop) &&
        findIn(library, "snd_pcm_prepare", a.prepare) &&
        findIn(library, "snd_pcm_recover", a.recover) &&
        findIn(library, "snd_pcm_state", a.state) && findIn(library, "snd_pcm_writei", a.writei);
    return a;
}

// Loaded once, by the first caller; a library that cannot be loaded stays missing.
const Alsa& alsa() {
    static const Alsa a = load();
    return a;
}

}  // namespace

// The functions that take an open device are called only once snd_pcm_open gave one.
extern "C" {

int snd_lib_error_set_handler(snd_lib_error_handler_t handler) {
    return alsa().loaded ? alsa().setErrorHandler(handler) : -ENOENT;
}

int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode) {
    return alsa().loaded ? alsa().open(pcm, name, stream, mode) : -ENOENT;
}

int snd_pcm_set_params(snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access,
                       unsigned int channels, unsigned int rate, int softResample,
                       unsigned int latency) {
    return alsa().setParams(pcm, format, access, channels, rate, softResample, latency);
}

int snd_pcm_close(snd_pcm_t* pcm) {
    return alsa().close(pcm);
}

int snd_pcm_drop(snd_pcm_t* pcm) {
    return alsa().drop(pcm);
}

int snd_pcm_prepare(snd_pcm_t* pcm) {
    return alsa().prepare(pcm);
}

int snd_pcm_recover(snd_pcm_t* pcm, int err, int silent) {
    return alsa().recover(pcm, err, silent);
}

snd_pcm_state_t snd_pcm_state(snd_pcm_t* pcm) {
    return alsa().state(pcm);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
    return alsa().writei(pcm, buffer, size);
}

}  // extern "C"

#endif
