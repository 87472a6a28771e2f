#pragma once
// The pieces our sound generators share (ClipSynth.cpp, MusicSynth.cpp): oscillators, noise,
// envelopes and the reading of a description's keys. Not for use outside them.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/ClipPcm.h"
#include "engine/audio/ClipSynth.h"

namespace engine::synth {

using nlohmann::json;
constexpr double TAU = 2 * std::numbers::pi;

// ---- oscillators -------------------------------------------------------------------------

// One cycle of a wave, read by phase in cycles with linear interpolation: a lookup is far
// cheaper than std::sin, which keeps the start-up quick.
class Wavetable {
public:
    static constexpr int SIZE = 2048;

    // `amps[n]` is the level of harmonic n + 1; harmonics that would pass 0.45 × rate are left
    // out, so that high notes do not alias.
    Wavetable(std::span<const double> amps, double freq, int rate) : m_t(SIZE + 1) {
        const int limit = freq > 0 ? static_cast<int>(0.45 * rate / freq) : 1;
        const int count = std::clamp(static_cast<int>(amps.size()), 1, std::max(1, limit));
        double peak = 0;
        for (int i = 0; i <= SIZE; ++i) {
            double v = 0;
            for (int n = 0; n < count; ++n) v += amps[static_cast<std::size_t>(n)] * std::sin(TAU * (n + 1) * i / SIZE);
            m_t[static_cast<std::size_t>(i)] = static_cast<float>(v);
            peak = std::max(peak, std::abs(v));
        }
        if (peak > 0) {
            for (float& s : m_t) s = static_cast<float>(s / peak);
        }
    }
    float At(double phase) const { return AtUnit(phase - std::floor(phase)); }
    // For a phase already in [0, 1): the oscillators keep theirs there.
    float AtUnit(double phase) const {
        const double x = phase * SIZE;
        const auto i = static_cast<std::size_t>(x);
        const float f = static_cast<float>(x - static_cast<double>(i));
        return m_t[i] + (m_t[i + 1] - m_t[i]) * f;
    }

private:
    std::vector<float> m_t;
};

inline const Wavetable& SineTable() {
    static const std::array<double, 1> one{1.0};
    static const Wavetable table(one, 1, 44100);
    return table;
}
inline float Sine(double phase) { return SineTable().At(phase); }

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// A smooth 0 → 1 ramp over `seconds`, for attacks and releases without clicks.
inline double Ramp(double t, double seconds) {
    if (seconds <= 0 || t >= seconds) return 1;
    if (t <= 0) return 0;
    const double x = t / seconds;
    return x * x * (3 - 2 * x);
}

inline std::size_t FramesFor(double seconds, int rate) {
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

// ---- reading descriptions ----------------------------------------------------------------

class Keys {
public:
    Keys(const json& j, std::string& error) : m_j(j), m_error(error) {}

    bool Failed() const { return !m_error.empty(); }
    void Fail(const std::string& message) {
        if (m_error.empty()) m_error = message;
    }
    void Allow(std::initializer_list<std::string_view> keys) {
        for (const auto& [key, value] : m_j.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) Fail("unknown key \"" + key + "\"");
        }
    }
    bool Has(std::string_view key) const { return m_j.contains(key); }
    const json& At(std::string_view key) const { return m_j.at(key); }

    double Number(std::string_view key, double fallback, double lo, double hi) {
        if (!m_j.contains(key)) return fallback;
        const json& v = m_j.at(key);
        if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
            Fail("\"" + std::string(key) + "\": expected a number from " + Text(lo) + " to " + Text(hi));
            return fallback;
        }
        return v.get<double>();
    }
    double Required(std::string_view key, double lo, double hi) {
        if (!m_j.contains(key)) Fail("\"" + std::string(key) + "\" is missing");
        return Number(key, lo, lo, hi);
    }
    double Frequency(const json& v, std::string_view what) {
        if (auto f = NoteFrequency(v)) return *f;
        Fail("\"" + std::string(what) + "\": expected a note name (\"A4\") or hertz from 20 to 20000");
        return 440;
    }
    double Frequency(std::string_view key, double fallback) {
        return m_j.contains(key) ? Frequency(m_j.at(key), key) : fallback;
    }
    // "freq": one note at the start, or "notes": [[seconds, note], ...].
    std::vector<std::pair<double, double>> Notes() {
        std::vector<std::pair<double, double>> notes;
        if (Has("freq") == Has("notes")) {
            Fail("give either \"freq\" or \"notes\"");
            return notes;
        }
        if (Has("freq")) {
            notes.emplace_back(0, Frequency(At("freq"), "freq"));
            return notes;
        }
        const json& list = At("notes");
        if (!list.is_array() || list.empty()) {
            Fail("\"notes\": expected [[seconds, note], ...]");
            return notes;
        }
        for (const json& n : list) {
            if (!n.is_array() || n.size() != 2 || !n[0].is_number() || n[0].get<double>() < 0) {
                Fail("\"notes\": expected [[seconds, note], ...]");
                return notes;
            }
            notes.emplace_back(n[0].get<double>(), Frequency(n[1], "notes"));
        }
        return notes;
    }

private:
    static std::string Text(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const json& m_j;
    std::string& m_error;
};

// What one generator is asked for: check the keys and say how long the clip is; and, when
// `render` is set, make the samples too.
struct Job {
    bool render = false;
    int rate = 44100;
    double length = 0;
    ClipPcm pcm;
};

// Whether the thread's Synthesize was asked to stop; checked by the long loops every few
// thousand samples. StopScope sets the flag a Synthesize call looks at, for its duration.
bool StopAsked();
class StopScope {
public:
    explicit StopScope(const std::atomic<bool>* stop);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};
// How many samples a long loop makes between two looks at the stop flag.
inline constexpr std::size_t STOP_CHECK_SAMPLES = 4096;

// A stereo loop of pad, arpeggio and echoes (MusicSynth.cpp).
bool Music(Keys& k, Job& job);

}  // namespace engine::synth
