/*
 * Describes the built-in components to the registry: each chain names a type, binds field names to
 * member pointers and, for some types, binds action names to methods. The engine runs it once in
 * its constructor, before it can load a scene or copy a template. The strings are separate from
 * the C++ names: a template's component entry is looked up by its "type" text, so changing that
 * text here cuts off the data that uses it, while a member can be renamed if its string stays.
 */
#include "engine/runtime/CoreComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/core/SceneLink.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Add<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor);
    // These are the fields the class itself declares; one added there also needs a line here
    // before the registry knows it by name.
    registry.Add<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    // An action binds a method, where a field binds a stored value.
    registry.Add<SceneLink>("SceneLink").Field("sceneName", &SceneLink::sceneName).Action("Load", &SceneLink::Load);
    registry.Add<BoxCollider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size).Field("offset", &BoxCollider2D::offset);
    registry.Add<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Action("Play", &AudioSource::Play)
        .Action("Stop", &AudioSource::Stop);
    // Play and Stop are also action names of AudioSource; each pair is bound to the methods of its
    // own class.
    registry.Add<ParticleEmitter>("ParticleEmitter")
        .Field("material", &ParticleEmitter::material)
        .Field("startColor", &ParticleEmitter::startColor)
        .Field("endColor", &ParticleEmitter::endColor)
        .Field("fadeFrom", &ParticleEmitter::fadeFrom)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("speed", &ParticleEmitter::speed)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("drag", &ParticleEmitter::drag)
        .Field("angle", &ParticleEmitter::angle)
        .Field("spread", &ParticleEmitter::spread)
        .Field("radius", &ParticleEmitter::radius)
        .Field("startRotation", &ParticleEmitter::startRotation)
        .Field("spin", &ParticleEmitter::spin)
        .Field("alignToVelocity", &ParticleEmitter::alignToVelocity)
        .Field("burstCount", &ParticleEmitter::burstCount)
        .Field("rate", &ParticleEmitter::rate)
        .Field("duration", &ParticleEmitter::duration)
        .Field("loop", &ParticleEmitter::loop)
        .Field("playOnAwake", &ParticleEmitter::playOnAwake)
        .Field("overlay", &ParticleEmitter::overlay)
        .Field("sortingOrder", &ParticleEmitter::sortingOrder)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Action("Play", &ParticleEmitter::Play)
        .Action("Stop", &ParticleEmitter::Stop);
}

}  // namespace engine
