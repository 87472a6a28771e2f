#include "engine/fx/ParticleEmitter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "engine/core/Camera.h"
#include "engine/core/EngineCore.h"
#include "engine/data/AssetLibrary.h"

namespace engine {

namespace {

constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180;
// Ages are sums of frame steps; like the engine's own waits, they are compared with a tolerance,
// so a particle of 0.5 s dies on its 30th step at 1/60 s, not its 31st.
constexpr double TIME_EPSILON = 1e-9;
// Likewise a rate of 30 a second owes exactly 30 particles after 60 steps, not 29.
constexpr double COUNT_EPSILON = 1e-6;
// A shorter looping cycle would wrap thousands of times in one frame.
constexpr float MIN_LOOP_SECONDS = 1e-3f;

Color LerpColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleEmitter::Play() {
    Clear();
    m_seed = static_cast<std::uint64_t>(GetCore().GetRandom().Range(0, INT_MAX));
    m_seedPending = true;
    m_emitting = true;
    m_cycleTime = 0;
    m_emittedInCycle = 0;
    Emit(burstCount);
}

void ParticleEmitter::Stop() { m_emitting = false; }

void ParticleEmitter::Clear() { m_particles.clear(); }

void ParticleEmitter::ResetForReuse() {
    Clear();
    m_seed = 1;
    m_seedPending = true;
    m_emitting = false;
    m_cycleTime = 0;
    m_emittedInCycle = 0;
}

void ParticleEmitter::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnDisable() {
    m_emitting = false;
    Clear();
}

void ParticleEmitter::Update() {
    const double dt = GetCore().GetTime().DeltaSeconds();
    if (dt <= 0) return;
    Advance(dt);
    double remaining = dt;
    while (m_emitting && remaining > 0) {
        // Rate emission stops at the cycle's end, even inside a frame; a loop goes on from there.
        const double step = std::min(remaining, std::max(static_cast<double>(duration) - m_cycleTime, 0.0));
        m_cycleTime += step;
        remaining -= step;
        // Counted from the cycle's start rather than summed per frame, so that a cycle gives
        // exactly rate × duration particles.
        const double emitTime = std::min(m_cycleTime, static_cast<double>(duration));
        const int due = static_cast<int>(std::floor(rate * emitTime + COUNT_EPSILON));
        Emit(due - m_emittedInCycle);
        m_emittedInCycle = std::max(due, m_emittedInCycle);
        if (m_cycleTime + TIME_EPSILON < duration) continue;
        if (loop && duration >= MIN_LOOP_SECONDS) {
            m_cycleTime = 0;
            m_emittedInCycle = 0;
            Emit(burstCount);
        } else {
            m_emitting = false;
        }
    }
}

void ParticleEmitter::Advance(double dt) {
    const auto fdt = static_cast<float>(dt);
    const float keepSpeed = std::max(0.0f, 1 - drag * fdt);
    // Compacting in place keeps the drawing order, so particles never swap places on screen.
    std::size_t kept = 0;
    for (Particle p : m_particles) {
        p.age += dt;
        if (p.age + TIME_EPSILON >= p.lifetime) continue;
        p.velocity.y -= gravity * fdt;
        p.velocity = p.velocity * keepSpeed;
        p.position = p.position + p.velocity * fdt;
        p.rotation += p.spin * fdt;
        m_particles[kept++] = p;
    }
    m_particles.resize(kept);
}

void ParticleEmitter::Emit(int count) {
    const auto limit = static_cast<std::size_t>(std::max(maxParticles, 0));
    if (count <= 0 || m_particles.size() >= limit) return;
    const Transform& t = GetGameObject().GetTransform();
    const Vec3 origin = t.Position();
    const float baseAngle = angle + t.Rotation();
    m_particles.reserve(limit);
    Random& random = Generator();
    for (int n = 0; n < count && m_particles.size() < limit; ++n) {
        // A fixed number of draws per particle, in a fixed order, whatever the settings.
        Particle p;
        p.lifetime = lifetime.Lerp(random.Value());
        const float sizeAt = random.Value();
        p.startSize = startSize.Lerp(sizeAt);
        p.endSize = endSize.Lerp(sizeAt);
        const float direction = (baseAngle + spread * (random.Value() - 0.5f)) * DEG_TO_RAD;
        const float v = speed.Lerp(random.Value());
        p.velocity = {std::cos(direction) * v, std::sin(direction) * v};
        // The square root spreads the starts evenly over the disc rather than at its centre.
        const float r = radius * std::sqrt(random.Value());
        const float around = random.Value() * 2 * std::numbers::pi_v<float>;
        p.position = {origin.x + r * std::cos(around), origin.y + r * std::sin(around)};
        p.rotation = startRotation.Lerp(random.Value());
        p.spin = spin.Lerp(random.Value());
        m_particles.push_back(p);
    }
}

Random& ParticleEmitter::Generator() {
    if (!m_random) {
        m_random = std::make_unique<Random>(m_seed);
    } else if (m_seedPending) {
        m_random->Seed(m_seed);
    }
    m_seedPending = false;
    return *m_random;
}

void ParticleEmitter::Draw(DrawList& out) const {
    if (m_particles.empty()) return;
    const Camera* cam = GetCore().MainCamera();
    if (!cam) return;
    const AssetLibrary* assets = GetCore().GetService<AssetLibrary>();
    const SpriteDesc* desc = material && assets ? assets->Sprite(material) : nullptr;
    const Vec2 base = desc ? desc->size : Vec2{1, 1};
    const float ppu = cam->PixelsPerUnit();
    for (const Particle& p : m_particles) {
        const float life = p.lifetime > 0 ? std::clamp(static_cast<float>(p.age) / p.lifetime, 0.0f, 1.0f) : 1.0f;
        const float fade =
            fadeFrom < 1 ? std::clamp((life - fadeFrom) / (1 - fadeFrom), 0.0f, 1.0f) : (life >= 1 ? 1.0f : 0.0f);
        const Color color = LerpColor(startColor, endColor, fade);
        const float size = p.startSize + (p.endSize - p.startSize) * life;
        if (color.a <= 0 || size <= 0) continue;
        const float w = base.x * size * ppu;
        const float h = base.y * size * ppu;
        const Vec2 centre = cam->WorldToScreen({p.position.x, p.position.y, 0});
        DrawItem item;
        item.kind = desc ? DrawItem::Kind::Sprite : DrawItem::Kind::Rect;
        item.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
        item.rotation = p.rotation;
        if (alignToVelocity) item.rotation += std::atan2(p.velocity.y, p.velocity.x) / DEG_TO_RAD;
        item.sprite = material;
        item.color = color;
        out.items.push_back(std::move(item));
    }
}

}  // namespace engine
