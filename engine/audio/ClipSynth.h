#pragma once
// Our own sound generators. A clip of assets/sounds/*.json that names a "synth" is made here
// from its few numbers when the game starts; docs/audio.md lists the kinds and their keys.
//
//   {"synth": "blip", "freq": "C5", "glide": 1.5, "decay": 0.08, "length": 0.3}
//
// Every clip but "music" starts and ends on silence; "music" is made as a seamless loop (notes
// and echoes that run past its end come back in at its start).

#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/audio/ClipPcm.h"

namespace engine {

// The length in seconds of the clip a description makes, without making it; checks every key.
std::optional<double> SynthLength(const nlohmann::json& desc, std::string& error);
// With `stop`, the long generators (the music) look at it every few thousand samples and give
// up with the error "stopped" once it is set, so that a loader asked to stop does so at once.
std::optional<ClipPcm> Synthesize(const nlohmann::json& desc, std::string& error,
                                  const std::atomic<bool>* stop = nullptr);
// A note name ("A4", "C#5", "Bb3"; A4 is 440 Hz) or a number of hertz.
std::optional<double> NoteFrequency(const nlohmann::json& value);

}  // namespace engine
