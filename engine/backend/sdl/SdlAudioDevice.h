#pragma once
// The sound output of the desktop backend: the engine's voices, mixed in software on SDL's
// audio thread (see SoftwareMixer). It opens the default device, or SDL's silent dummy driver
// when there is none (a server, a CI box), so that the game never fails for want of sound.
//
// The clips are made on a worker thread when the device opens, short effects first; a voice
// whose clip is not ready yet waits silently and joins at the game's position once it is. On
// the dummy driver no clip is made and nothing is mixed.
//
// Threads: Submit() runs on the main thread and only copies the voice list under the device
// lock; everything else below runs on the audio thread, which SDL runs under that same lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoftwareMixer.h"
#include "engine/audio/AudioOutput.h"

namespace engine {

class AssetLibrary;
class ClipBank;
class Log;

class SdlAudioDevice : public AudioOutput {
public:
    // Needs SDL initialised; writes one log line saying what it opened.
    SdlAudioDevice(const AssetLibrary& assets, Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return m_device != 0; }
    // True when no real device could be opened and sound goes nowhere.
    bool IsDummy() const { return m_dummy; }
    int Frequency() const { return m_frequency; }
    int Channels() const { return m_channels; }

    void Submit(std::span<const Voice> voices) override;

private:
    bool TryOpen(std::string& error);
    void ReportClips();
    // Audio thread.
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void Fill(std::uint8_t* stream, int bytes);
    void Merge();

    Log& m_log;
    std::unique_ptr<ClipBank> m_bank;
    bool m_clipsReported = false;
    std::uint32_t m_device = 0;
    bool m_subsystem = false;
    bool m_dummy = false;
    int m_frequency = 0;
    int m_channels = 0;
    // Handed from the main thread to the audio thread under the device lock.
    std::vector<Voice> m_submitted;
    bool m_hasSubmitted = false;
    // Audio thread only.
    std::vector<MixVoice> m_voices;
    std::vector<std::uint64_t> m_finished;  // ended here while the game may still list them
};

}  // namespace engine
