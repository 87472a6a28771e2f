/*
 * Starts one looping music track and plays effects, each on an object created for it.
 * PlayClipAtPoint makes all of these sources and lists them in m_effects as weak references;
 * PlayRandomMusic then takes its own source out of that list and gives it the agreed name. The
 * effects' muted state is held twice: m_effectsMuted serves this manager, and a marker object in
 * the persistent scene carries the settings switch to the managers of later scenes. Start copies
 * the marker into m_effectsMuted before it starts anything.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"

namespace orbita {

namespace {
// The effects switch's marker object, in the scene that survives loads.
constexpr std::string_view EFFECTS_OFF = "EffectsOff";
}  // namespace

using engine::AudioSource;
using engine::ClipRef;
using engine::Vec3;

void SoundManager::Start() {
    const bool effectsOff = EffectsSwitchedOff();
    m_effectsMuted = effectsOff;
    if (engine::GameObject* button = buttonEffectsOff.Get()) button->SetActive(effectsOff);
    PlayRandomMusic(dontDestroyMusicOnLoad);
    // Looked up by name after PlayRandomMusic, so it finds the surviving track or the one just
    // started. Both references then point at the music, which makes MuteSound act on it until the
    // first effect plays.
    if (engine::GameObject* music = GetEngine().Find(musicSourceName)) {
        AudioSource* source = music->GetComponent<AudioSource>();
        audioSourceMusic = source;
        audioSourceSound = source;
        // The music kept its muted state from the scene before; the button shows it again.
        if (source && source->mute) ShowMusicOn();
    }
}

AudioSource* SoundManager::PlayClipAtPoint(ClipRef clip, Vec3 position, float volume, bool randomizePitch,
                                           bool selfdestruct) {
    engine::Engine& e = GetEngine();
    const engine::ClipDesc* desc = e.Assets().Clip(clip);
    // A clip the library does not know creates no object and leaves audioSourceSound as it was.
    if (!desc) return nullptr;
    engine::GameObject* holder = e.CreateObject("SoundFX" + desc->name);
    holder->GetTransform().SetPosition(position);
    auto* source = holder->AddComponent<AudioSource>();
    source->clip = clip;
    audioSourceSound = source;
    if (randomizePitch) source->pitch = e.GetRandom().Range(lowPitch, highPitch);
    source->volume = volume;
    // An effect begun while effects are off is muted like those already live; PlayRandomMusic has
    // to undo this for its track.
    source->mute = m_effectsMuted;
    source->Play();
    // At the clip's real end, whatever the pitch and the time scale.
    if (selfdestruct) source->DestroyObjectWhenStopped();
    // References of destroyed sources are dropped as each new one is added, so the list does not
    // grow with every effect played. Between two calls it may hold empty references.
    std::erase_if(m_effects, [](const engine::Ref<AudioSource>& r) { return !r; });
    m_effects.emplace_back(source);
    return source;
}

AudioSource* SoundManager::PlayRandom(const std::vector<ClipRef>& clips, Vec3 position, float volume,
                                      bool randomizePitch, bool selfdestruct) {
    // Effects draw from the engine's main generator, for the clip and again for a random pitch.
    // Adding or removing such a call shifts the later draws of that generator.
    return PlayDrawn(GetEngine().GetRandom(), clips, position, volume, randomizePitch, selfdestruct);
}

AudioSource* SoundManager::PlayDrawn(engine::Random& random, const std::vector<ClipRef>& clips, Vec3 position,
                                     float volume, bool randomizePitch, bool selfdestruct) {
    if (clips.empty()) return nullptr;
    // The index is used unchecked, so Range must leave out its upper end: three clips give 0, 1 or
    // 2.
    const int index = random.Range(0, static_cast<int>(clips.size()));
    const ClipRef clip = clips[static_cast<std::size_t>(index)];
    // An empty entry plays nothing; no second draw is made in its place.
    if (!clip) return nullptr;
    AudioSource* source = PlayClipAtPoint(clip, position, volume, randomizePitch, selfdestruct);
    // When the clip was not found this empties audioSourceSound, which PlayClipAtPoint had left
    // alone. MuteSound then flips the effects' state.
    audioSourceSound = source;
    return source;
}

void SoundManager::PlayRandomMusic(bool dontDestroyOnLoad) {
    // Normally the music that a scene before started, and that survived the load.
    if (GetEngine().Find(musicSourceName)) return;
    // Drawn apart from the game's own numbers: a level reached from the map, where the music
    // plays on, must deal the board a level started afresh (its replay) deals.
    AudioSource* source = PlayDrawn(GetEngine().GetPresentationRandom(), musicClips, {}, musicVolume, false, false);
    if (!source) return;
    // The music is not an effect: its muted state is its own.
    std::erase_if(m_effects, [&](const engine::Ref<AudioSource>& r) { return r == source; });
    // The source came with the effects' muted state; without this line, music started while
    // effects are off would begin silent.
    source->mute = false;
    source->loop = true;
    // This name is what the check at the top and Start look for. Without it, each call would start
    // another track over the first.
    source->GetGameObject().SetName(musicSourceName);
    audioSourceMusic = source;
    if (dontDestroyOnLoad) GetEngine().DontDestroyOnLoad(&source->GetGameObject());
}

void SoundManager::PlayRandomMusic() { PlayRandomMusic(dontDestroyMusicOnLoad); }

void SoundManager::PlayWinSound() { PlayRandom(winClips, {}, fxVolume, true, true); }

void SoundManager::PlayLoseSound() { PlayRandom(loseClips, {}, fxVolume * 0.5f, true, true); }

void SoundManager::PlayBonusSound() { PlayRandom(bonusClips, {}, fxVolume, true, true); }

void SoundManager::MuteMusic() {
    // The flag sits on the source itself, so it travels with the music object to the next scene,
    // where Start reads it back.
    if (AudioSource* music = audioSourceMusic.Get()) music->mute = !music->mute;
}

bool SoundManager::IsEffect(const AudioSource* source) const {
    return std::any_of(m_effects.begin(), m_effects.end(),
                       [&](const engine::Ref<AudioSource>& r) { return r == source; });
}

void SoundManager::MuteSound() {
    AudioSource* target = audioSourceSound.Get();
    // The music is not in m_effects, whether started here or found by Start, so it is flipped
    // alone. Otherwise a live effect's own flag decides the new state, or m_effectsMuted if the
    // effect has gone. The marker is not touched, so the next manager's Start goes back to the
    // settings switch.
    if (target && !IsEffect(target)) {
        target->mute = !target->mute;
        return;
    }
    // An effect, or one that has gone: the state holds for every effect of the scene.
    SetEffectsMuted(target ? !target->mute : !m_effectsMuted);
}

void SoundManager::SetEffectsMuted(bool muted) {
    m_effectsMuted = muted;
    for (const auto& effect : m_effects) {
        if (AudioSource* s = effect.Get()) s->mute = m_effectsMuted;
    }
}

engine::GameObject* SoundManager::EffectsOffMarker() const {
    for (const auto& o : GetEngine().PersistentScene().Objects()) {
        // A destroyed object can still be listed for a while. Skipping it lets the effects read as
        // on right after MuteEffects has destroyed the marker.
        if (o->Name() == EFFECTS_OFF && !o->IsDestroyed()) return o.get();
    }
    return nullptr;
}

bool SoundManager::EffectsSwitchedOff() const { return EffectsOffMarker() != nullptr; }

void SoundManager::MuteEffects() {
    engine::Engine& e = GetEngine();
    // The marker's presence is the state, so the new state must be read before the marker is
    // created or destroyed: no marker gives off = true and creates one. In the other branch the
    // marker is known to exist.
    const bool off = !EffectsSwitchedOff();
    if (off) {
        e.DontDestroyOnLoad(e.CreateObject(std::string(EFFECTS_OFF)));
    } else {
        e.Destroy(EffectsOffMarker());
    }
    SetEffectsMuted(off);
    if (engine::GameObject* button = buttonEffectsOff.Get()) button->SetActive(off);
}

// Changes the button only; the source's own flag is flipped by MuteMusic, so a control must run
// both to keep picture and sound in step.
void SoundManager::ShowMusicOn() {
    if (engine::GameObject* button = buttonMusicOff.Get()) button->SetActive(true);
}

void SoundManager::HideMusicOff() {
    if (engine::GameObject* button = buttonMusicOff.Get()) button->SetActive(false);
}

void SoundManager::Register(engine::ComponentRegistry& registry) {
    // These strings are the names that data refers to, so renaming one breaks the data that uses
    // it. PlayRandomMusic is overloaded, and the cast picks the version without arguments.
    registry.Add<SoundManager>("SoundManager")
        .Field("musicClips", &SoundManager::musicClips)
        .Field("winClips", &SoundManager::winClips)
        .Field("loseClips", &SoundManager::loseClips)
        .Field("bonusClips", &SoundManager::bonusClips)
        .Field("musicVolume", &SoundManager::musicVolume)
        .Field("fxVolume", &SoundManager::fxVolume)
        .Field("lowPitch", &SoundManager::lowPitch)
        .Field("highPitch", &SoundManager::highPitch)
        .Field("musicSourceName", &SoundManager::musicSourceName)
        .Field("dontDestroyMusicOnLoad", &SoundManager::dontDestroyMusicOnLoad)
        .Field("audioSourceMusic", &SoundManager::audioSourceMusic)
        .Field("audioSourceSound", &SoundManager::audioSourceSound)
        .Field("buttonMusicOff", &SoundManager::buttonMusicOff)
        .Field("buttonEffectsOff", &SoundManager::buttonEffectsOff)
        .Action("PlayRandomMusic", static_cast<void (SoundManager::*)()>(&SoundManager::PlayRandomMusic))
        .Action("PlayWinSound", &SoundManager::PlayWinSound)
        .Action("PlayLoseSound", &SoundManager::PlayLoseSound)
        .Action("PlayBonusSound", &SoundManager::PlayBonusSound)
        .Action("MuteMusic", &SoundManager::MuteMusic)
        .Action("MuteSound", &SoundManager::MuteSound)
        .Action("MuteEffects", &SoundManager::MuteEffects)
        .Action("ShowMusicOn", &SoundManager::ShowMusicOn)
        .Action("HideMusicOff", &SoundManager::HideMusicOff);
}

}  // namespace orbita
