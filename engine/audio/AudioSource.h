#pragma once
// A sound player on a scene object: its clip at a volume and a pitch, once or looping, maybe
// muted. The engine's audio system moves it on in real time, whatever the time scale.
//
//   auto* source = object->AddComponent<AudioSource>();
//   source->clip = engine.Assets().FindClip("swap");
//   source->Play();
//
// Pitch is speed: at pitch 2 a clip of 1 s ends after 0.5 s. Pitch below 0 counts as 0 (no
// playing backwards). A muted source plays on silently and keeps its place. Switching the
// object or the component off stops the source; playOnAwake starts it whenever it comes on.

#include <cstdint>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    // Seconds into the clip; set it while playing to jump there.
    float time = 0;

    // From the start; a playing source starts over. Without a clip it does nothing.
    void Play();
    // Back to the start, silent.
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // The clip's length in seconds at pitch 1; 0 without a clip.
    float ClipLength() const;
    // The object goes in the frame this source stops: at the clip's end, after length / pitch
    // seconds of real time, or on Stop(). For one-shot effects.
    void DestroyObjectWhenStopped() { m_destroyWhenStopped = true; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    bool m_playing = false;
    bool m_fresh = false;         // started in this frame: it moves from the next one on
    double m_position = 0;        // `time` is its float view
    std::uint64_t m_voice = 0;    // the run of playback the mixer follows
    bool m_destroyWhenStopped = false;
};

}  // namespace engine
