#pragma once
// A class-wide slot that holds one Ref per engine: a page checks a replay on a second engine
// between the frames of its own game, and a server runs engines side by side on its threads,
// each of which must see its own manager, goal or booster. Held thread_local by its users.
//
//   static inline thread_local EngineSlot<LevelGoal> s_goal;
//   s_goal.For(&GetEngine()) = this;

#include <unordered_map>

#include "engine/core/EngineCore.h"
#include "engine/core/Ref.h"

namespace orbita {

template <class T>
class EngineSlot {
public:
    engine::Ref<T>& For(const engine::EngineCore* engine) {
        // Engines that are gone leave empty slots; they are dropped before the map grows.
        if (m_slots.size() > 8) std::erase_if(m_slots, [](const auto& entry) { return !entry.second; });
        return m_slots[engine];
    }

private:
    std::unordered_map<const engine::EngineCore*, engine::Ref<T>> m_slots;
};

}  // namespace orbita
