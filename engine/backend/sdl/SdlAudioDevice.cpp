#include "engine/backend/sdl/SdlAudioDevice.h"

#include <cstring>

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice(Log& log) {
    std::string error;
    if (TryOpen(error)) {
        log.Line(std::string("Audio: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(m_frequency) + " Hz, " +
                 std::to_string(m_channels) + " channels");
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
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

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
    m_frequency = have.freq;
    m_channels = have.channels;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    static_cast<SdlAudioDevice*>(self)->Fill(stream, bytes);
}

void SdlAudioDevice::Fill(std::uint8_t* stream, int bytes) {
    // The software mixer (sources with clip, volume, pitch, loop, mute) writes its interleaved
    // float samples here; until then, silence (float zero is all zero bits).
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace engine
