#pragma once
// Keeps its object only in developer mode (EngineConfig::developerMode): a panel of tools for
// whoever builds the game, switched off for players as the scene wakes. What its components do
// when called by name stays the same; only the player cannot see or tap them.
//
//   {"name":"DebugPanel","components":[{"type":"DeveloperOnly"}, ...]}

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

class DeveloperOnly : public Component {
public:
    void Awake() override;

    static void Register(ComponentRegistry& registry);
};

}  // namespace engine
