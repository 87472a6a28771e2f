/*
 * Runs a sound manager through scene changes and restarts and checks which audio sources it makes,
 * at what volume, pitch and mute state, and when they go. The fixture writes two scenes with a
 * manager each; Start loads one and returns the current manager. TakeStarted hands over what has
 * begun to play and empties its list, so the place of each call decides what a count covers.
 * audioSourceSound follows the newest effect, or the music before the first one. The mute switches
 * outlast a scene but not the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/data/AssetLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "game/audio/SoundManager.h"
#include "tests/support/GameFixture.h"

using namespace engine;
using orbita::SoundManager;

class SoundManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Lengths only: the headless game never makes the samples.
        assets.Write("sounds/test.json", R"({
            "music": {"length": 4}, "calm": {"length": 4},
            "win": {"length": 0.5}, "win2": {"length": 0.5}, "lose": {"length": 1}, "bonus": {"length": 0.5},
            "pop": {"length": 0.5}, "beep": {"length": 0.25}})");
        WriteScenes("");
    }
    // Both scenes hold a sound manager with `extra` fields and a hidden music-off button.
    void WriteScenes(const std::string& extra, const std::string& secondExtra = "") {
        auto scene = [](const std::string& fields) {
            return R"({"objects":[
                {"name":"MusicOff","active":false},
                {"name":"Sound","components":[{"type":"SoundManager",
                    "musicClips":["music"],"winClips":["win","win2"],"loseClips":["lose"],"bonusClips":["bonus"],
                    "buttonMusicOff":"MusicOff")" +
                   fields + "}]}]}";
        };
        assets.Write("scenes/First.json", scene(extra));
        assets.Write("scenes/Second.json", scene(secondExtra.empty() ? extra : secondExtra));
    }
    SoundManager& Start(const std::string& scene = "First") {
        // An engine that exists is kept, so a second Start is a scene change within one run; after
        // engine.reset() it is a new run.
        if (!engine) MakeEngine();
        EXPECT_TRUE(engine->LoadSceneNow(scene));
        Frames(1);
        return *SoundManager::Instance();
    }
    // Walks the list because the button starts hidden, and Find passes over hidden objects, as the
    // EffectsOffButton checks in the last test show. Null if the scene has no such object.
    GameObject* MusicOff() {
        for (auto& o : engine->ActiveScene().Objects()) {
            if (o->Name() == "MusicOff") return o.get();
        }
        return nullptr;
    }
    int CountNamed(const std::string& name) {
        int n = 0;
        // The music may live in either scene. Destroyed objects can still be in the lists, so they
        // are left out.
        for (Scene* s : {&engine->ActiveScene(), &engine->PersistentScene()}) {
            n += static_cast<int>(std::count_if(s->Objects().begin(), s->Objects().end(),
                                                [&](const auto& o) { return o->Name() == name && !o->IsDestroyed(); }));
        }
        return n;
    }
    ClipRef Clip(const std::string& name) { return engine->Assets().FindClip(name); }
};

TEST_F(SoundManagerTest, TheFirstSceneStartsOneLoopingTrackThatPlaysOnThroughLaterScenes) {
    SoundManager& first = Start();
    GameObject* music = engine->Find("BackgroundMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(&music->GetScene(), &engine->PersistentScene());
    auto* source = music->GetComponent<AudioSource>();
    EXPECT_EQ(first.audioSourceMusic, source);
    EXPECT_EQ(first.audioSourceSound, source);
    const auto started = engine->GetAudio().TakeStarted();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].clip, "music");
    EXPECT_EQ(started[0].volume, 0.5f);
    EXPECT_EQ(started[0].pitch, 1.0f);
    EXPECT_TRUE(started[0].loop);
    EXPECT_FALSE(started[0].muted);

    // One second into a track of 4 s, so the loop does not set the time back to 0 between the two
    // readings.
    Frames(60);
    const float before = source->time;
    engine->LoadScene("Second");
    Frames(2);
    Ref<AudioSource> kept(source);
    ASSERT_TRUE(kept) << "the same track";
    EXPECT_TRUE(kept->IsPlaying());
    EXPECT_GT(kept->time, before) << "without a break";
    EXPECT_EQ(CountNamed("BackgroundMusic"), 1);
    EXPECT_EQ(SoundManager::Instance()->audioSourceMusic, source);
    EXPECT_TRUE(engine->GetAudio().TakeStarted().empty()) << "never started twice";
}

TEST_F(SoundManagerTest, MusicThatDoesNotSurviveEndsWithItsSceneAndTheNextSceneDrawsANewTrack) {
    WriteScenes(R"(,"dontDestroyMusicOnLoad":false,"musicClips":["music","calm"])");
    Start();
    // The Ref turns false once its object is gone, which a plain pointer could not tell.
    Ref<GameObject> music(engine->Find("BackgroundMusic"));
    ASSERT_TRUE(music);
    EXPECT_EQ(&music->GetScene(), &engine->ActiveScene());
    Start("Second");
    EXPECT_FALSE(music);
    EXPECT_EQ(CountNamed("BackgroundMusic"), 1);
    // Nothing was taken in between, so this counts both scenes' tracks.
    EXPECT_EQ(engine->GetAudio().TakeStarted().size(), 2u);
}

TEST_F(SoundManagerTest, EachEffectPlaysAtItsVolumeOnAnObjectOfItsOwn) {
    WriteScenes(R"(,"fxVolume":0.8)");
    SoundManager& sound = Start();
    // Throws away the music's start, so the count at the end is the three effects and the beep.
    engine->GetAudio().TakeStarted();
    struct Case {
        void (SoundManager::*play)();
        std::set<std::string> clips;
        float volume;
    };
    // Losing plays at half the effects volume: 0.8 × 0.5 = 0.4. The other two use it in full.
    for (const Case& c : {Case{&SoundManager::PlayWinSound, {"win", "win2"}, 0.8f},
                          Case{&SoundManager::PlayLoseSound, {"lose"}, 0.4f},
                          Case{&SoundManager::PlayBonusSound, {"bonus"}, 0.8f}}) {
        (sound.*c.play)();
        AudioSource* s = sound.audioSourceSound.Get();
        ASSERT_NE(s, nullptr);
        const std::string clip = engine->Assets().Clip(s->clip)->name;
        EXPECT_TRUE(c.clips.contains(clip)) << clip;
        EXPECT_EQ(s->GetGameObject().Name(), "SoundFX" + clip);
        EXPECT_EQ(s->volume, c.volume) << clip;
        EXPECT_GE(s->pitch, sound.lowPitch);
        EXPECT_LE(s->pitch, sound.highPitch);
        EXPECT_FALSE(s->loop);
    }
    // The last two arguments are random pitch and removal after playing. The first is off here, so
    // the pitch is exactly 1 instead of a draw between lowPitch and highPitch.
    AudioSource* beep = sound.PlayClipAtPoint(Clip("beep"), {1, 2, 3}, sound.fxVolume, false, true);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->pitch, 1.0f) << "the timer's beep keeps its pitch";
    EXPECT_EQ(beep->GetGameObject().GetTransform().Position(), (Vec3{1, 2, 3}));
    Frames(1);
    EXPECT_EQ(engine->GetAudio().TakeStarted().size(), 4u);
}

TEST_F(SoundManagerTest, RandomPitchesSpreadOverTheWholeRangeEndsIncluded) {
    SoundManager& sound = Start();
    float low = 2;
    float high = 0;
    for (int i = 0; i < 400; ++i) {
        const float p = sound.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->pitch;
        ASSERT_GE(p, 0.95f);
        ASSERT_LE(p, 1.05f);
        low = std::min(low, p);
        high = std::max(high, p);
    }
    // The outer 0.005 at each end is a twentieth of the 0.1 range; 400 even draws miss one end
    // with a chance of about one in a billion.
    EXPECT_LT(low, 0.955f);
    EXPECT_GT(high, 1.045f);
    sound.lowPitch = sound.highPitch = 1.2f;
    EXPECT_EQ(sound.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->pitch, 1.2f);
}

TEST_F(SoundManagerTest, PlayRandomCanDrawEveryEntryAndPlaysNothingForAnEmptyArrayOrEntry) {
    SoundManager& sound = Start();
    const std::vector<ClipRef> three{Clip("win"), Clip("lose"), Clip("bonus")};
    std::set<int> drawn;
    // 60 even draws leave out one of three entries with a chance of about 3 × (2/3)^60, below one
    // in a billion.
    for (int i = 0; i < 60; ++i) drawn.insert(sound.PlayRandom(three, {}, 1, false, true)->clip.id);
    EXPECT_EQ(drawn.size(), 3u) << "the last entry too";

    Ref<AudioSource> last = sound.audioSourceSound;
    EXPECT_EQ(sound.PlayRandom({}, {}, 1, true, true), nullptr);
    EXPECT_EQ(sound.PlayRandom({ClipRef{}}, {}, 1, true, true), nullptr);
    EXPECT_EQ(sound.PlayClipAtPoint(ClipRef{}, {}, 1, true, true), nullptr);
    EXPECT_EQ(sound.audioSourceSound, last) << "nothing played, nothing taken over";
    // An effect made without a clip would have no name to add and be called just SoundFX.
    EXPECT_EQ(CountNamed("SoundFX"), 0);
}

TEST_F(SoundManagerTest, AnEffectGoesWhenItsClipHasPlayedOutAtItsPitchInRealTime) {
    SoundManager& sound = Start();
    // At time scale 0 game time stands still, yet the effect has to end after the same number of
    // frames.
    for (float timeScale : {1.0f, 0.0f}) {
        engine->GetTime().SetTimeScale(timeScale);
        for (int i = 0; i < 5; ++i) {
            AudioSource* s = sound.PlayClipAtPoint(Clip("pop"), {}, 1, true, true);
            // The first frame starts it; each one after moves it by 1/60 s × pitch.
            const int frames = 1 + static_cast<int>(std::ceil(0.5 / (s->pitch * STEP) - 1e-6));
            Ref<GameObject> object(&s->GetGameObject());
            // At pitch 1.05 that is ceil(30 / 1.05) = 29 frames and one to start, 30 in all; at
            // 0.95 it is 33. The 1e-6 keeps a rounding error from turning an exact 30 into 31. All
            // frames but the last come first, to find the effect still playing.
            Frames(frames - 1);
            EXPECT_TRUE(object && object->GetComponent<AudioSource>()->IsPlaying()) << "pitch " << s->pitch;
            Frames(1);
            EXPECT_FALSE(object) << "pitch " << s->pitch << ", time scale " << timeScale;
        }
    }
    AudioSource* kept = sound.PlayClipAtPoint(Clip("pop"), {}, 1, false, false);
    Frames(60);
    ASSERT_NE(engine->Find("SoundFXpop"), nullptr) << "not removed when asked not to";
    EXPECT_FALSE(kept->IsPlaying());
}

TEST_F(SoundManagerTest, MutedMusicShowsItsButtonInTheNextSceneAndANewGameStartsUnmuted) {
    SoundManager& first = Start();
    first.MuteMusic();
    EXPECT_TRUE(first.audioSourceMusic->mute);
    EXPECT_FALSE(MusicOff()->ActiveSelf()) << "the scene's controls show it themselves";
    // The mute is carried into the next scene, whose manager then shows its own button: MusicOff()
    // now finds Second's object.
    Start("Second");
    EXPECT_TRUE(MusicOff()->ActiveSelf());
    EXPECT_TRUE(SoundManager::Instance()->audioSourceMusic->mute);
    SoundManager::Instance()->HideMusicOff();
    EXPECT_FALSE(MusicOff()->ActiveSelf());
    SoundManager::Instance()->ShowMusicOn();
    EXPECT_TRUE(MusicOff()->ActiveSelf());

    engine.reset();  // the game is closed and started again
    SoundManager& fresh = Start();
    EXPECT_FALSE(fresh.audioSourceMusic->mute);
    EXPECT_FALSE(MusicOff()->ActiveSelf());
}

TEST_F(SoundManagerTest, MuteSoundActsOnTheMusicUntilAnEffectPlaysThenOnEveryEffect) {
    SoundManager& sound = Start();
    AudioSource* music = sound.audioSourceMusic.Get();
    // Each call flips a switch. Before the first effect it works on audioSourceSound, which is the
    // music; afterwards it sets the state of the effects, live and to come.
    sound.MuteSound();
    EXPECT_TRUE(music->mute) << "right after the start it is the music's source";
    sound.MuteSound();
    EXPECT_FALSE(music->mute);

    AudioSource* win = sound.PlayClipAtPoint(Clip("win"), {}, 1, true, true);
    sound.MuteSound();
    EXPECT_TRUE(win->mute);
    AudioSource* bonus = sound.PlayClipAtPoint(Clip("bonus"), {}, 1, true, true);
    EXPECT_TRUE(bonus->mute) << "a later effect starts muted";
    sound.MuteSound();
    EXPECT_FALSE(win->mute) << "every live effect follows";
    EXPECT_FALSE(bonus->mute);
    EXPECT_FALSE(music->mute) << "the music has its own button";

    Frames(60);  // both effects have played out and gone
    EXPECT_FALSE(sound.audioSourceSound);
    // The reference is empty now, so MuteSound must not depend on a live source: it flips the
    // state that the next effect starts with.
    sound.MuteSound();
    EXPECT_TRUE(sound.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->mute) << "the button still works";
    sound.MuteMusic();
    EXPECT_TRUE(music->mute);
    sound.MuteMusic();
    EXPECT_FALSE(music->mute);
}

TEST_F(SoundManagerTest, WithoutATrackThereIsNoMusicObjectAndTheMusicControlsDoNothing) {
    WriteScenes(R"(,"musicClips":[],"musicSourceName":"Cosmos")");
    SoundManager& sound = Start();
    EXPECT_EQ(CountNamed("Cosmos"), 0);
    EXPECT_FALSE(sound.audioSourceMusic);
    EXPECT_FALSE(sound.audioSourceSound);
    sound.MuteMusic();
    sound.PlayRandomMusic();
    EXPECT_EQ(CountNamed("Cosmos"), 0);
    EXPECT_FALSE(MusicOff()->ActiveSelf());
    EXPECT_TRUE(engine->GetAudio().TakeStarted().empty());

    // Clips given later are enough: PlayRandomMusic makes the missing music object at once,
    // without a frame in between.
    sound.musicClips = {Clip("calm")};
    sound.PlayRandomMusic();
    ASSERT_NE(engine->Find("Cosmos"), nullptr) << "the music takes the configured name";
    EXPECT_EQ(engine->Find("Cosmos")->GetComponent<AudioSource>(), sound.audioSourceMusic);
}

TEST_F(SoundManagerTest, ABareManagerPlaysEffectsAtItsCodeDefaults) {
    // No manager in the scene: Instance() still has to give one, with fxVolume at 1 and no clips.
    assets.Write("scenes/First.json", R"({"objects":[]})");
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    AudioSource* s = sound->PlayClipAtPoint(Clip("pop"), {}, sound->fxVolume, true, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->volume, 1.0f);
    sound->PlayWinSound();
    EXPECT_EQ(sound->audioSourceSound, s) << "no win clips, nothing new";
    Frames(1);
    EXPECT_EQ(engine->Find("BackgroundMusic"), nullptr);
}

TEST_F(SoundManagerTest, TheEffectsSwitchHoldsForTheRunAndLeavesTheMusicAlone) {
    // EffectsOff is a decoy, and EffectsOffButton is the one the field names. It comes after the
    // manager in the scene, so the name has to resolve to a later object.
    assets.Write("scenes/Second.json", R"({"objects":[{"name":"EffectsOff","active":false},
        {"name":"Sound","components":[{"type":"SoundManager","musicClips":["music"],"buttonEffectsOff":"EffectsOffButton"}]},
        {"name":"EffectsOffButton","active":false}]})");
    SoundManager& first = Start();
    AudioSource* live = first.PlayClipAtPoint(Clip("win"), {}, 1, true, true);
    first.MuteEffects();
    EXPECT_TRUE(live->mute);
    EXPECT_TRUE(first.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->mute);
    EXPECT_FALSE(first.audioSourceMusic->mute) << "the music has its own switch";

    Start("Second");
    SoundManager& second = *SoundManager::Instance();
    EXPECT_TRUE(second.EffectsSwitchedOff()) << "a scene's own object of that name changes nothing";
    EXPECT_TRUE(engine->Find("EffectsOffButton"));
    EXPECT_TRUE(second.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->mute);
    second.MuteEffects();
    EXPECT_FALSE(second.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->mute);
    EXPECT_FALSE(engine->Find("EffectsOffButton"));
    second.MuteEffects();
    second.MuteEffects();
    EXPECT_FALSE(second.EffectsSwitchedOff()) << "twice in one frame is on again";

    // Leaves the effects off, so that the new run would show any state carried over.
    second.MuteEffects();
    engine.reset();  // a new run starts with sound on
    SoundManager& fresh = Start();
    EXPECT_FALSE(fresh.EffectsSwitchedOff());
    EXPECT_FALSE(engine->Find("EffectsOff"));
    EXPECT_FALSE(fresh.PlayClipAtPoint(Clip("pop"), {}, 1, true, true)->mute);
}
