#pragma once
// The browser's sound: the engine's voices mixed by the shared software mixer and played
// through Web Audio (a script processor pulls blocks of samples from here on the page's own
// thread, so nothing is locked). A page may start sound only after the user's first touch or
// click: the clips are made then, at once, and until then the voices follow the game's clock
// silently. One output per page.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoftwareMixer.h"

namespace engine {

class AssetLibrary;
class ClipBank;
class Log;

class WebAudioOutput : public AudioOutput {
public:
    WebAudioOutput(const AssetLibrary& assets, Log& log);
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    void Submit(std::span<const Voice> voices) override;

    // Called from the page's script: the first gesture opened an audio context at `rate` Hz.
    void Start(int rate);
    // Mixes `frames` stereo frames and returns them interleaved; valid until the next call.
    const float* Fill(int frames);

private:
    void Merge();

    Log& m_log;
    std::unique_ptr<ClipBank> m_bank;
    bool m_started = false;
    int m_rate = 48000;
    std::vector<Voice> m_submitted;
    bool m_hasSubmitted = false;
    std::vector<MixVoice> m_voices;
    std::vector<std::uint64_t> m_finished;  // ended here while the game may still list them
    std::vector<float> m_block;
};

}  // namespace engine
