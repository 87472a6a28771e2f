/*
 * Checks the mixer's arithmetic on tiny clips whose output can be worked out by hand. Clip and
 * VoiceOf build the input, and Mix runs MixVoices over a zeroed block at 48 kHz, which moves each
 * voice's position and gain on, so a second Mix with the same voices continues where the first
 * ended. Further tests cover the limiter, SoftLimit, and MergeVoices, which turns the game's list
 * of voices into the mixer's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/SoftwareMixer.h"

using namespace engine;

namespace {

ClipPcm Clip(std::vector<float> samples, int rate = 48000, int channels = 1) {
    ClipPcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    pcm.samples = std::move(samples);
    return pcm;
}

// Gain starts equal to target, so no glide runs until a test changes one of them. The voice keeps
// a pointer to the clip, so the clip must outlive it.
MixVoice VoiceOf(const ClipPcm& pcm, float volume = 1, float pitch = 1, bool loop = false) {
    MixVoice v;
    v.pcm = &pcm;
    v.gain = volume;
    v.target = volume;
    v.pitch = pitch;
    v.loop = loop;
    return v;
}

// Mixes `frames` frames of stereo at 48 kHz.
std::vector<float> Mix(std::vector<MixVoice>& voices, std::size_t frames, int channels = 2) {
    std::vector<float> out(frames * static_cast<std::size_t>(channels), 0.0f);
    MixVoices(out, {.rate = 48000, .channels = channels}, voices);
    return out;
}

const std::size_t GLIDE_FRAMES = static_cast<std::size_t>(GAIN_GLIDE_SECONDS * 48000);

}  // namespace

TEST(MixerTest, SamplesBetweenFramesAreInterpolatedAndTheEndLeadsToSilenceOrBackToTheStart) {
    const ClipPcm pcm = Clip({0.0f, 1.0f, -1.0f});
    struct Case {
        double position;
        bool loop;
        float expected;
    };
    // Position 1.25 lies a quarter of the way from 1 to -1: 1 - 0.25 * 2 = 0.5. After the last
    // frame the value runs on to silence, or to the first frame when looping; both give -0.5 at
    // 2.5 because the first sample is 0. Without a loop, 3 and -1 lie outside and read as 0.
    for (const Case c : {Case{0, false, 0}, Case{0.5, false, 0.5f}, Case{1.25, false, 0.5f}, Case{2, false, -1},
                         Case{2.5, false, -0.5f}, Case{2.5, true, -0.5f}, Case{2.75, true, -0.25f}, Case{3, false, 0},
                         Case{-1, false, 0}}) {
        EXPECT_FLOAT_EQ(SampleAt(pcm, c.position, 0, c.loop), c.expected) << c.position << (c.loop ? " looping" : "");
    }
    const ClipPcm stereo = Clip({0.2f, -0.2f, 0.4f, -0.4f}, 48000, 2);
    EXPECT_FLOAT_EQ(SampleAt(stereo, 0.5, 1, false), -0.3f);
}

TEST(MixerTest, EachVoiceIsScaledByItsVolumeAndTheVoicesAreSummed) {
    const ClipPcm a = Clip(std::vector<float>(100, 0.5f));
    const ClipPcm b = Clip(std::vector<float>(100, -0.2f));
    std::vector<MixVoice> voices{VoiceOf(a, 0.5f), VoiceOf(b, 1)};
    const auto out = Mix(voices, 10);
    for (float s : out) ASSERT_FLOAT_EQ(s, 0.5f * 0.5f - 0.2f);
    EXPECT_DOUBLE_EQ(voices[0].position, 10);
}

TEST(MixerTest, PitchAndTheClipsOwnRateSetHowFastTheClipIsRead) {
    struct Case {
        int clipRate;
        float pitch;
        double advance;  // clip frames per output frame
    };
    // The step is pitch * clip rate / output rate: 1.5 * 32000 / 48000 = 1. Pitch 0 holds the
    // voice in place. The furthest position is 200 of 1000 frames, so no voice reaches its end.
    for (const Case c : {Case{48000, 1, 1}, Case{48000, 2, 2}, Case{48000, 0.5f, 0.5}, Case{24000, 1, 0.5},
                         Case{32000, 1.5f, 1}, Case{48000, 0, 0}}) {
        const ClipPcm pcm = Clip(std::vector<float>(1000, 0.1f), c.clipRate);
        std::vector<MixVoice> voices{VoiceOf(pcm, 1, c.pitch)};
        Mix(voices, 100);
        EXPECT_NEAR(voices[0].position, 100 * c.advance, 1e-9) << c.clipRate << " Hz at pitch " << c.pitch;
    }
    // A ramp read at half speed comes out as a ramp of half the slope.
    std::vector<float> ramp;
    for (int i = 0; i < 64; ++i) ramp.push_back(static_cast<float>(i) / 64);
    const ClipPcm pcm = Clip(ramp, 24000);
    std::vector<MixVoice> voices{VoiceOf(pcm)};
    const auto out = Mix(voices, 20, 1);
    // Output frame i reads clip position i / 2, and on a ramp of 1/64 per frame that gives i /
    // 128.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], static_cast<float>(i) / 128, 1e-6) << i;
}

TEST(MixerTest, AVoiceThatDoesNotLoopEndsAtItsClipsEndAndLeavesSilence) {
    const ClipPcm pcm = Clip(std::vector<float>(100, 0.5f));
    std::vector<MixVoice> voices{VoiceOf(pcm, 1, 2)};
    const auto out = Mix(voices, 80, 1);
    EXPECT_TRUE(voices[0].ended);
    // 100 frames at pitch 2 last 50 output frames.
    EXPECT_FLOAT_EQ(out[49], 0.5f);
    for (std::size_t i = 50; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    const auto after = Mix(voices, 10, 1);
    EXPECT_EQ(after, std::vector<float>(10, 0.0f)) << "an ended voice adds nothing";
}

TEST(MixerTest, ALoopWrapsWithoutAGap) {
    const ClipPcm pcm = Clip({0.1f, 0.2f, 0.3f, 0.4f});
    std::vector<MixVoice> voices{VoiceOf(pcm, 1, 1, true)};
    const auto out = Mix(voices, 10, 1);
    EXPECT_FALSE(voices[0].ended);
    EXPECT_DOUBLE_EQ(voices[0].position, 2);
    const std::vector<float> expected{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    std::vector<MixVoice> half{VoiceOf(pcm, 1, 0.5f, true)};
    half[0].position = 3;
    // The first output reads position 3, the second 3.5: halfway between 0.4 and 0.1 is 0.25.
    const auto seam = Mix(half, 2, 1);
    EXPECT_FLOAT_EQ(seam[1], 0.25f) << "between the last frame and the first";
}

TEST(MixerTest, AMutedVoiceGlidesToSilenceAndKeepsItsPlace) {
    const ClipPcm pcm = Clip(std::vector<float>(10000, 0.5f));
    std::vector<MixVoice> voices{VoiceOf(pcm), VoiceOf(pcm)};
    // Only the target changes; the mixer moves the gain there over the glide. The two voices of
    // 0.5 start from a sum of 1, so the output must fall from 1 to 0.5.
    voices[1].target = 0;  // muted from here on
    const auto out = Mix(voices, 1000);
    EXPECT_DOUBLE_EQ(voices[1].position, voices[0].position);
    EXPECT_EQ(voices[1].gain, 0);
    // Two channels: frame f is out[2f], out[2f + 1].
    EXPECT_GT(out[2], 0.5f) << "the glide starts at once";
    EXPECT_LT(out[2], 1.0f);
    EXPECT_FLOAT_EQ(out[2 * (GLIDE_FRAMES + 10)], 0.5f) << "then only the unmuted voice sounds";
    for (std::size_t f = 1; f < GLIDE_FRAMES; ++f) ASSERT_LE(out[2 * f], out[2 * (f - 1)]) << "no jump: " << f;

    std::vector<MixVoice> silent{VoiceOf(pcm, 0)};
    Mix(silent, 500);
    EXPECT_DOUBLE_EQ(silent[0].position, 500) << "silent voices skip the work but not the time";
    silent[0].target = 0.8f;
    const auto back = Mix(silent, GLIDE_FRAMES + 5);
    EXPECT_LT(back[0], 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(back[2 * (GLIDE_FRAMES + 4)], 0.5f * 0.8f);
}

TEST(MixerTest, AStoppedVoiceFadesOutThenEnds) {
    const ClipPcm pcm = Clip(std::vector<float>(10000, 0.5f));
    std::vector<MixVoice> voices{VoiceOf(pcm)};
    // The voice is not cut off: it fades over the glide first and counts as ended after that, well
    // within 1000 frames.
    voices[0].stopping = true;
    const auto out = Mix(voices, 1000, 1);
    EXPECT_TRUE(voices[0].ended);
    EXPECT_GT(out[0], 0);
    EXPECT_EQ(out[GLIDE_FRAMES + 1], 0);
}

TEST(MixerTest, MonoPlaysOnBothSidesAndStereoIsAveragedOnAMonoOutput) {
    const ClipPcm mono = Clip({0.3f, 0.3f});
    const ClipPcm stereo = Clip({0.6f, -0.2f, 0.6f, -0.2f}, 48000, 2);
    std::vector<MixVoice> a{VoiceOf(mono)};
    EXPECT_EQ(Mix(a, 1), (std::vector<float>{0.3f, 0.3f}));
    std::vector<MixVoice> b{VoiceOf(stereo)};
    EXPECT_EQ(Mix(b, 1), (std::vector<float>{0.6f, -0.2f}));
    // Mixing moves the position, so each output layout gets a fresh voice. The average is (0.6 -
    // 0.2) / 2 = 0.2.
    std::vector<MixVoice> c{VoiceOf(stereo)};
    EXPECT_FLOAT_EQ(Mix(c, 1, 1)[0], 0.2f);
}

TEST(MixerTest, AVoiceWhoseClipIsNotMadeYetWaitsSilently) {
    // The clip pointer is left unset. Such a voice must neither end nor move, or it would be lost
    // before its sound arrives.
    std::vector<MixVoice> voices(1);
    voices[0].target = voices[0].gain = 1;
    voices[0].position = 0.25;
    EXPECT_EQ(Mix(voices, 4), std::vector<float>(8, 0.0f));
    EXPECT_FALSE(voices[0].ended);
    EXPECT_EQ(voices[0].position, 0.25);
}

TEST(MixerTest, TheLimiterLeavesQuietSoundAloneAndBendsLoudSoundBelowFullScale) {
    for (float x : {0.0f, 0.1f, -0.5f, LIMIT_KNEE}) EXPECT_EQ(SoftLimit(x), x);
    float last = SoftLimit(LIMIT_KNEE);
    // Beyond the knee the curve must never turn back down, must not pass 1 and must treat both
    // signs alike. 1.0 itself is allowed, as float rounding may reach it for large input.
    for (float x = LIMIT_KNEE + 0.01f; x < 20; x += 0.01f) {
        const float y = SoftLimit(x);
        ASSERT_GE(y, last) << x;
        ASSERT_LE(y, 1.0f) << x;
        ASSERT_EQ(SoftLimit(-x), -y);
        last = y;
    }
    // Slope 1 at the knee: no corner to hear.
    EXPECT_NEAR((SoftLimit(LIMIT_KNEE + 1e-3f) - SoftLimit(LIMIT_KNEE)) / 1e-3f, 1, 0.01);
    std::vector<float> block{0.2f, 3.0f, -3.0f};
    SoftLimit(block);
    EXPECT_EQ(block[0], 0.2f);
    EXPECT_LT(block[1], 1.0f);
    EXPECT_EQ(block[2], -block[1]);
}

TEST(MixerTest, MergingTheGamesListKeepsPositionsFadesTheMissingAndNeverRestartsAFinishedVoice) {
    std::vector<MixVoice> voices;
    std::vector<std::uint64_t> finished;
    Voice music;
    music.id = 1;
    music.time = 2.0;
    music.volume = 0.5f;
    music.loop = true;
    Voice effect;
    effect.id = 2;
    effect.volume = 2.0f;
    // Voices are matched by id. The third argument holds ids that have ended here, so that a list
    // still naming them does not start them anew.
    MergeVoices(voices, std::vector<Voice>{music, effect}, finished);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].gain, 0.5f) << "a new voice starts at its volume";
    EXPECT_EQ(voices[1].target, 1.0f) << "volumes above full are held at full";
    // Without a clip the position is the game's time, here 2.0 s; with one, as set below, it
    // counts clip frames.
    EXPECT_EQ(voices[0].position, 2.0) << "before its clip is made a voice follows the game's clock";

    static const ClipPcm pcm{.rate = 48000, .channels = 1, .samples = std::vector<float>(100, 0.1f)};
    voices[0].pcm = &pcm;
    voices[0].position = 40;
    Voice later = music;
    later.time = 9.0;
    later.mute = true;
    // Id 1 now has a clip, so the new time of 9 s is ignored; id 2 is missing from the list and is
    // kept for its fade instead of being dropped at once.
    MergeVoices(voices, std::vector<Voice>{later}, finished);
    EXPECT_EQ(voices[0].position, 40) << "a playing voice keeps its own place while its id stays";
    EXPECT_EQ(voices[0].target, 0.0f) << "muted";
    EXPECT_TRUE(voices[1].stopping) << "gone from the list: it fades out";

    voices.clear();
    finished = {1};
    MergeVoices(voices, std::vector<Voice>{music}, finished);
    EXPECT_TRUE(voices.empty()) << "a voice that ended here is not started again while listed";
    // An empty list drops id 1 from finished, so ids do not pile up there after the game has let
    // them go.
    MergeVoices(voices, std::vector<Voice>{}, finished);
    EXPECT_TRUE(finished.empty()) << "and is forgotten once the game no longer lists it";
}
