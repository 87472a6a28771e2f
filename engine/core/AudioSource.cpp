/*
 * Play checks the clip and active state before handing the source to the audio system; Stop
 * rewinds it and also runs on disable.
 */
#include "engine/core/AudioSource.h"

#include "engine/core/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

void AudioSource::Play() {
    if (!clip) return;
    if (!IsActiveAndEnabled()) {
        GetEngine().GetLog().Warning("AudioSource on \"" + GetGameObject().Name() +
                                     "\" not played: it is switched off");
        return;
    }
    GetEngine().GetAudio().Begin(*this);
}

void AudioSource::Stop() {
    // Read before the flag clears, so a repeated Stop, such as one from OnDisable, does not
    // request the object's destruction twice.
    const bool was = m_playing;
    m_playing = false;
    m_fresh = false;
    m_position = 0;
    time = 0;
    if (was && m_destroyWhenStopped) GetEngine().Destroy(&GetGameObject());
}

float AudioSource::ClipLength() const { return clip ? GetEngine().GetAudio().ClipLength(clip) : 0; }

void AudioSource::OnEnable() {
    if (playOnAwake && !m_playing) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
