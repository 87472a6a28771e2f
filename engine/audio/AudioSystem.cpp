/*
 * Moves the listed sources on at each Step and hands those still playing to the output as voices.
 * Begin lists a source and queues a record of its start; the next Step or TakeStarted first brings
 * that record up to date from the source. Voice ids come from one rising counter, so a restart or
 * a jump shows up as a new run.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/data/AssetLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipBank.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Sums of frame steps reach a clip's end exactly only up to rounding.
constexpr double END_TOLERANCE = 1e-9;
}  // namespace

AudioSystem::AudioSystem(const AssetLibrary& assets, Log& log) : m_assets(assets), m_log(log) {}

void AudioSystem::CheckClips() {
    const auto& clips = m_assets.Clips();
    m_lengths.assign(clips.size(), 0);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        std::string error;
        auto length = MeasureClip(clips[i], m_assets.Root(), error);
        if (!length) m_log.Warning("Clip \"" + clips[i].name + "\": " + error);
        // A bad clip is stored as 0, not as a negative number, so ClipLength does not measure it
        // again.
        m_lengths[i] = static_cast<float>(length.value_or(0));
    }
}

float AudioSystem::ClipLength(ClipRef clip) const {
    const ClipDesc* desc = m_assets.Clip(clip);
    if (!desc) return 0;
    const auto id = static_cast<std::size_t>(clip.id);
    // Clips added after start-up (tests, tools) are measured when first asked for.
    if (id >= m_lengths.size()) m_lengths.resize(id + 1, -1);
    if (m_lengths[id] < 0) {
        std::string error;
        m_lengths[id] = static_cast<float>(MeasureClip(*desc, m_assets.Root(), error).value_or(0));
    }
    return m_lengths[id];
}

void AudioSystem::Begin(AudioSource& source) {
    source.m_playing = true;
    source.m_fresh = true;
    source.m_position = 0;
    source.time = 0;
    source.m_voice = ++m_nextVoice;
    // A source that starts over, or is stopped and played again before the next step, is still in
    // the list. A second entry would move it twice per frame.
    const bool listed =
        std::any_of(m_playing.begin(), m_playing.end(), [&](const Ref<AudioSource>& r) { return r == &source; });
    if (!listed) m_playing.emplace_back(&source);

    const ClipDesc* desc = m_assets.Clip(source.clip);
    m_started.push_back({desc ? desc->name : std::string(), source.volume, source.pitch, source.loop, source.mute});
    // The number counts records from the very first, so it still fits after the front of the deque
    // is dropped: with 3 dropped and 2 held, the newest is 4 and sits at index 4 - 3 = 1.
    m_pending.push_back({&source, m_dropped + m_started.size() - 1});
    if (m_started.size() > MAX_RECORDED) {
        m_started.pop_front();
        ++m_dropped;
    }
}

void AudioSystem::UpdateRecords() {
    for (const PendingRecord& p : m_pending) {
        const AudioSource* s = p.source.Get();
        // A record pushed out by the cap has a number below m_dropped, and the subtraction below
        // would wrap around.
        if (!s || p.seq < m_dropped) continue;
        StartedSound& r = m_started[p.seq - m_dropped];
        r.volume = s->volume;
        r.pitch = s->pitch;
        r.loop = s->loop;
        r.muted = s->mute;
    }
    m_pending.clear();
}

// False when the source has reached its clip's end.
bool AudioSystem::Advance(AudioSource& s, double seconds) {
    const double length = ClipLength(s.clip);
    // Advance writes `time` with this same cast, so rounding alone does not look like a jump.
    if (s.time != static_cast<float>(s.m_position)) {
        // The game moved the play head: a new run of playback from there.
        s.m_position = std::clamp(static_cast<double>(s.time), 0.0, length);
        s.m_voice = ++m_nextVoice;
    }
    if (s.m_fresh) {
        s.m_fresh = false;
    } else {
        s.m_position += seconds * std::max(0.0f, s.pitch);
    }
    if (s.loop) {
        // The remainder carries over: 1.05 s into a 1 s loop goes on at 0.05 s. A looping clip of
        // length 0 stays at 0 and does not end by itself.
        s.m_position = length > 0 ? std::fmod(s.m_position, length) : 0;
    } else if (s.m_position + END_TOLERANCE >= length) {
        return false;
    }
    s.time = static_cast<float>(s.m_position);
    return true;
}

void AudioSystem::Step(double realSeconds) {
    UpdateRecords();
    m_voices.clear();
    // Stopped after the walk, so that nothing Stop sets off can change m_playing while erase_if
    // runs over it.
    std::vector<Ref<AudioSource>> ended;
    std::erase_if(m_playing, [&](const Ref<AudioSource>& ref) {
        AudioSource* s = ref.Get();
        if (!s || !s->m_playing) return true;
        if (!Advance(*s, realSeconds)) {
            ended.push_back(ref);
            return true;
        }
        m_voices.push_back({s->m_voice, s->clip, s->m_position, s->volume, s->pitch, s->loop, s->mute});
        return false;
    });
    // Stopping may destroy the object; that waits for the end of the frame, after this step.
    for (const auto& ref : ended) {
        if (AudioSource* s = ref.Get()) s->Stop();
    }
    if (m_output) m_output->Submit(m_voices);
}

std::vector<StartedSound> AudioSystem::TakeStarted() {
    UpdateRecords();
    std::vector<StartedSound> out(m_started.begin(), m_started.end());
    // Records given away count as dropped, which keeps later sequence numbers in step with their
    // index.
    m_dropped += m_started.size();
    m_started.clear();
    return out;
}

}  // namespace engine
