// The "music" generator: a pentatonic arpeggio with echoes over a slow pad, made as a seamless
// loop (whatever runs past the end comes back in at the start).

#include "engine/audio/SynthParts.h"

namespace engine::synth {

namespace {

// `pad` holds frequencies in hertz, but `arp` is an index into the "scale" list, so that the
// offsets of a pattern can be added to it directly.
struct Chord {
    std::vector<double> pad;
    int arp = 0;
};

// Adds `src` into `dst` from `start` on, wrapping round its end: the loop has no seam.
void AddWrapped(std::vector<float>& dst, const std::vector<float>& src, std::size_t start, float gain) {
    // The modulo below would divide by zero for an empty loop.
    if (dst.empty()) return;
    // With a loop of 10 frames, a start of 8 and 5 samples, the frames written are 8, 9, 0, 1, 2.
    // A source longer than the loop simply goes round again and adds onto itself.
    std::size_t at = start % dst.size();
    for (float s : src) {
        dst[at] += s * gain;
        if (++at == dst.size()) at = 0;
    }
}

// An electric-piano pluck: a sine carrier whose brightness (FM depth) fades faster than it does.
std::vector<float> Pluck(double freq, int rate) {
    // After 1.8 s the level has only fallen to about e^-4, or 2%, so the last 0.25 s are also
    // ramped to zero; without that each pluck would end on a small step.
    constexpr double LENGTH = 1.8;
    constexpr double RELEASE = 0.25;
    std::vector<float> s(FramesFor(LENGTH, rate));
    const Wavetable& sine = SineTable();
    // Factors applied once per sample, which spares an exp in the loop: the FM depth falls to 37%
    // in 0.22 s, the level in 0.45 s.
    const double brightFade = std::exp(-1.0 / (0.22 * rate));
    const double fade = std::exp(-1.0 / (0.45 * rate));
    double carrier = 0;
    // The table is read in cycles, so a depth of 1.1 radians becomes about 0.175 cycles.
    double index = 1.1 / TAU;
    double level = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        carrier += freq / rate;
        if (carrier >= 1) carrier -= 1;
        const double env = Ramp(t, 0.004) * level * (1 - Ramp(t - (LENGTH - RELEASE), RELEASE));
        // The modulated phase can pass 1 or go below 0, hence At, which wraps it, and not AtUnit.
        s[i] = static_cast<float>(env * sine.At(carrier + index * sine.At(carrier)));
        index *= brightFade;
        level *= fade;
    }
    return s;
}

}  // namespace

namespace {
// One pointer per thread, so that clips made on several threads at once each watch their own flag.
// Null means that nobody can ask for a stop.
thread_local const std::atomic<bool>* t_stop = nullptr;
}  // namespace

// Relaxed is enough: the flag is read only for its own value and publishes no other data.
bool StopAsked() { return t_stop && t_stop->load(std::memory_order_relaxed); }

namespace {
// Lets a render loop leave with `return Stopped(k)`. Fail keeps the first message, and rendering
// starts only when there is none, so "stopped" is what the caller gets.
bool Stopped(Keys& k) {
    k.Fail("stopped");
    return false;
}
}  // namespace

// The old pointer is saved before it is replaced, so scopes can nest. A scope must end on the
// thread that began it, since the pointer is per thread.
StopScope::StopScope(const std::atomic<bool>* stop) : m_previous(t_stop) { t_stop = stop; }

StopScope::~StopScope() { t_stop = m_previous; }

// Works in two stages: it reads all the keys and sets the length, then renders only if asked to.
// Most bad keys do not end the reading at once; a fallback stands in, the first error is kept, and
// the check before rendering returns false.
bool Music(Keys& k, Job& job) {
    k.Allow({"synth", "volume", "rate", "bpm", "beatsPerBar", "barsPerChord", "scale", "chords", "patterns", "echo",
             "padLevel", "arpLevel"});
    const double bpm = k.Number("bpm", 90, 30, 240);
    const int beatsPerBar = static_cast<int>(k.Number("beatsPerBar", 4, 1, 16));
    const int barsPerChord = static_cast<int>(k.Number("barsPerChord", 2, 1, 16));
    const double padLevel = k.Number("padLevel", 0.5, 0, 1);
    const double arpLevel = k.Number("arpLevel", 0.5, 0, 1);
    std::vector<double> scale;
    if (k.Has("scale") && k.At("scale").is_array() && !k.At("scale").empty()) {
        // The order of the list is kept as given, because patterns move along it by index and not
        // by pitch.
        for (const json& n : k.At("scale")) scale.push_back(k.Frequency(n, "scale"));
    } else {
        k.Fail("\"scale\": expected a list of notes");
    }
    std::vector<Chord> chords;
    if (k.Has("chords") && k.At("chords").is_array() && !k.At("chords").empty()) {
        for (const json& c : k.At("chords")) {
            Chord chord;
            const bool ok =
                c.is_object() && c.contains("pad") && c["pad"].is_array() && !c["pad"].empty() && c.contains("arp");
            if (!ok) {
                k.Fail("\"chords\": expected [{\"pad\": [notes], \"arp\": note}, ...]");
                break;
            }
            for (const json& n : c["pad"]) chord.pad.push_back(k.Frequency(n, "chords"));
            const double arp = k.Frequency(c["arp"], "chords");
            // Compared with a tolerance because the two values may be written differently, one as
            // a note name and the other as hertz.
            const auto it =
                std::find_if(scale.begin(), scale.end(), [&](double f) { return std::abs(f - arp) < 0.01; });
            if (it == scale.end()) k.Fail("\"chords\": an arpeggio must start on a note of the scale");
            // Without a match this is scale.size(), one past the end. The failure just recorded
            // ends the function before the index is used.
            chord.arp = static_cast<int>(it - scale.begin());
            chords.push_back(std::move(chord));
        }
    } else {
        k.Fail("\"chords\": expected a list of chords");
    }
    // Each pattern is one bar of equal steps: offsets along the scale from the chord's start
    // note, or null for a rest.
    std::vector<std::vector<std::optional<int>>> patterns;
    if (k.Has("patterns") && k.At("patterns").is_array() && !k.At("patterns").empty()) {
        for (const json& p : k.At("patterns")) {
            std::vector<std::optional<int>> steps;
            // An empty pattern has to fail here: the length of a step is later the bar divided by
            // the number of steps.
            if (!p.is_array() || p.empty()) k.Fail("\"patterns\": expected lists of steps");
            for (const json& s : p) {
                if (s.is_null())
                    steps.emplace_back();
                else if (s.is_number_integer())
                    steps.emplace_back(s.get<int>());
                else
                    k.Fail("\"patterns\": a step is a whole number or null");
            }
            patterns.push_back(std::move(steps));
        }
    } else {
        k.Fail("\"patterns\": expected lists of steps");
    }
    // The delay is in beats, so echoes keep to the rhythm at any tempo. Feedback stays below 1,
    // which makes each repeat quieter than the one before.
    double echoBeats = 0.75;
    double feedback = 0.35;
    if (k.Has("echo")) {
        const json& e = k.At("echo");
        if (e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number() && e[0].get<double>() > 0 &&
            e[1].get<double>() >= 0 && e[1].get<double>() < 1) {
            echoBeats = e[0].get<double>();
            feedback = e[1].get<double>();
        } else {
            k.Fail("\"echo\": expected [beats, feedback below 1]");
        }
    }
    // With the defaults, 4 beats at 90 bpm make a bar of 2.667 s; four chords of 2 bars each then
    // give 8 bars, or 21.33 s.
    const double barSeconds = beatsPerBar * 60.0 / bpm;
    const int bars = static_cast<int>(chords.size()) * barsPerChord;
    job.length = bars * barSeconds;
    // The length is already set here, so a job that does not render still gets it. Past this point
    // the scale, chords and patterns are known not to be empty.
    if (k.Failed() || !job.render) return !k.Failed();

    const std::size_t frames = FramesFor(job.length, job.rate);
    std::vector<float> left(frames);
    std::vector<float> right(frames);

    // The pad: each chord swells in, holds for its bars and fades under the next one. The two
    // sides are tuned a few cents apart, which makes it wide and slowly beating.
    const std::array<double, 5> padHarmonics{1, 0.35, 0.18, 0.08, 0.04};
    const double chordSeconds = barsPerChord * barSeconds;
    constexpr double PAD_ATTACK = 1.5;
    constexpr double PAD_RELEASE = 2.0;
    // Coefficient of a one-pole low-pass at 1800 Hz. At a rate of 44100 it is about 0.23: each
    // output sample moves 23% of the way to its input.
    const double cutoff = 1 - std::exp(-TAU * 1800 / job.rate);
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const std::size_t count = FramesFor(chordSeconds + PAD_RELEASE, job.rate);
        std::vector<float> segL(count);
        std::vector<float> segR(count);
        for (std::size_t n = 0; n < chords[c].pad.size(); ++n) {
            const double f = chords[c].pad[n];
            const Wavetable table(padHarmonics, f, job.rate);
            // There are 1200 cents in an octave. 5 cents down and up turn 440 Hz into about 438.7
            // on the left and 441.3 on the right.
            const double fl = f * std::exp2(-5.0 / 1200);
            const double fr = f * std::exp2(5.0 / 1200);
            // Each note of the chord gets its own slow rate (0.17, 0.22, 0.27 Hz and so on) and
            // starting phase, so the notes do not swell in step.
            const double lfoRate = 0.17 + 0.05 * static_cast<double>(n);
            double pl = 0;
            // The right side starts a quarter cycle ahead, so the two sides differ from the first
            // sample on.
            double pr = 0.25;
            double lfo = 1;
            for (std::size_t i = 0; i < count; ++i) {
                if (i % STOP_CHECK_SAMPLES == 0 && StopAsked()) return Stopped(k);
                const double t = static_cast<double>(i) / job.rate;
                // The swell, between 0.85 and 1.15, moves so slowly that a new value every 64
                // samples will do.
                if (i % 64 == 0) lfo = 1 + 0.15 * Sine(lfoRate * t + 0.3 * static_cast<double>(n));
                pl += fl / job.rate;
                pr += fr / job.rate;
                if (pl >= 1) pl -= 1;
                if (pr >= 1) pr -= 1;
                // The fade begins at chordSeconds, just where the next chord starts its attack,
                // and reaches zero at the end of the segment. The tail of the last chord wraps
                // under the first one.
                const double env = lfo * Ramp(t, PAD_ATTACK) * (1 - Ramp(t - chordSeconds, PAD_RELEASE));
                segL[i] += static_cast<float>(env * table.AtUnit(pl));
                segR[i] += static_cast<float>(env * table.AtUnit(pr));
            }
        }
        // Softened; each segment starts from silence, so the filter needs no history.
        double sl = 0;
        double sr = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sl += cutoff * (segL[i] - sl);
            sr += cutoff * (segR[i] - sr);
            segL[i] = static_cast<float>(sl);
            segR[i] = static_cast<float>(sr);
        }
        // Shared among the notes, so that a chord of five is not louder at its peaks than a chord
        // of three.
        const auto gain = static_cast<float>(padLevel / static_cast<double>(chords[c].pad.size()));
        // Computed from the chord's number and not by adding up rounded lengths, so rounding
        // errors do not build up along the loop.
        const std::size_t start = FramesFor(static_cast<double>(c) * chordSeconds, job.rate);
        AddWrapped(left, segL, start, gain);
        AddWrapped(right, segR, start, gain);
    }

    // The arpeggio, one pluck per step; plucks of one note are made once and reused.
    std::vector<float> arp(frames);
    // Indexed like the scale; an empty entry is a note not yet made.
    std::vector<std::vector<float>> plucks(scale.size());
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar / barsPerChord)];
        // Patterns go round by bar, independently of the chords: with 3 patterns and 2 bars per
        // chord, the first chord gets patterns 0 and 1, the second 2 and 0.
        const auto& pattern = patterns[static_cast<std::size_t>(bar) % patterns.size()];
        const double stepSeconds = barSeconds / static_cast<double>(pattern.size());
        if (StopAsked()) return Stopped(k);
        for (std::size_t s = 0; s < pattern.size(); ++s) {
            if (!pattern[s]) continue;
            // An offset past either end of the scale stays on its last or first note: in a scale
            // of 5 notes, 3 + 4 gives index 4.
            const auto note =
                static_cast<std::size_t>(std::clamp(chord.arp + *pattern[s], 0, static_cast<int>(scale.size()) - 1));
            if (plucks[note].empty()) plucks[note] = Pluck(scale[note], job.rate);
            // The first step of a bar is accented, and the even steps are louder than the odd
            // ones.
            const float velocity = s == 0 ? 1.0f : (s % 2 == 0 ? 0.8f : 0.65f);
            AddWrapped(arp, plucks[note], FramesFor(bar * barSeconds + static_cast<double>(s) * stepSeconds, job.rate),
                       velocity);
        }
    }
    // Echoes bounce left, right, left; they wrap round the loop like everything else.
    const std::size_t delay = FramesFor(echoBeats * 60.0 / bpm, job.rate) % frames;
    const auto dryGain = static_cast<float>(arpLevel);
    const auto g1 = static_cast<float>(arpLevel * feedback);
    const auto g2 = static_cast<float>(arpLevel * feedback * feedback);
    const auto g3 = static_cast<float>(arpLevel * feedback * feedback * feedback);
    // Read positions one, two and three delays behind `i`, round the loop: with 100 frames and a
    // delay of 30 they start at 70, 40 and 10. The outer modulo turns `frames` into 0 when the
    // delay is 0.
    std::size_t b1 = (frames - delay) % frames;
    std::size_t b2 = (frames - (2 * delay) % frames) % frames;
    std::size_t b3 = (frames - (3 * delay) % frames) % frames;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i % STOP_CHECK_SAMPLES == 0 && StopAsked()) return Stopped(k);
        // Echoes are read from `arp`, which is not written here, so the pad is not echoed and no
        // echo feeds another. With the defaults the three gains are 0.175, 0.061 and 0.021.
        left[i] += dryGain * arp[i] + g1 * arp[b1] + g3 * arp[b3];
        right[i] += dryGain * arp[i] + g2 * arp[b2];
        if (++b1 == frames) b1 = 0;
        if (++b2 == frames) b2 = 0;
        if (++b3 == frames) b3 = 0;
    }

    job.pcm.channels = 2;
    job.pcm.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        job.pcm.samples[2 * i] = left[i];
        job.pcm.samples[2 * i + 1] = right[i];
    }
    return true;
}

}  // namespace engine::synth
