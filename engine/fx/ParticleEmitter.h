#pragma once
// ParticleEmitter: short effects (sparks, star bursts, glows) drawn as tinted sprites in the
// world. Particles leave the object's position and then move on their own in world space.
//
//   {"type": "ParticleEmitter", "material": "fx_spark", "burstCount": 16,
//    "lifetime": [0.4, 0.7], "speed": [2, 4], "startColor": "#FFE27A", "endColor": "#FF5E8A00"}
//
// Play() starts over: live particles go, the burst leaves at once and `rate` particles a second
// follow for `duration` seconds (every `duration` seconds anew when `loop` is on). Stop() ends
// the emission; live particles fly on to the end of their lifetime, so an effect never pops.
// Switching the component or its object off clears it; `playOnAwake` plays it whenever it comes
// on. Time is the engine's scaled frame time, so a paused game freezes its effects.
//
// Each Play() draws one seed from the engine's random source and the particles draw from their
// own generator: a run stays replayable, and an effect with more or fewer particles leaves the
// game's own draws (the board's fill) as they were. The generator and a pool of `maxParticles`
// are set aside at the first emission and kept; a full pool skips new particles, so after its
// first particle an emitter never allocates. Most emitters on the board (the glow of a piece
// without a bonus) never emit, so they never pay for a generator.

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/core/DrawList.h"
#include "engine/core/Random.h"
#include "engine/data/FieldCodec.h"

namespace engine {

// A value drawn per particle between two ends, both included. Data gives [min, max] or one number.
struct FloatRange {
    float min = 0;
    float max = 0;
    float Lerp(float t) const { return min + (max - min) * t; }
    friend bool operator==(FloatRange, FloatRange) = default;
};

template <>
struct FieldCodec<FloatRange> {
    static bool Read(const nlohmann::json& j, FloatRange& out, FieldReader& r) {
        if (j.is_number()) {
            float v = 0;
            if (!ReadJsonFloat(j, v, r)) return false;
            out = {v, v};
            return true;
        }
        std::array<float, 2> v{};
        if (!ReadFloatArray(j, 2, v, "a number or [min, max]", r)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static nlohmann::json Write(FloatRange v) { return {v.min, v.max}; }
};

class ParticleEmitter : public Component, public Drawable {
public:
    // The sprite each particle shows; its table size is the particle's size at size 1. Without
    // one, particles are plain squares of the size in world units.
    SpriteRef material;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    // The share of its life a particle keeps startColor before it turns towards endColor:
    // sparks that hold their brightness, then fade, read better than ones that dim at once.
    float fadeFrom = 0;
    // Sizes as multiples of the material's size. One draw per particle picks the same place
    // in both ranges, so a large particle stays large as it shrinks or grows.
    FloatRange startSize{0.2f, 0.2f};
    FloatRange endSize{0, 0};
    FloatRange lifetime{0.5f, 1};    // seconds
    FloatRange speed{1, 2};          // world units a second
    float gravity = 0;               // world units a second squared, downwards
    float drag = 0;                  // share of the speed lost per second
    float angle = 90;                // degrees counter-clockwise from +x, plus the object's rotation
    float spread = 360;              // degrees: the width of the cone around `angle`
    float radius = 0;                // particles leave from a disc of this radius
    FloatRange startRotation{0, 0};  // degrees
    FloatRange spin{0, 0};           // degrees a second
    bool alignToVelocity = false;    // turn each particle along its flight, for streaks
    int burstCount = 10;             // at the start of each cycle
    float rate = 0;                  // particles a second while emitting
    float duration = 1;              // seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = true;
    // Drawn with the UI, above it, instead of among the world sprites; positions still go
    // through the main camera. For effects over the HUD.
    bool overlay = false;
    int sortingOrder = 0;
    int maxParticles = 64;

    void Play();
    void Stop();
    // Emitting: from Play() to Stop() or the end of a cycle that does not loop.
    bool IsPlaying() const { return m_emitting; }
    // Emitting, or a particle still flying.
    bool IsAlive() const { return m_emitting || !m_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Its particles and cycle are put back as never played (a pooled piece's glow).
    bool IsReusable() const override { return typeid(*this) == typeid(ParticleEmitter); }
    void ResetForReuse() override;

    Layer DrawLayer() const override { return overlay ? Layer::Ui : Layer::World; }
    int SortingOrder() const override { return sortingOrder; }
    void Draw(DrawList& out) const override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        double age = 0;  // seconds, summed like the engine's clock
        float lifetime = 1;
        float startSize = 0;
        float endSize = 0;
        float rotation = 0;
        float spin = 0;
    };

    void Advance(double dt);
    void Emit(int count);
    void Clear();
    // The particles' generator, seeded with the last seed taken.
    Random& Generator();

    std::vector<Particle> m_particles;
    // Seeding walks the generator's whole state, so it waits for a draw.
    std::unique_ptr<Random> m_random;
    std::uint64_t m_seed = 1;
    bool m_seedPending = true;
    bool m_emitting = false;
    double m_cycleTime = 0;    // seconds into the current cycle
    int m_emittedInCycle = 0;  // by `rate`, not counting the burst
};

}  // namespace engine
