/*
 * Opens an SDL playback device and mixes the submitted voices into its buffer on SDL's audio
 * thread. The constructor tries the default driver, then the dummy one, and starts clip loading
 * only for the first. After that, Submit leaves the latest voice list under the device lock, and
 * the next callback merges it into the mixing voices, attaches clips that have become ready,
 * mixes, limits and drops what has ended.
 */
#include "engine/backend/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>

#include "engine/audio/ClipBank.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr std::size_t VOICES_RESERVED = 64;  // so that the audio thread seldom allocates
}

SdlAudioDevice::SdlAudioDevice(const AssetLibrary& assets, Log& log)
    : m_log(log), m_bank(std::make_unique<ClipBank>(assets)) {
    m_voices.reserve(VOICES_RESERVED);
    m_submitted.reserve(VOICES_RESERVED);
    m_finished.reserve(VOICES_RESERVED);
    std::string error;
    if (TryOpen(error)) {
        log.Line(std::string("Audio: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(m_frequency) + " Hz, " +
                 std::to_string(m_channels) + " channels");
        m_bank->StartLoading();
        return;
    }
    // The hint, unlike the environment variable, does not leak into programs we start.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyError;
    if (TryOpen(dummyError)) {
        m_dummy = true;
        log.Line("Audio: no sound device could be opened (" + error + "); playing silently through the dummy driver");
        return;
    }
    log.Warning("Audio: disabled, no sound device (" + error + ") and no dummy driver (" + dummyError + ")");
}

SdlAudioDevice::~SdlAudioDevice() {
    // The callback stops here, before the clips it reads go with the bank.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Each failure leaves the audio subsystem shut down again, so a second call starts it afresh and
// picks up a driver hint set in between.
bool SdlAudioDevice::TryOpen(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Float samples are kept: the mixer works in float, SDL converts to what the device takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (m_device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_subsystem = true;
    // The rate may differ from the 48000 asked for, as frequency changes are allowed; the mixer
    // must use this one.
    m_frequency = have.freq;
    m_channels = have.channels;
    // SDL opens devices paused. Starting comes last because the callback reads the rate and
    // channel count stored above.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioDevice::ReportClips() {
    if (m_clipsReported || m_dummy || !m_bank->IsDone()) return;
    m_clipsReported = true;
    for (const std::string& e : m_bank->TakeErrors()) m_log.Warning("Audio: " + e);
    m_log.Line("Audio: clips ready in " + std::to_string(static_cast<int>(m_bank->LoadSeconds() * 1000)) + " ms");
}

void SdlAudioDevice::Submit(std::span<const Voice> voices) {
    ReportClips();
    if (m_device == 0) return;
    SDL_LockAudioDevice(m_device);
    // A newer list replaces one not yet merged. The flag, not the list's size, marks a submission,
    // so an empty list also gets through.
    m_submitted.assign(voices.begin(), voices.end());
    m_hasSubmitted = true;
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->Fill(stream, bytes);
}

void SdlAudioDevice::Merge() { MergeVoices(m_voices, m_submitted, m_finished); }

void SdlAudioDevice::Fill(std::uint8_t* stream, int bytes) {
    // Float zero is all zero bits.
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (m_hasSubmitted) {
        Merge();
        m_hasSubmitted = false;
    }
    if (m_dummy) return;
    for (MixVoice& v : m_voices) {
        // A clip is attached once, so the position is scaled from seconds to clip frames only
        // once: 0.5 at 44100 Hz becomes 22050.
        if (v.pcm || !(v.pcm = m_bank->Get(v.clip))) continue;
        v.position *= v.pcm->rate;
        // Joining a clip that is already under way: glide in rather than click.
        if (v.position > 0) v.gain = 0;
    }
    std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    MixVoices(out, {.rate = m_frequency, .channels = m_channels}, m_voices);
    SoftLimit(out);
    // Ids are noted before the erase below discards them. A stopping voice still without a clip
    // has nothing to play out and goes at once.
    for (const MixVoice& v : m_voices) {
        if (v.ended && !v.stopping) m_finished.push_back(v.id);
    }
    std::erase_if(m_voices, [](const MixVoice& v) { return v.ended || (v.stopping && !v.pcm); });
}

}  // namespace engine
