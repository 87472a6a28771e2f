/*
 * Mixes playing voices into a block of samples. MergeVoices matches the mixer's voices by id with
 * the game's list, MixVoices adds each one to the output while moving its position and gain, and
 * SoftLimit then bends the sum. Position and gain live in the voices, so they carry on from block
 * to block. MixVoices adds to what the buffer holds, so it must be zeroed first. It only marks a
 * voice as ended; removing it and putting its id in `finished` is up to the caller.
 */
#include "engine/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Does no range check: the frame and channel must exist in the clip.
float Frame(const ClipPcm& pcm, std::size_t frame, int channel) {
    return pcm.samples[frame * static_cast<std::size_t>(pcm.channels) + static_cast<std::size_t>(channel)];
}

// Moves `position` on by `frames` clip frames; false when a clip that does not loop is over.
bool Move(double& position, double frames, double length, bool loop) {
    position += frames;
    if (loop) {
        // One step may cover several lengths of the clip, as when a muted voice skips a whole
        // block: 340 in a clip of 100 frames becomes 40.
        if (position >= length) position = std::fmod(position, length);
        return true;
    }
    return position < length;
}

}  // namespace

float SampleAt(const ClipPcm& pcm, double position, int channel, bool loop) {
    const std::size_t frames = pcm.Frames();
    if (frames == 0 || position < 0) return 0;
    const auto i = static_cast<std::size_t>(position);
    if (i >= frames) return 0;
    // Position 2.25 gives three quarters of frame 2 and one quarter of frame 3.
    const auto frac = static_cast<float>(position - static_cast<double>(i));
    const float a = Frame(pcm, i, channel);
    const float b = i + 1 < frames ? Frame(pcm, i + 1, channel) : (loop ? Frame(pcm, 0, channel) : 0.0f);
    return a + (b - a) * frac;
}

void MixVoices(std::span<float> out, MixFormat format, std::span<MixVoice> voices) {
    const auto channels = static_cast<std::size_t>(std::max(1, format.channels));
    const std::size_t frames = out.size() / channels;
    // Gain change per output frame: at 48000 Hz it is 1/240, so going from 0 to 1 takes 240
    // frames.
    const float glide = 1.0f / (GAIN_GLIDE_SECONDS * static_cast<float>(format.rate));
    for (MixVoice& v : voices) {
        if (v.ended || !v.pcm || v.pcm->Frames() == 0) continue;
        const ClipPcm& pcm = *v.pcm;
        const double length = static_cast<double>(pcm.Frames());
        // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz output moves 0.91875 at
        // pitch 1. A negative pitch counts as 0 and holds the voice in place.
        const double step = std::max(0.0f, v.pitch) * pcm.rate / static_cast<double>(format.rate);
        const float target = v.stopping ? 0.0f : std::clamp(v.target, 0.0f, 1.0f);
        // Silent and staying so (muted): only the position moves, all at once.
        if (v.gain == 0 && target == 0) {
            if (v.stopping || !Move(v.position, step * static_cast<double>(frames), length, v.loop)) v.ended = true;
            continue;
        }
        for (std::size_t f = 0; f < frames; ++f) {
            // The min and max land exactly on the target, which the test for a gain of 0 below
            // relies on.
            v.gain = v.gain < target ? std::min(target, v.gain + glide) : std::max(target, v.gain - glide);
            if (pcm.channels == 1) {
                const float s = SampleAt(pcm, v.position, 0, v.loop) * v.gain;
                for (std::size_t c = 0; c < channels; ++c) out[f * channels + c] += s;
            } else if (channels == 1) {
                out[f] += 0.5f * (SampleAt(pcm, v.position, 0, v.loop) + SampleAt(pcm, v.position, 1, v.loop)) * v.gain;
            } else {
                for (std::size_t c = 0; c < channels; ++c) {
                    // Outputs beyond the clip's channels repeat its last one: stereo on four
                    // channels reads 0, 1, 1, 1.
                    const int from = std::min(static_cast<int>(c), pcm.channels - 1);
                    out[f * channels + c] += SampleAt(pcm, v.position, from, v.loop) * v.gain;
                }
            }
            if (!Move(v.position, step, length, v.loop) || (v.stopping && v.gain == 0)) {
                v.ended = true;
                break;
            }
        }
    }
}

float SoftLimit(float x) {
    const float a = std::abs(x);
    if (a <= LIMIT_KNEE) return x;
    // Slope 1 at the knee, so the bend is smooth; never past 1.
    const float room = 1 - LIMIT_KNEE;
    // An input of 1.0 comes out as 0.7 + 0.3 * tanh(1), about 0.93.
    return std::copysign(LIMIT_KNEE + room * std::tanh((a - LIMIT_KNEE) / room), x);
}

void SoftLimit(std::span<float> out) {
    for (float& s : out) s = SoftLimit(s);
}

void MergeVoices(std::vector<MixVoice>& voices, std::span<const Voice> submitted, std::vector<std::uint64_t>& finished) {
    // All are marked as stopping first; those found in the list are unmarked below, and the rest
    // fade out.
    for (MixVoice& m : voices) m.stopping = true;
    for (const Voice& v : submitted) {
        if (std::find(finished.begin(), finished.end(), v.id) != finished.end()) continue;
        auto it = std::find_if(voices.begin(), voices.end(), [&](const MixVoice& m) { return m.id == v.id; });
        const float target = v.mute ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f);
        if (it == voices.end()) {
            MixVoice fresh;
            fresh.id = v.id;
            fresh.clip = v.clip;
            // A new voice starts at its full gain, so the glide does not soften its attack.
            fresh.gain = target;
            voices.push_back(fresh);
            it = voices.end() - 1;
        }
        it->stopping = false;
        it->target = target;
        it->pitch = v.pitch;
        it->loop = v.loop;
        // Until its clip is made, a voice follows the game's clock (in seconds).
        if (!it->pcm) it->position = v.time;
    }
    // An id is forgotten once the game stops listing it, so `finished` does not grow without end.
    std::erase_if(finished, [&](std::uint64_t id) {
        return std::none_of(submitted.begin(), submitted.end(), [&](const Voice& v) { return v.id == id; });
    });
}

}  // namespace engine
