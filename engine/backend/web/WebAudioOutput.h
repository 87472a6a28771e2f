#pragma once
// The browser's sound: the engine's voices mixed by the shared software mixer and played
// through Web Audio: blocks mixed on the page's own thread, so nothing is locked, are sent
// ahead to an audio worklet that plays them (a script processor pulls them where the browser
// has no worklet). The clips are made ahead, from the first frame on, by the
// page's synth worker (app/web/SynthWorker.cpp) and kept in the page's storage for the next visit
// (WebClipCache), or made one a frame here when the page has no worker; a
// page may start sound only after the user's first touch or click, and until then the voices
// follow the game's clock silently. One output per page.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoftwareMixer.h"

namespace engine {

class AssetLibrary;
class ClipBank;
class WebClipCache;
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
    void MakeNextClip();
    void SendClipsToWorker();
    void MakeInWorker(std::size_t at);
    static void OnClipMade(char* data, int size, void* arg);
    // True when the bytes held a clip.
    bool PutClip(std::size_t index, const char* data, int size);
    void ReportClips();

    Log& m_log;
    std::filesystem::path m_assetsRoot;
    std::unique_ptr<ClipBank> m_bank;
    bool m_started = false;
    int m_rate = 48000;
    double m_makingMs = 0;  // the clips' making so far, for the log
    double m_longestClipMs = 0;
    int m_clipFrames = 0;
    int m_worker = -1;  // the synth worker's handle, -1 without one
    // The worker's clips in the order they are wanted, and each one's key in the page's storage.
    std::vector<std::size_t> m_order;
    std::vector<std::string> m_keys;
    std::unique_ptr<WebClipCache> m_cache;
    int m_clipsKept = 0;
    std::chrono::steady_clock::time_point m_makingSince;
    std::vector<Voice> m_submitted;
    bool m_hasSubmitted = false;
    std::vector<MixVoice> m_voices;
    std::vector<std::uint64_t> m_finished;  // ended here while the game may still list them
    std::vector<float> m_block;
};

}  // namespace engine
