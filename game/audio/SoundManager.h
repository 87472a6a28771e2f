#pragma once
// Plays the background music, one looping track on an object that survives scene loads so that
// it plays on from scene to scene, and the sound effects, each on a short-lived object of its
// own, some at a slightly random pitch so that repeats do not sound the same.
//
//   if (SoundManager* sound = SoundManager::Instance(); sound && clearSound) {
//       sound->PlayClipAtPoint(clearSound, {}, sound->fxVolume, true, true);
//   }
//
// Choices of our own (docs/audio.md says why):
// - A removed effect goes when its clip has played out: after length / pitch seconds of real
//   time, not after its length in game time, which would cut a lowered effect short and keep a
//   raised one (or any effect while the game is paused) past its end.
// - Muting an effect holds for the effects after it: MuteSound flips `audioSourceSound` as
//   before, and once that is an effect, the effects' muted state is what it was left at; every
//   live and later effect of this manager takes it, and MuteSound still flips it when that
//   effect has gone. While `audioSourceSound` is the music's source, MuteSound acts on the
//   music only.
// - Every entry of a clip array can be drawn, the last one included.
// - MuteEffects is the settings panel's effects switch: it mutes or unmutes every live and later
//   effect for the rest of the run, in later scenes too, as the muted music stays muted; and
//   `buttonEffectsOff` shows while they are off. Like the music's flag, the switch lives on a
//   scene object that survives loads ("EffectsOff", there only while the effects are off), so
//   it is never stored and a new run starts with sound on.

#include <string>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/progress/Singleton.h"

namespace engine {
class ComponentRegistry;
class Random;
}

namespace orbita {

class SoundManager : public Singleton<SoundManager> {
public:
    std::vector<engine::ClipRef> musicClips;
    std::vector<engine::ClipRef> winClips;
    std::vector<engine::ClipRef> loseClips;
    std::vector<engine::ClipRef> bonusClips;
    float musicVolume = 0.5f;
    // Callers pass it; the manager's own effects use it too.
    float fxVolume = 1.0f;
    float lowPitch = 0.95f;
    float highPitch = 1.05f;
    std::string musicSourceName = "BackgroundMusic";
    bool dontDestroyMusicOnLoad = true;
    engine::Ref<engine::AudioSource> audioSourceMusic;
    // What MuteSound acts on: the source found or created last.
    engine::Ref<engine::AudioSource> audioSourceSound;
    engine::Ref<engine::GameObject> buttonMusicOff;
    engine::Ref<engine::GameObject> buttonEffectsOff;

    void Start() override;

    // A new object "SoundFX" + the clip's name at `position`, playing the clip; null without one.
    engine::AudioSource* PlayClipAtPoint(engine::ClipRef clip, engine::Vec3 position, float volume,
                                         bool randomizePitch, bool selfdestruct);
    // One clip drawn from `clips`; null when it is empty or the drawn entry is.
    engine::AudioSource* PlayRandom(const std::vector<engine::ClipRef>& clips, engine::Vec3 position, float volume,
                                    bool randomizePitch, bool selfdestruct);
    // Starts a random track unless an object named `musicSourceName` is already there.
    void PlayRandomMusic(bool dontDestroyOnLoad);
    void PlayRandomMusic();
    void PlayWinSound();
    // At half of fxVolume.
    void PlayLoseSound();
    void PlayBonusSound();
    void MuteMusic();
    void MuteSound();
    void MuteEffects();
    bool EffectsSwitchedOff() const;
    void ShowMusicOn();
    void HideMusicOff();

    static void Register(engine::ComponentRegistry& registry);

private:
    engine::AudioSource* PlayDrawn(engine::Random& random, const std::vector<engine::ClipRef>& clips,
                                   engine::Vec3 position, float volume, bool randomizePitch, bool selfdestruct);
    bool IsEffect(const engine::AudioSource* source) const;

    void SetEffectsMuted(bool muted);
    engine::GameObject* EffectsOffMarker() const;

    bool m_effectsMuted = false;
    std::vector<engine::Ref<engine::AudioSource>> m_effects;
};

}  // namespace orbita
