/*
 * Runs audio sources inside a whole engine, one frame at a time, and checks when they start,
 * advance, loop and stop. JSON assets are written before MakeEngine; then sources are set up and
 * frames are stepped. Results are read in three places: the source's own fields, the voice lists
 * handed to a RecordingOutput once per frame, and the record of starts that TakeStarted returns
 * and empties. Two clips of 0.5 s and 2 s let the expected frame counts be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/core/CoreFixture.h"
#include "engine/data/AssetLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

using namespace engine;

namespace {

// Keeps every list it was handed.
class RecordingOutput : public AudioOutput {
public:
    // The span only views the caller's voices, so they are copied. An empty list makes an entry
    // too, so frames.size() counts the calls.
    void Submit(std::span<const Voice> voices) override { frames.emplace_back(voices.begin(), voices.end()); }
    std::vector<std::vector<Voice>> frames;
};

}  // namespace

class AudioTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Half a second, so that frame counts come out whole at 1/60 s.
        assets.Write("sounds/test.json", R"({
            "half": {"synth": "blip", "freq": 440, "length": 0.5},
            "long": {"synth": "blip", "freq": 220, "length": 2}})");
    }
    // Sets the clip only; volume, pitch and loop are left to the test. A name without a clip is
    // accepted, which the test of a missing clip relies on.
    AudioSource* Source(const std::string& clip, const std::string& name = "S") {
        auto* s = engine->CreateObject(name)->AddComponent<AudioSource>();
        s->clip = engine->Assets().FindClip(clip);
        return s;
    }
    // Frames until the source stops, counting the one in which it does.
    int FramesToEnd(AudioSource* s, int limit = 1000) {
        // The limit keeps a source that never stops from hanging the test: 1000 frames are about
        // 16.7 s, and the -1 then returned matches no expected count.
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (!s->IsPlaying()) return n;
        }
        return -1;
    }
};

TEST_F(AudioTest, AVoiceEndsAfterItsClipLengthDividedByPitchOfRealTime) {
    struct Case {
        float pitch;
        float timeScale;
        int frames;
    };
    // The frame of Play, then 0.5 s / pitch of frames.
    for (const Case c : {Case{1, 1, 31}, Case{2, 1, 16}, Case{0.5f, 1, 61}, Case{1, 0, 31}, Case{1.25f, 3, 25}}) {
        MakeEngine();
        // Time scale 0 must still give 31 frames, and scale 3 must not shorten the 24 steps of 0.5
        // / 1.25 = 0.4 s: voices run on unscaled time.
        engine->GetTime().SetTimeScale(c.timeScale);
        AudioSource* s = Source("half");
        s->pitch = c.pitch;
        s->Play();
        EXPECT_EQ(FramesToEnd(s), c.frames) << "pitch " << c.pitch << ", time scale " << c.timeScale;
        EXPECT_FLOAT_EQ(s->time, 0) << "a stopped source is back at the start";
    }
}

TEST_F(AudioTest, TimeRunsFromTheFrameAfterPlayAndAMutedSourceKeepsItsPlace) {
    MakeEngine();
    RecordingOutput out;
    engine->GetAudio().SetOutput(&out);
    AudioSource* loud = Source("long", "loud");
    AudioSource* quiet = Source("long", "quiet");
    quiet->mute = true;
    loud->Play();
    quiet->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(loud->time, 0) << "started in this frame";
    // The frame of Play left the time at 0, so these 30 steps of 1/60 s come to half a second.
    Frames(30);
    EXPECT_NEAR(loud->time, 0.5, 1e-5);
    EXPECT_EQ(quiet->time, loud->time);
    ASSERT_EQ(out.frames.back().size(), 2u);
    // This refers into the inner vector's storage. When frames grows, the inner vectors are moved
    // but their elements stay where they are, so v can still be read after the next frame.
    const Voice& v = out.frames.back()[1];
    EXPECT_TRUE(v.mute);
    EXPECT_NEAR(v.time, 0.5, 1e-9);
    quiet->mute = false;
    Frames(1);
    EXPECT_FALSE(out.frames.back()[1].mute);
    EXPECT_EQ(out.frames.back()[1].id, v.id) << "unmuting goes on from the same place";
}

TEST_F(AudioTest, ALoopWrapsAtItsClipsEndAndNeverStopsByItself) {
    MakeEngine();
    AudioSource* s = Source("half");
    s->loop = true;
    s->pitch = 1.5f;
    s->Play();
    Frames(31);  // 30 steps of 1/60 s at pitch 1.5: 0.75 s of clip, once round
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->time, 0.25, 1e-5);
    // Each frame adds 1.5 / 60 = 0.025 s, so four add 0.1 s to the 0.25 s.
    Frames(4);
    EXPECT_NEAR(s->time, 0.35, 1e-5);
    s->loop = false;
    // 0.15 s are left at 0.025 s a frame, hence 6. The source is already running, so there is no
    // extra frame for a start.
    EXPECT_EQ(FramesToEnd(s), 6) << "once the loop is off, it plays out the rest";
}

TEST_F(AudioTest, TheOutputGetsEveryPlayingVoiceEachFrameAndANewIdForEachRunOfPlayback) {
    MakeEngine();
    RecordingOutput out;
    engine->GetAudio().SetOutput(&out);
    AudioSource* s = Source("long");
    s->volume = 0.25f;
    s->pitch = 0.5f;
    s->Play();
    Frames(3);
    ASSERT_EQ(out.frames.size(), 3u);
    const Voice first = out.frames[2][0];
    EXPECT_EQ(first.clip, s->clip);
    EXPECT_EQ(first.volume, 0.25f);
    EXPECT_EQ(first.pitch, 0.5f);
    EXPECT_EQ(out.frames[0][0].id, first.id);

    s->time = 1.5f;  // a jump is a new run from there
    Frames(1);
    EXPECT_NE(out.frames.back()[0].id, first.id);
    // Unlike Play, a jump does not wait a frame: the voice has already moved on by 0.5 / 60 s when
    // it is handed over.
    EXPECT_NEAR(out.frames.back()[0].time, 1.5 + 0.5 / 60, 1e-6);
    const auto jumped = out.frames.back()[0].id;
    s->Play();  // starting over too
    Frames(1);
    EXPECT_NE(out.frames.back()[0].id, jumped);
    EXPECT_EQ(out.frames.back()[0].time, 0);

    s->Stop();
    Frames(1);
    EXPECT_TRUE(out.frames.back().empty()) << "a stopped voice leaves the list";
    engine->GetAudio().SetOutput(nullptr);
    s->Play();
    Frames(1);
    // Three frames, then one each after the jump, the restart and the stop, make 6; the frame
    // without an output adds none.
    EXPECT_EQ(out.frames.size(), 6u) << "no output, nothing handed over";
}

TEST_F(AudioTest, SwitchingTheObjectOffStopsItsSourceAndPlayOnAwakeStartsItWhenItComesOn) {
    assets.Write("scenes/First.json", R"({"objects":[
        {"name":"Music","components":[
            {"type":"AudioSource","clip":"long","playOnAwake":true,"loop":true,"volume":0.5}]},
        {"name":"Quiet","active":false,"components":[{"type":"AudioSource","clip":"half","playOnAwake":true}]}]})");
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    auto* music = engine->Find("Music")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    Frames(10);
    music->GetGameObject().SetActive(false);
    EXPECT_FALSE(music->IsPlaying());
    music->GetGameObject().SetActive(true);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->time, 0) << "it starts again from the top";
    music->SetEnabled(false);
    EXPECT_FALSE(music->IsPlaying());

    const auto started = engine->GetAudio().TakeStarted();
    // One start comes from loading the scene and one from switching the object back on, listed
    // although no frame has run since.
    ASSERT_EQ(started.size(), 2u) << "the switched-off object has not played";
    EXPECT_EQ(started[0].clip, "long");
    EXPECT_TRUE(started[0].loop);
    EXPECT_EQ(started[0].volume, 0.5f);
}

TEST_F(AudioTest, PlayWithoutAClipOrOnASwitchedOffObjectPlaysNothing) {
    MakeEngine();
    AudioSource* none = Source("no such clip");
    none->Play();
    EXPECT_FALSE(none->IsPlaying());
    AudioSource* off = Source("half", "Off");
    off->GetGameObject().SetActive(false);
    off->Play();
    EXPECT_FALSE(off->IsPlaying());
    EXPECT_TRUE(engine->GetLog().Contains("AudioSource on \"Off\" not played"));
    EXPECT_TRUE(engine->GetAudio().TakeStarted().empty());
}

TEST_F(AudioTest, TheRecordHoldsEachStartAsItStoodAtTheEndOfItsFrameAndEmptiesWhenTaken) {
    MakeEngine();
    AudioSource* music = Source("long", "Music");
    music->volume = 0.5f;
    music->Play();
    music->loop = true;  // set after Play, in the same frame, as a music player does
    AudioSource* fx = Source("half", "Fx");
    fx->pitch = 0.95f;
    fx->mute = true;
    fx->Play();
    fx->Play();  // a second start is a second entry
    // The end of this frame fixes the recorded values, so the loop flag set after Play is caught
    // and the volume change below is not.
    Frames(1);
    music->volume = 0.1f;  // later changes are not the start's
    const auto started = engine->GetAudio().TakeStarted();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].clip, "long");
    EXPECT_EQ(started[0].volume, 0.5f);
    EXPECT_TRUE(started[0].loop);
    EXPECT_FALSE(started[0].muted);
    EXPECT_EQ(started[1].clip, "half");
    EXPECT_EQ(started[1].pitch, 0.95f);
    EXPECT_TRUE(started[1].muted);
    EXPECT_TRUE(engine->GetAudio().TakeStarted().empty());
    fx->Play();
    Frames(1);
    EXPECT_EQ(engine->GetAudio().TakeStarted().size(), 1u) << "only what started since";
}

TEST_F(AudioTest, TheRecordKeepsTheLatestStartsOnly) {
    MakeEngine();
    AudioSource* s = Source("half");
    // Each start carries its number as its volume, and the frame run after it fixes that value
    // before the next pass changes it. Five starts too many push out numbers 0 to 4, so the oldest
    // one left has volume 5.
    for (std::size_t i = 0; i < AudioSystem::MAX_RECORDED + 5; ++i) {
        s->volume = static_cast<float>(i);
        s->Play();
        Frames(1);
    }
    const auto started = engine->GetAudio().TakeStarted();
    ASSERT_EQ(started.size(), AudioSystem::MAX_RECORDED);
    EXPECT_EQ(started.front().volume, 5.0f);
}

TEST_F(AudioTest, AOneShotObjectGoesInTheFrameItsSourceStops) {
    MakeEngine();
    AudioSource* played = Source("half", "Played");
    played->pitch = 2;
    played->Play();
    played->DestroyObjectWhenStopped();
    // The Ref turns false once the object is gone, so it can still be asked when the raw source
    // pointer no longer may be used.
    Ref<GameObject> playedObject(&played->GetGameObject());
    AudioSource* stopped = Source("long", "Stopped");
    stopped->Play();
    stopped->DestroyObjectWhenStopped();
    Ref<GameObject> stoppedObject(&stopped->GetGameObject());
    // At pitch 2 the clip lasts 15 steps after the frame of Play and ends in frame 16, so the
    // object is still there after 15 frames and gone after one more.
    Frames(15);
    EXPECT_TRUE(playedObject);
    stopped->Stop();
    Frames(1);
    EXPECT_FALSE(playedObject) << "0.5 s of clip at pitch 2";
    EXPECT_FALSE(stoppedObject);
}

TEST_F(AudioTest, ADestroyedSourceLeavesTheVoiceList) {
    MakeEngine();
    RecordingOutput out;
    engine->GetAudio().SetOutput(&out);
    AudioSource* s = Source("long");
    s->Play();
    Frames(1);
    engine->Destroy(&s->GetGameObject());
    Frames(2);
    EXPECT_TRUE(out.frames.back().empty());
}

TEST_F(AudioTest, ClipLengthsComeFromTheDescriptionAndBadOnesAreReportedAtStartUp) {
    // Written before MakeEngine, because the descriptions are checked while the engine starts.
    // Each entry breaks a different rule.
    assets.Write("sounds/bad.json", R"({
        "typo": {"synth": "bleep", "length": 1},
        "climb": {"file": "../outside.wav"},
        "gone": {"file": "sounds/missing.wav"},
        "odd": {"synth": "blip", "freq": 440, "length": 1, "colour": "red"}})");
    MakeEngine();
    AudioSystem& audio = engine->GetAudio();
    EXPECT_FLOAT_EQ(audio.ClipLength(engine->Assets().FindClip("long")), 2);
    EXPECT_EQ(audio.ClipLength(engine->Assets().FindClip("typo")), 0);
    EXPECT_EQ(audio.ClipLength(ClipRef{}), 0);
    const Log& log = engine->GetLog();
    EXPECT_TRUE(log.Contains("Clip \"typo\": unknown synth \"bleep\""));
    EXPECT_TRUE(log.Contains("Clip \"climb\": \"file\": \"../outside.wav\" is not a path under assets/"));
    EXPECT_TRUE(log.Contains("Clip \"gone\": ")) << "a missing file";
    EXPECT_TRUE(log.Contains("Clip \"odd\": unknown key \"colour\""));
    EXPECT_FALSE(log.Contains("Clip \"long\""));

    // A clip added later is measured when first asked for.
    const ClipRef added = engine->Assets().AddClip({"added", 0.75f, {}});
    EXPECT_FLOAT_EQ(audio.ClipLength(added), 0.75f);
}
