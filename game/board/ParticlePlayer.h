#pragma once
// ParticlePlayer: sits on the root of an effect template. Play() restarts the effect's
// emitters and removes the effect object `lifetime` seconds later; with destroyImmediately the
// object also schedules its removal when it starts, so an effect that nobody plays still goes.
//
//   if (auto* player = effect->GetComponent<ParticlePlayer>()) player->Play();
//
// Of two scheduled removals the earlier one wins: an effect played by the spawner right after
// its creation lives `lifetime` seconds from then.

#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/fx/ParticleEmitter.h"

namespace orbita {

class ParticlePlayer : public engine::Component {
public:
    // The emitters that Play() restarts; at start it becomes every emitter on this object and
    // below, inactive ones included.
    std::vector<engine::Ref<engine::ParticleEmitter>> allParticles;
    float lifetime = 1;
    bool destroyImmediately = true;

    void Play();
    void Start() override;
    // Everything it keeps is a field, so a played effect can be handed out again.
    bool IsReusable() const override { return typeid(*this) == typeid(ParticlePlayer); }
};

}  // namespace orbita
