/*
 * Makes a clip's samples from a JSON description. Run reads the shared keys, has one generator
 * check its own keys and fill the job's buffer, then scales the result and, for all kinds but
 * music, fades its ends. With `render` off the same path stops after the checks, which is how a
 * length is found without making samples. Mix calls Run again for its layers, so a layer is a
 * complete sound with its own volume and fades.
 */
#include "engine/audio/ClipSynth.h"

#include "engine/audio/SynthParts.h"

namespace engine {

namespace {

using namespace synth;

enum class Wave { Sine, Triangle, Square, Saw };

// Strengths of the first 24 harmonics, with the fundamental at index 0. Sines added up in these
// proportions approach the named shape.
std::vector<double> HarmonicsOf(Wave wave) {
    constexpr int COUNT = 24;
    std::vector<double> amps(COUNT, 0.0);
    for (int n = 1; n <= COUNT; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        switch (wave) {
            case Wave::Sine:
                amps[i] = n == 1 ? 1 : 0;
                break;
            case Wave::Triangle:
                // Odd harmonics with alternating sign: n = 1, 3, 5 give 1, -1/9, 1/25. The inner n
                // / 2 is whole-number division, so 3 / 2 is 1, which is odd and turns the sign.
                amps[i] = n % 2 ? ((n / 2) % 2 ? -1.0 : 1.0) / (n * n) : 0;
                break;
            case Wave::Square:
                // Odd harmonics again, falling more slowly: 1, 1/3, 1/5. The 1.0 matters, as 1 / n
                // in whole numbers would be 0 from n = 2 on.
                amps[i] = n % 2 ? 1.0 / n : 0;
                break;
            case Wave::Saw:
                amps[i] = 1.0 / n;
                break;
        }
    }
    return amps;
}

// Deterministic noise: a clip must come out the same on every machine and every run.

void Normalize(std::vector<float>& samples, double volume) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // Silence stays silence; a peak of 0 would make the gain infinite.
    if (peak <= 0) return;
    // Brings the loudest sample to `volume` whichever side it was on: notes that add up to a peak
    // of 2.5 at volume 0.8 get a gain of 0.32.
    const auto gain = static_cast<float>(volume / peak);
    for (float& s : samples) s *= gain;
}

// Silence at both ends, whatever the generator left there.
void FadeEdges(std::vector<float>& samples, int rate) {
    // About 22 samples in and 220 out at 44100 Hz. The limit to the buffer's size keeps both loops
    // inside a very short clip.
    const std::size_t in = std::min(samples.size(), FramesFor(0.0005, rate));
    const std::size_t out = std::min(samples.size(), FramesFor(0.005, rate));
    auto gain = [](std::size_t i, std::size_t n) {
        return static_cast<float>(Ramp(static_cast<double>(i), static_cast<double>(n)));
    };
    for (std::size_t i = 0; i < in; ++i) samples[i] *= gain(i, in);
    for (std::size_t i = 0; i < out; ++i) samples[samples.size() - 1 - i] *= gain(i, out);
}

// ---- blip: tones with glide, vibrato and decay -------------------------------------------

bool Blip(Keys& k, Job& job) {
    k.Allow({"synth", "volume", "rate", "length", "freq", "notes", "noteLength", "wave", "glide", "glideTime", "attack",
             "decay", "release", "vibrato"});
    const auto notes = k.Notes();
    const double noteLength = k.Number("noteLength", job.length, 0.001, 30);
    Wave wave = Wave::Sine;
    if (k.Has("wave")) {
        const json& w = k.At("wave");
        constexpr std::array<std::pair<std::string_view, Wave>, 4> WAVES{
            {{"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}}};
        const std::string name = w.is_string() ? w.get<std::string>() : "";
        const auto it = std::find_if(WAVES.begin(), WAVES.end(), [&](const auto& e) { return e.first == name; });
        if (it == WAVES.end())
            k.Fail("\"wave\": expected sine, triangle, square or saw");
        else
            wave = it->second;
    }
    const double glide = k.Number("glide", 1, 0.05, 20);
    const double glideTime = k.Number("glideTime", noteLength, 0.001, 30);
    const double attack = k.Number("attack", 0.005, 0, 5);
    const double decay = k.Number("decay", 0, 0, 30);
    const double release = k.Number("release", 0.02, 0, 5);
    double vibRate = 0;
    double vibDepth = 0;
    if (k.Has("vibrato")) {
        const json& v = k.At("vibrato");
        const bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                        v[0].get<double>() >= 0 && v[0].get<double>() <= 30 && v[1].get<double>() >= 0 &&
                        v[1].get<double>() <= 12;
        if (ok) {
            vibRate = v[0].get<double>();
            vibDepth = v[1].get<double>();
        } else {
            k.Fail("\"vibrato\": expected [hertz from 0 to 30, semitones from 0 to 12]");
        }
    }
    // Leaves only after all the keys are read, so a request for the length alone meets the same
    // checks on them as a full render.
    if (k.Failed() || !job.render) return !k.Failed();

    std::vector<float>& out = job.pcm.samples;
    const auto amps = HarmonicsOf(wave);
    // Glide and decay move by a constant factor per sample; vibrato is smooth enough to be
    // worked out every few samples.
    constexpr std::size_t VIBRATO_EVERY = 16;
    // The root that makes the steps multiply up to `glide` over glideTime: an octave up in 0.1 s
    // at 44100 Hz is 4410 steps of 2^(1/4410), about 1.000157.
    const double glideStep = std::pow(glide, 1.0 / (glideTime * job.rate));
    // The level falls to 1/e, about 0.37, in `decay` seconds. A decay of 0 means none, and is kept
    // out of the division.
    const double decayStep = decay > 0 ? std::exp(-1.0 / (decay * job.rate)) : 1.0;
    for (const auto& [at, freq] : notes) {
        // Built for the highest pitch the glide reaches: 440 Hz with glide 2 asks for 880, while a
        // falling glide asks for the starting pitch.
        const Wavetable table(amps, freq * std::max(1.0, glide), job.rate);
        const std::size_t first = FramesFor(at, job.rate);
        // The release comes after the note's length and adds to it. Where that runs past the clip
        // the loop below cuts it, and the closing fade softens the cut.
        const std::size_t count = FramesFor(noteLength + release, job.rate);
        const std::size_t glideEnd = FramesFor(glideTime, job.rate);
        double phase = 0;
        double f = freq;
        double wobble = 1;
        double level = 1;
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / job.rate;
            // A depth of 2 semitones swings the pitch between about 0.891 and 1.122 times the
            // note. The factor is held for 16 samples to save the exp2.
            if (vibRate > 0 && i % VIBRATO_EVERY == 0) wobble = std::exp2(vibDepth / 12 * Sine(vibRate * t));
            // Phase counts in cycles: 441 Hz at 44100 adds 0.01 per sample. Adding up steps, where
            // frequency times time would jump, keeps the wave unbroken as the pitch changes.
            phase += f * wobble / job.rate;
            // A step can be longer than a cycle: 5000 Hz raised 20 times is about 2.27 cycles per
            // sample at 44100 Hz, so taking off 1 would not be enough.
            if (phase >= 1) phase -= std::floor(phase);
            if (i < glideEnd) f *= glideStep;
            double env = Ramp(t, attack) * level;
            level *= decayStep;
            // Scales whatever level the decay has reached by then, so the release begins without a
            // jump.
            if (t > noteLength) env *= 1 - Ramp(t - noteLength, release);
            // Added, not stored, as notes may overlap; Normalize takes care of sums above 1.
            out[first + i] += static_cast<float>(table.AtUnit(phase) * env);
        }
    }
    return true;
}

// ---- chime: bell partials that ring and fade -----------------------------------------------

bool Chime(Keys& k, Job& job) {
    k.Allow({"synth", "volume", "rate", "length", "freq", "notes", "decay", "attack", "bright"});
    const auto notes = k.Notes();
    const double decay = k.Number("decay", 0.6, 0.01, 20);
    const double attack = k.Number("attack", 0.002, 0, 1);
    const double bright = k.Number("bright", 0.5, 0, 1);
    if (k.Failed() || !job.render) return !k.Failed();

    // Nearly harmonic partials, each split in two a little apart so that the bell shimmers.
    constexpr std::array<double, 6> RATIOS{1, 2, 3, 4.16, 5.43, 6.79};
    constexpr std::array<double, 6> LEVELS{1, 0.6, 0.35, 0.25, 0.15, 0.1};
    constexpr double SHIMMER_HZ = 0.8;
    std::vector<float>& out = job.pcm.samples;
    for (const auto& [at, freq] : notes) {
        const std::size_t first = FramesFor(at, job.rate);
        for (std::size_t p = 0; p < RATIOS.size(); ++p) {
            const double f = freq * RATIOS[p];
            // The ratios rise, so the first partial that is too high ends the loop. At 44100 Hz
            // the limit is 19845 Hz; above half the rate a partial would fold back as a false
            // lower tone.
            if (f > 0.45 * job.rate) break;
            // At the default of 0.5 the levels hold as listed. A `bright` of 0 leaves the
            // fundamental alone, and 1 doubles the others, the second from 0.6 to 1.2.
            const double level = LEVELS[p] * (p == 0 ? 1 : 2 * bright);
            // Higher partials die away sooner, as in a struck bar.
            const double tau = decay / (1 + 0.6 * (RATIOS[p] - 1));
            const std::size_t count = FramesFor(tau * 9, job.rate);  // down to about -80 dB
            const double fade = std::exp(-1.0 / (tau * job.rate));
            // The two sines lie 1.6 Hz apart, so they swell and cancel 1.6 times a second.
            const double da = (f - SHIMMER_HZ) / job.rate;
            const double db = (f + SHIMMER_HZ) / job.rate;
            const Wavetable& sine = SineTable();
            double a = 0;
            double b = 0;
            // Half for each of the two sines, which together reach `level`.
            double env = 0.5 * level;
            for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
                const double t = static_cast<double>(i) / job.rate;
                a += da;
                b += db;
                // One subtraction is enough here, since the limit above keeps a step below half a
                // cycle.
                if (a >= 1) a -= 1;
                if (b >= 1) b -= 1;
                out[first + i] += static_cast<float>(env * Ramp(t, attack) * (sine.AtUnit(a) + sine.AtUnit(b)));
                env *= fade;
            }
        }
    }
    return true;
}

// ---- whoosh: noise through a sweeping band-pass --------------------------------------------

bool Whoosh(Keys& k, Job& job) {
    k.Allow({"synth", "volume", "rate", "length", "from", "to", "q", "peak"});
    const double from = k.Frequency("from", 400);
    const double to = k.Frequency("to", 2400);
    const double q = k.Number("q", 2, 0.5, 20);
    const double peak = k.Number("peak", 0.6, 0.05, 0.95);
    if (k.Failed() || !job.render) return !k.Failed();

    std::vector<float>& out = job.pcm.samples;
    // Made anew with a fixed seed, so clips or layers made earlier do not change this one.
    Noise noise(0x51A9u);
    double low = 0;
    double band = 0;
    // A higher q damps less, which gives a narrower band that rings more.
    const double damp = 1 / q;
    const double top = job.rate / 6.0;  // where this filter form stays stable
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(out.size());
        // Even in octaves, not in hertz: from 400 to 2400 the middle is 400 × √6, about 980 Hz,
        // and not 1400. At 44100 Hz the sweep is held to 7350.
        const double fc = std::min(top, from * std::pow(to / from, x));
        const double f = 2 * std::sin(std::numbers::pi * fc / job.rate);
        // One step of a state-variable filter. The order counts: `high` uses the previous low and
        // band, and `low` then uses the band just updated.
        const double high = noise.Next() - low - damp * band;
        band += f * high;
        low += f * band;
        // A squared sine rises to 1 at `peak` and a squared cosine falls from 1 to 0 at the end,
        // so the halves meet without a step. The range of `peak` keeps both divisors above 0.
        const double env = x < peak ? std::pow(std::sin(std::numbers::pi / 2 * x / peak), 2)
                                    : std::pow(std::cos(std::numbers::pi / 2 * (x - peak) / (1 - peak)), 2);
        out[i] = static_cast<float>(band * env);
    }
    return true;
}

// ---- boom: a falling thump under a darkening burst of noise --------------------------------

bool Boom(Keys& k, Job& job) {
    k.Allow({"synth", "volume", "rate", "length", "freq", "to", "noise", "decay"});
    const double freq = k.Frequency("freq", 90);
    const double to = k.Frequency("to", 35);
    const double amount = k.Number("noise", 0.6, 0, 1);
    // By default a quarter of the clip, so the thump is down to e^-4, about 2 %, at its end.
    const double decay = k.Number("decay", job.length / 4, 0.01, 10);
    if (k.Failed() || !job.render) return !k.Failed();

    std::vector<float>& out = job.pcm.samples;
    Noise noise(0xB00Au);
    double phase = 0;
    double lp = 0;
    double coeff = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / job.rate;
        // Falls towards `to` with a time constant of 0.12 s: from 90 to 35 Hz, it is at about 55
        // Hz after 0.12 s.
        const double f = to + (freq - to) * std::exp(-t / 0.12);
        phase += f / job.rate;
        if (phase >= 1) phase -= 1;
        const double body = Sine(phase) * std::exp(-t / decay);
        // The cutoff slides from 3150 Hz towards 150, slowly enough to work out once in 32
        // samples. Sample 0 is among them, so `coeff` is set before its first use.
        if (i % 32 == 0) {
            const double cutoff = 150 + 3000 * std::exp(-t / (decay * 0.5));
            coeff = 1 - std::exp(-TAU * cutoff / job.rate);
        }
        // A one-pole low-pass: `lp` goes a share `coeff` of the way to the new noise value, so a
        // falling cutoff darkens the sound.
        lp += coeff * (noise.Next() - lp);
        const double rumble = 2.5 * lp * std::exp(-t / (decay * 0.7));
        // tanh bends the sum into -1..1, rounding loud peaks where a hard limit would cut them
        // flat. The 2 ms ramp avoids a click at the start.
        out[i] = static_cast<float>(std::tanh(1.4 * (body + amount * rumble)) * Ramp(t, 0.002));
    }
    return true;
}

// ---- the table of generators ---------------------------------------------------------------

std::optional<Job> Run(const json& desc, std::string& error, bool render, int depth);

// mix: layers of other generators, summed.
bool Mix(Keys& k, Job& job, const json& desc, int depth) {
    k.Allow({"synth", "volume", "rate", "layers"});
    if (!k.Has("layers") || !k.At("layers").is_array() || k.At("layers").empty()) {
        k.Fail("\"layers\": expected a list of sounds");
        return false;
    }
    // Mix and Run call each other, and this bounds them: the outermost sound has depth 0, so a mix
    // at depth 4 still passes and one at depth 5 fails.
    if (depth > 4) {
        k.Fail("\"layers\": nested too deep");
        return false;
    }
    std::vector<ClipPcm> layers;
    for (const json& layer : desc.at("layers")) {
        if (!layer.is_object()) {
            k.Fail("\"layers\": expected a list of sounds");
            return false;
        }
        json withRate = layer;
        // Put over any rate the layer names itself, because layers are added sample by sample with
        // no resampling.
        withRate["rate"] = job.rate;
        std::string layerError;
        auto made = Run(withRate, layerError, job.render, depth + 1);
        if (!made) {
            k.Fail("layer: " + layerError);
            return false;
        }
        // The sum below takes a sample's index as its time, which does not hold for interleaved
        // channels.
        if (made->pcm.channels != 1 && job.render) {
            k.Fail("layer: only single-channel sounds mix");
            return false;
        }
        job.length = std::max(job.length, made->length);
        layers.push_back(std::move(made->pcm));
    }
    if (!job.render) return true;
    // Sized only now, when the longest layer is known: layers of 0.2 and 0.5 s make 0.5 s, and the
    // shorter one leaves the rest untouched.
    job.pcm.samples.assign(FramesFor(job.length, job.rate), 0);
    for (const ClipPcm& layer : layers) {
        for (std::size_t i = 0; i < layer.samples.size() && i < job.pcm.samples.size(); ++i) {
            // Layers come already scaled to their own volume, so peaks of 0.8 and 0.4 keep their
            // balance of 2 to 1 when Run scales the sum.
            job.pcm.samples[i] += layer.samples[i];
        }
    }
    return true;
}

std::optional<Job> Run(const json& desc, std::string& error, bool render, int depth) {
    if (!desc.is_object() || !desc.contains("synth") || !desc["synth"].is_string()) {
        error = "expected {\"synth\": kind, ...}";
        return std::nullopt;
    }
    Keys k(desc, error);
    const std::string kind = desc["synth"].get<std::string>();
    Job job;
    job.render = render;
    job.rate = static_cast<int>(k.Number("rate", kind == "music" ? 32000 : 44100, 8000, 96000));
    const double volume = k.Number("volume", kind == "music" ? 0.7 : 0.8, 0.01, 1);
    if (kind != "music" && kind != "mix") {
        job.length = k.Required("length", 0.01, 30);
        // Zeroed at full length, since blip and chime add into the buffer, and whoosh and boom
        // take their number of samples from it.
        if (render && !k.Failed()) job.pcm.samples.assign(FramesFor(job.length, job.rate), 0);
    }
    job.pcm.rate = job.rate;
    bool ok = false;
    if (kind == "blip")
        ok = Blip(k, job);
    else if (kind == "chime")
        ok = Chime(k, job);
    else if (kind == "whoosh")
        ok = Whoosh(k, job);
    else if (kind == "boom")
        ok = Boom(k, job);
    else if (kind == "music")
        ok = Music(k, job);
    else if (kind == "mix")
        ok = Mix(k, job, desc, depth);
    else
        k.Fail("unknown synth \"" + kind + "\" (blip, chime, whoosh, boom, music or mix)");
    if (!ok || k.Failed()) return std::nullopt;
    if (render) {
        // A layer keeps its own level; the whole clip is brought to its volume.
        Normalize(job.pcm.samples, volume);
        if (kind != "music") FadeEdges(job.pcm.samples, job.rate);
    }
    return job;
}

}  // namespace

std::optional<double> NoteFrequency(const nlohmann::json& value) {
    if (value.is_number()) {
        const double hz = value.get<double>();
        if (hz >= 20 && hz <= 20000) return hz;
        return std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string name = value.get<std::string>();
    // Counted from C, where the octave number changes, so A4 lies above C4.
    constexpr std::array<int, 7> SEMITONES{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = SEMITONES[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        // May drop to -1, which reaches into the octave below: Cb4 gives 5 × 12 - 1 = 59, the same
        // as B3.
        --semitone;
        ++i;
    }
    const std::string octave = name.substr(i);
    const bool digits = std::all_of(octave.begin(), octave.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A letter with no octave needs its own test, since all_of is true for no characters. The
    // limit of two digits keeps stoi in range.
    if (octave.empty() || octave.size() > 2 || !digits) return std::nullopt;
    // A4 gives 5 × 12 + 9 = 69 and so 440 Hz; C5 gives 72, three semitones higher, about 523.25
    // Hz.
    const int midi = (std::stoi(octave) + 1) * 12 + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

std::optional<double> SynthLength(const nlohmann::json& desc, std::string& error) {
    auto job = Run(desc, error, false, 0);
    if (!job) return std::nullopt;
    return job->length;
}

std::optional<ClipPcm> Synthesize(const nlohmann::json& desc, std::string& error, const std::atomic<bool>* stop) {
    // Has to stay in scope until Run returns: Run is not given `stop`, so this object is what
    // carries it.
    const synth::StopScope scope(stop);
    auto job = Run(desc, error, true, 0);
    if (!job) return std::nullopt;
    // The samples are a member of `job`, not a local of their own, so without the move they would
    // be copied.
    return std::move(job->pcm);
}

}  // namespace engine
