#pragma once
// Hands the engine's "current" slot to another engine for a while and back: a replay played on
// an engine of its own, between the frames of the game beside it, must leave that game's engine
// current again, or the game's class-wide accessors would reach the replay's managers.
//
//   EngineTurn turn(&replayEngine);  // current until the end of the scope
//   EngineTurn keep(nullptr);        // whatever becomes current meanwhile, the caller's is back after

#include "engine/core/EngineCore.h"

namespace engine {

class EngineTurn {
public:
    explicit EngineTurn(EngineCore* turn) : m_caller(EngineCore::Current()) {
        if (turn) turn->MakeCurrent();
    }
    ~EngineTurn() {
        if (m_caller) m_caller->MakeCurrent();
    }
    EngineTurn(const EngineTurn&) = delete;
    EngineTurn& operator=(const EngineTurn&) = delete;

private:
    EngineCore* m_caller;
};

}  // namespace engine
