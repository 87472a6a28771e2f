#pragma once
// Where the engine's playing voices go: a backend's mixer. Every frame the audio system hands
// over the whole list of voices that play; a voice missing from the list has stopped.
//
//   class Mixer : public AudioOutput {
//       void Submit(std::span<const Voice> voices) override { /* copy under the device lock */ }
//   };

#include <cstdint>
#include <span>

#include "engine/core/AssetRefs.h"

namespace engine {

struct Voice {
    // One uninterrupted run of playback. A new Play() or a jump in `time` gives a new id, so a
    // mixer keeps its own sample position for as long as the id stays.
    std::uint64_t id = 0;
    ClipRef clip;
    double time = 0;  // seconds into the clip, as the game sees it
    float volume = 1;
    float pitch = 1;  // speed and pitch together, as a tape played faster
    bool loop = false;
    bool mute = false;  // silent, but the position runs on
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Called on the main thread once per frame, with an empty list when nothing plays.
    virtual void Submit(std::span<const Voice> voices) = 0;
};

}  // namespace engine
