#pragma once
// The desktop's mixing maths, kept apart from SDL so that it is tested without a device. Each
// voice reads its clip at its pitch (linear interpolation between samples), is scaled by its
// gain and added to the output; the sum is then soft-limited, so that many loud effects at once
// bend instead of clipping.
//
//   std::vector<float> out(frames * 2, 0.0f);
//   MixVoices(out, {.rate = 48000, .channels = 2}, voices);
//   SoftLimit(out);

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/ClipPcm.h"

namespace engine {

struct MixFormat {
    int rate = 48000;
    int channels = 2;
};

// A voice as the mixer follows it between the game's frames.
struct MixVoice {
    std::uint64_t id = 0;
    ClipRef clip;
    const ClipPcm* pcm = nullptr;  // null: the clip is not made yet; the voice waits silently
    double position = 0;           // in the clip's frames
    float gain = 0;                // now
    float target = 0;              // volume, or 0 while muted; the gain glides there
    float pitch = 1;
    bool loop = false;
    bool stopping = false;  // gone from the game's list: it fades out, then ends
    bool ended = false;
};

// Gain changes (volume, mute, a stop) glide over this long, so they do not click.
constexpr float GAIN_GLIDE_SECONDS = 0.005f;
// The soft limiter leaves samples below this alone and bends those above towards 1.
constexpr float LIMIT_KNEE = 0.7f;

// The clip at a fractional frame: between the last frame and the first again when looping,
// towards silence after the last frame when not.
float SampleAt(const ClipPcm& pcm, double position, int channel, bool loop);
// Adds every voice into `out` (interleaved, `format.channels` per frame) and moves it on.
// A mono clip plays on every channel; a stereo clip on a mono output is averaged.
void MixVoices(std::span<float> out, MixFormat format, std::span<MixVoice> voices);
// Brings the mixer's voices in line with the game's latest list: a voice keeps its own sample
// position while its id stays, one missing from the list fades out, and one that ended here
// (`finished`) is not started again while the game still lists it.
void MergeVoices(std::vector<MixVoice>& voices, std::span<const Voice> submitted, std::vector<std::uint64_t>& finished);
float SoftLimit(float x);
void SoftLimit(std::span<float> out);

}  // namespace engine
