/*
 * Starts and stops one source mostly by flags: Play hands it to the audio system, which lists it
 * and moves it on, while Stop clears the state here and leaves the system to drop the source at
 * its next step.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineCore.h"

namespace engine {

void AudioSource::Play() {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        GetCore().GetLog().Warning("AudioSource on \"" + GetGameObject().Name() +
                                     "\" not played: it is switched off");
        return;
    }
    // The engine plugs its audio system in as a service.
    if (AudioSystem* audio = GetCore().GetService<AudioSystem>()) audio->Begin(*this);
}

void AudioSource::Stop() {
    // Read before the flag is cleared, so that Stop on a source that is not playing destroys
    // nothing.
    const bool was = m_playing;
    m_playing = false;
    m_fresh = false;
    m_position = 0;
    time = 0;
    if (was && m_destroyWhenStopped) GetCore().Destroy(&GetGameObject());
}

float AudioSource::ClipLength() const {
    const AudioSystem* audio = GetCore().GetService<AudioSystem>();
    return clip && audio ? audio->ClipLength(clip) : 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake && !m_playing) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
