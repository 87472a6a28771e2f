/*
 * Follows a clip from its description to finished samples. Synth descriptions are measured by
 * SynthLength and made by Synthesize, which have to agree; WAV files are written, read back and
 * refused when they do not fit. ClipBank then gathers the clips of an AssetLibrary, either all at
 * once, on a worker, one per call or put in from outside, and keeps a list of errors for those
 * that fail. The last tests run the game's own clip table through the same functions, with Peak
 * and StepsOf judging loudness and loop seams.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "engine/audio/ClipBank.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/data/AssetLibrary.h"
#include "tests/support/TempAssets.h"

using namespace engine;
using nlohmann::json;

namespace {

float Peak(const ClipPcm& pcm) {
    float peak = 0;
    for (float s : pcm.samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// The biggest jump between neighbouring frames of one channel, and the jump from the last
// frame back to the first (what a loop plays at its seam).
struct Steps {
    float inside = 0;
    float seam = 0;
};
// Samples are interleaved: frame i of channel ch sits at i * channels + ch, so left is compared
// with left and never with right. The clip needs at least one frame, since n - 1 is unsigned.
Steps StepsOf(const ClipPcm& pcm) {
    Steps s;
    const std::size_t c = static_cast<std::size_t>(pcm.channels);
    const std::size_t n = pcm.Frames();
    for (std::size_t ch = 0; ch < c; ++ch) {
        for (std::size_t i = 1; i < n; ++i) {
            s.inside = std::max(s.inside, std::abs(pcm.samples[i * c + ch] - pcm.samples[(i - 1) * c + ch]));
        }
        s.seam = std::max(s.seam, std::abs(pcm.samples[ch] - pcm.samples[(n - 1) * c + ch]));
    }
    return s;
}

// Two chords of one bar with two beats each last 2 s at 120 beats a minute, or 16000 frames at
// this rate. Both arp notes are in the scale, which the music synth demands.
const json SMALL_MUSIC = json::parse(R"({
    "synth": "music", "bpm": 120, "beatsPerBar": 2, "barsPerChord": 1, "rate": 8000, "volume": 0.6,
    "scale": ["A3", "C4", "D4", "E4", "G4", "A4"],
    "chords": [{"pad": ["A2", "E3"], "arp": "A3"}, {"pad": ["F2", "C3"], "arp": "C4"}],
    "patterns": [[0, 2, null, 4]]})");

}  // namespace

TEST(ClipSynthTest, EveryEffectStartsAndEndsOnSilenceAtItsVolumeAndMeasuredLength) {
    const char* descriptions[] = {
        R"({"synth": "blip", "freq": "C5", "glide": 1.5, "decay": 0.08, "length": 0.3, "volume": 0.6})",
        R"({"synth": "blip", "notes": [[0, "A4"], [0.1, 880]], "wave": "square", "vibrato": [6, 0.5],
            "noteLength": 0.15, "length": 0.4})",
        R"({"synth": "blip", "freq": 300, "wave": "saw", "length": 0.2, "attack": 0})",
        R"({"synth": "chime", "notes": [[0, "E6"], [0.05, "G6"]], "decay": 0.3, "length": 0.5, "volume": 0.5})",
        R"({"synth": "whoosh", "from": 300, "to": 3000, "length": 0.25})",
        R"({"synth": "boom", "freq": 100, "to": 30, "length": 0.6, "volume": 0.9})",
        R"({"synth": "mix", "volume": 0.7, "layers": [
            {"synth": "blip", "freq": 440, "length": 0.2}, {"synth": "chime", "freq": 880, "length": 0.35}]})",
    };
    for (const char* text : descriptions) {
        const json desc = json::parse(text);
        std::string error;
        const auto length = SynthLength(desc, error);
        auto pcm = Synthesize(desc, error);
        ASSERT_TRUE(pcm && length) << text << ": " << error;
        EXPECT_EQ(pcm->channels, 1);
        // The made clip has a whole number of frames, so it may differ from the measured length by
        // up to one frame.
        EXPECT_NEAR(pcm->Seconds(), *length, 1.0 / pcm->rate) << text;
        // A description without a volume is held to 0.8. For the mix it is the outer 0.7 that
        // counts, not the volumes of its layers.
        EXPECT_NEAR(Peak(*pcm), desc.value("volume", 0.8), 1e-5) << text;
        // Exactly 0, since a jump out of or into silence would be heard as a click. This holds for
        // the saw with an attack of 0 too.
        EXPECT_EQ(pcm->samples.front(), 0) << text;
        EXPECT_EQ(pcm->samples.back(), 0) << text;
    }
}

TEST(ClipSynthTest, MusicIsAStereoLoopWithoutASeamAsLongAsItsBars) {
    std::string error;
    EXPECT_DOUBLE_EQ(SynthLength(SMALL_MUSIC, error).value_or(0), 2 * 1 * 2 * 60.0 / 120);
    auto pcm = Synthesize(SMALL_MUSIC, error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->rate, 8000);
    EXPECT_NEAR(Peak(*pcm), 0.6, 1e-5);
    const Steps steps = StepsOf(*pcm);
    EXPECT_GT(std::abs(pcm->samples.front()), 1e-4) << "tails of the last notes come back in at the start";
    // The seam may not jump further than the music does inside, so the loop point does not stand
    // out.
    EXPECT_LE(steps.seam, steps.inside);
}

TEST(ClipSynthTest, NotesAreReadByNameOrInHertz) {
    // Names follow equal temperament around A4 = 440 Hz: A3 is half of it, C4 is 440 * 2^(-9/12) =
    // 261.6256, and C#4 and Db4 are one pitch. A plain number is taken as hertz.
    const std::pair<json, double> good[] = {{"A4", 440},       {"A3", 220},     {"C4", 261.6256},  {"C#4", 277.1826},
                                            {"Db4", 277.1826}, {"B0", 30.8677}, {"G9", 12543.854}, {55, 55}};
    for (const auto& [name, hz] : good) EXPECT_NEAR(NoteFrequency(name).value_or(0), hz, 1e-3) << name;
    // Refused are a letter past G or in lower case, a missing octave, a double sharp, an octave of
    // several digits, null, and the numbers 10 and 25000, which lie outside the accepted range.
    for (const json& bad :
         {json("H4"), json("A"), json("a4"), json("C##4"), json("A123"), json(10), json(25000), json(nullptr)}) {
        EXPECT_FALSE(NoteFrequency(bad)) << bad;
    }
}

TEST(ClipSynthTest, ABadDescriptionSaysWhichKeyIsWrong) {
    // Each message is only a part of the expected error, so the words around it can change freely.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"synth": "blip", "freq": 440})", "\"length\" is missing"},
        {R"({"synth": "blip", "freq": 440, "notes": [[0, 440]], "length": 1})", "either \"freq\" or \"notes\""},
        {R"({"synth": "blip", "freq": "X4", "length": 1})", "\"freq\": expected a note name"},
        {R"({"synth": "blip", "freq": 440, "wave": "sinus", "length": 1})", "\"wave\""},
        {R"({"synth": "blip", "freq": 440, "vibrato": [6, 40], "length": 1})", "\"vibrato\""},
        {R"({"synth": "chime", "freq": 440, "length": 100})", "\"length\": expected a number from 0.01 to 30"},
        {R"({"synth": "mix", "layers": [{"synth": "boom"}]})", "layer: \"length\" is missing"},
        {R"({"freq": 440})", "expected {\"synth\": kind, ...}"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(SynthLength(json::parse(text), error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " said: " << error;
    }
    // A changed copy: B4 is a valid note name but not in the scale, so it is the scale rule that
    // has to refuse it.
    json offScale = SMALL_MUSIC;
    offScale["chords"][1]["arp"] = "B4";
    std::string error;
    EXPECT_FALSE(Synthesize(offScale, error));
    EXPECT_NE(error.find("must start on a note of the scale"), std::string::npos) << error;
}

class WavTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) { return dir.Path() / name; }
    testing_support::TempDir dir;
};

TEST_F(WavTest, WrittenClipsReadBackWithinOneStepOfSixteenBits) {
    for (int channels : {1, 2}) {
        ClipPcm pcm;
        pcm.rate = 22050;
        pcm.channels = channels;
        // The factor 1.2 drives the peaks past full scale, so the writer has to clamp: 1.2 comes
        // back as about 1. Either channel count gives 1000 frames.
        for (int i = 0; i < 1000 * channels; ++i) pcm.samples.push_back(std::sin(i * 0.01f) * 1.2f);  // some clip
        std::string error;
        ASSERT_TRUE(WriteWav(File("clip.wav"), pcm, error)) << error;
        auto info = ReadWavInfo(File("clip.wav"), error);
        auto back = ReadWav(File("clip.wav"), error);
        ASSERT_TRUE(info && back) << error;
        EXPECT_EQ(info->frames, 1000u);
        EXPECT_EQ(back->channels, channels);
        EXPECT_EQ(back->rate, 22050);
        ASSERT_EQ(back->samples.size(), pcm.samples.size());
        for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
            ASSERT_NEAR(back->samples[i], std::clamp(pcm.samples[i], -1.0f, 1.0f), 1.0 / 32768) << i;
        }
    }
}

TEST_F(WavTest, OtherChunksAreSkippedAndAShortDataChunkKeepsItsWholeFrames) {
    auto bytes = [](std::initializer_list<int> b) { return std::string(b.begin(), b.end()); };
    // WAV numbers are little-endian, lowest byte first: 8000 is 0x1F40 and becomes 64, 31, 0, 0.
    auto u32 = [&](std::uint32_t v) {
        return bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)});
    };
    // 16-bit PCM in stereo at 8000 Hz: a frame is 2 * 2 = 4 bytes, which makes 32000 bytes a
    // second.
    const std::string fmt = "fmt " + u32(16) + bytes({1, 0, 2, 0}) + u32(8000) + u32(32000) + bytes({4, 0, 16, 0});
    // The size field says 3 and leaves out the padding byte. A reader that does not step over that
    // byte looks for the next chunk one byte too early.
    const std::string list = "LIST" + u32(3) + "abc" + bytes({0});  // odd size, padded
    // Says 10 frames; holds 2 and a half.
    const std::string data = "data" + u32(40) + bytes({0, 64, 0, 192, 0, 32, 0, 224, 1, 2});
    const std::string body = "WAVE" + list + fmt + data;
    std::ofstream(File("cut.wav"), std::ios::binary) << "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
    std::string error;
    auto pcm = ReadWav(File("cut.wav"), error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->Frames(), 2u);
    EXPECT_EQ(pcm->samples, (std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f}));
}

TEST_F(WavTest, FilesThatAreNotSixteenBitPcmAreRefusedWithTheirName) {
    std::ofstream(File("text.wav")) << "hello, not a wave";
    // Mono, 8000 Hz, 8 bits.
    const std::string u8 = std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " +
                           std::string("\x10\0\0\0\x01\0\x01\0", 8) +
                           std::string("\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 12) + "data" + std::string(4, '\0');
    std::ofstream(File("u8.wav"), std::ios::binary) << u8;
    for (const auto& [name, message] : {std::pair{"text.wav", "not a WAV file"}, std::pair{"u8.wav", "only 16-bit PCM"},
                                        std::pair{"none.wav", "file not found"}}) {
        std::string error;
        EXPECT_FALSE(ReadWavInfo(File(name), error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

class ClipBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClipPcm pcm;
        pcm.rate = 8000;
        // 4000 samples at 8000 Hz are the 0.5 s expected later. In the table below, broken has
        // neither freq nor notes and so cannot be made.
        pcm.samples.assign(4000, 0.25f);
        std::string error;
        std::filesystem::create_directories(assets.Path() / "sounds");
        ASSERT_TRUE(WriteWav(assets.Path() / "sounds/hum.wav", pcm, error)) << error;
        assets.Write("sounds/bank.json", R"({
            "hum": {"file": "sounds/hum.wav"},
            "tick": {"synth": "blip", "freq": 2000, "length": 0.05},
            "broken": {"synth": "blip", "length": 0.1}})");
    }
    testing_support::TempDir assets;
    Log log;
};

TEST_F(ClipBankTest, MakesEveryClipItCanAndListsTheOthers) {
    AssetLibrary library(assets.Path(), log);
    ClipBank bank(library);
    EXPECT_EQ(bank.Get(library.FindClip("tick")), nullptr) << "nothing before loading";
    bank.Load();
    EXPECT_TRUE(bank.IsDone());
    const ClipPcm* hum = bank.Get(library.FindClip("hum"));
    ASSERT_NE(hum, nullptr);
    EXPECT_DOUBLE_EQ(hum->Seconds(), 0.5);
    EXPECT_NE(bank.Get(library.FindClip("tick")), nullptr);
    EXPECT_EQ(bank.Get(library.FindClip("broken")), nullptr);
    EXPECT_EQ(bank.Get(ClipRef{99}), nullptr);
    const auto errors = bank.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Clip \"broken\""), std::string::npos) << errors[0];
    EXPECT_TRUE(bank.TakeErrors().empty());
}

TEST_F(ClipBankTest, AWorkerFillsTheBankAndIsWaitedForWhenTheBankGoes) {
    AssetLibrary library(assets.Path(), log);
    {
        // Declared after the library it reads from, so it is destroyed first. The block ends while
        // the worker may still be running, so the destructor has to wait for it.
        ClipBank early(library);
        early.StartLoading();
    }  // going away at once must neither hang nor touch freed memory
    ClipBank bank(library);
    bank.StartLoading();
    while (!bank.IsDone()) std::this_thread::yield();
    EXPECT_NE(bank.Get(library.FindClip("hum")), nullptr);
}

// The page makes its clips one a frame, shortest first, or has them made elsewhere and put.
TEST_F(ClipBankTest, ClipsMadeOneACallOrPutFromElsewhereFillTheBankInTheSameOrder) {
    AssetLibrary library(assets.Path(), log);
    const auto index = [&](const char* name) { return static_cast<std::size_t>(library.FindClip(name).id); };
    // A clip whose length cannot be told counts as the shortest.
    const std::vector<std::size_t> order{index("broken"), index("tick"), index("hum")};
    {
        ClipBank bank(library);
        EXPECT_EQ(bank.LoadOrder(), order);
        // The result says whether clips are left after this call. The third call therefore returns
        // false though it makes hum, and the broken clip uses up a call like the others.
        ASSERT_TRUE(bank.LoadNext());
        EXPECT_EQ(bank.TakeErrors().size(), 1u) << "the broken one, reported as it is tried";
        ASSERT_TRUE(bank.LoadNext());
        EXPECT_NE(bank.Get(library.FindClip("tick")), nullptr);
        EXPECT_EQ(bank.Get(library.FindClip("hum")), nullptr) << "one clip a call";
        EXPECT_FALSE(bank.LoadNext()) << "the last one made, none left";
        EXPECT_TRUE(bank.IsDone());
        EXPECT_NE(bank.Get(library.FindClip("hum")), nullptr);
    }
    ClipBank bank(library);
    ClipPcm made;
    made.samples.assign(10, 0.5f);
    bank.Put(order[1], made, "");
    // The first answer stands: neither the missing sound nor the message of the second one is
    // taken, which is why only one error is listed below.
    bank.Put(order[1], std::nullopt, "twice");
    EXPECT_NE(bank.Get(library.FindClip("tick")), nullptr) << "a second answer for a clip changes nothing";
    bank.Put(order[0], std::nullopt, "the worker failed");
    EXPECT_FALSE(bank.IsDone());
    bank.Put(order[2], made, "");
    EXPECT_TRUE(bank.IsDone());
    const auto errors = bank.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the worker failed"), std::string::npos) << errors[0];
}

// The loader's worker is asked to stop when the game closes: the music, the one long clip, gives
// up within a few thousand samples instead of being made to its end. A flag set before the
// start stops it at its first look, and nothing is reported for it.
TEST(ClipSynthTest, AClipAskedToStopGivesUpAndSaysSo) {
    Log log;
    AssetLibrary library(ORBITA_ASSETS_DIR, log);
    const ClipDesc* music = nullptr;
    for (const ClipDesc& d : library.Clips()) {
        if (d.name == "music1") music = &d;
    }
    ASSERT_NE(music, nullptr);
    std::atomic<bool> stop{true};
    std::string error;
    EXPECT_FALSE(MakeClip(*music, library.Root(), error, &stop));
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
    // The same call with a flag that stays false makes the clip, so it was the flag that stopped
    // the first one.
    std::atomic<bool> go{false};
    error.clear();
    EXPECT_TRUE(MakeClip(*music, library.Root(), error, &go)) << error;
}

// The game's own table: every clip is made, none clips, and each effect starts and ends on
// silence while each loop joins up. docs/audio.md lists these names for the scenes.
TEST(GameSoundsTest, EveryClipOfTheGameIsMadeCleanly) {
    Log log;
    AssetLibrary library(ORBITA_ASSETS_DIR, log);
    for (const char* name : {"click", "swap", "clear1", "clear2", "clear3", "clear4", "clear5", "clear6", "bomb",
                             "bonus1", "bonus2", "star", "beep", "win1", "win2", "lose1", "lose2", "music1"}) {
        EXPECT_TRUE(library.FindClip(name)) << name;
    }
    for (const ClipDesc& desc : library.Clips()) {
        std::string error;
        const auto length = MeasureClip(desc, library.Root(), error);
        auto pcm = MakeClip(desc, library.Root(), error);
        ASSERT_TRUE(pcm && length) << desc.name << ": " << error;
        EXPECT_NEAR(pcm->Seconds(), *length, 1e-3) << desc.name;
        EXPECT_LE(Peak(*pcm), 0.9f) << desc.name << " leaves room for others";
        // A clip read from a file has no synth key, gets the empty default and is judged as an
        // effect.
        if (desc.sound.value("synth", "") == "music") {
            EXPECT_GE(*length, 20) << desc.name;
            EXPECT_LE(*length, 40) << desc.name;
            const Steps steps = StepsOf(*pcm);
            EXPECT_LE(steps.seam, steps.inside) << desc.name;
        } else {
            EXPECT_EQ(pcm->samples.front(), 0) << desc.name;
            EXPECT_EQ(pcm->samples.back(), 0) << desc.name;
        }
    }
}
