/*
 * Restarts an effect's emitters and schedules the removal of its object. Play works on the list as
 * it stands, while Start rebuilds that list from the object's tree.
 */
#include "game/board/ParticlePlayer.h"

#include "engine/runtime/Engine.h"
#include "engine/core/GameObject.h"

namespace orbita {

namespace {

// Goes depth first and only appends, so the caller must empty the list beforehand; otherwise
// emitters already in it would be listed and restarted twice.
void CollectEmitters(engine::GameObject& object, std::vector<engine::Ref<engine::ParticleEmitter>>& out) {
    for (engine::ParticleEmitter* emitter : object.GetComponents<engine::ParticleEmitter>()) out.emplace_back(emitter);
    for (engine::Transform* child : object.GetTransform().Children()) CollectEmitters(child->GetGameObject(), out);
}

}  // namespace

void ParticlePlayer::Play() {
    for (const auto& ref : allParticles) {
        if (engine::ParticleEmitter* emitter = ref.Get()) {
            emitter->Stop();
            emitter->Play();
        }
    }
    GetEngine().Destroy(&GetGameObject(), lifetime);
}

void ParticlePlayer::Start() {
    allParticles.clear();
    CollectEmitters(GetGameObject(), allParticles);
    if (destroyImmediately) GetEngine().Destroy(&GetGameObject(), lifetime);
}

}  // namespace orbita
