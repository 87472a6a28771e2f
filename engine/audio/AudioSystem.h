#pragma once
// Keeps the playing audio sources, moves each on every frame by real time × pitch, ends those
// that reach their clip's end (or wraps those that loop), and hands the list of voices to the
// backend's output. It also records each source started, for the runner's "sounds" dump.
//
//   engine.GetAudio().SetOutput(backend.Audio());   // null: nothing is heard
//   engine.Step(1.0 / 60);                          // sources move on, the output gets the list

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Ref.h"

namespace engine {

class AssetLibrary;
class AudioSource;
class Log;

// A source as it was in the frame it started (after that frame's updates, so a loop flag set
// right after Play() counts).
struct StartedSound {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool muted = false;
};

class AudioSystem {
public:
    // The record keeps the latest starts only, so that a long game that is never dumped does not
    // grow without end.
    static constexpr std::size_t MAX_RECORDED = 10000;

    AudioSystem(const AssetLibrary& assets, Log& log);
    // Measures every clip of the library and writes a warning for each bad description; the
    // engine calls it once at start-up.
    void CheckClips();

    // The output must stay alive while frames are stepped with it set.
    void SetOutput(AudioOutput* output) { m_output = output; }
    AudioOutput* Output() const { return m_output; }

    void Step(double realSeconds);

    // Seconds at pitch 1; 0 for an unknown or bad clip.
    float ClipLength(ClipRef clip) const;
    // The voices handed over at the last step, in the order their sources started.
    const std::vector<Voice>& Voices() const { return m_voices; }
    // The sources started since the last call, oldest first.
    std::vector<StartedSound> TakeStarted();

    // AudioSource::Play.
    void Begin(AudioSource& source);

private:
    void UpdateRecords();
    bool Advance(AudioSource& source, double seconds);

    const AssetLibrary& m_assets;
    Log& m_log;
    AudioOutput* m_output = nullptr;
    std::vector<Ref<AudioSource>> m_playing;
    std::vector<Voice> m_voices;
    std::uint64_t m_nextVoice = 0;
    mutable std::vector<float> m_lengths;  // by clip id; negative: not measured yet
    struct PendingRecord {
        Ref<AudioSource> source;
        std::size_t seq;
    };
    std::deque<StartedSound> m_started;
    std::size_t m_dropped = 0;  // records given away or dropped: the sequence number of m_started[0]
    std::vector<PendingRecord> m_pending;
};

}  // namespace engine
