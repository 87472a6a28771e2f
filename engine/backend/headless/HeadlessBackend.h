#pragma once
// The headless backend: no window, no sound device, a fixed frame step of 1/60 s.
//
// What this backend cannot do: show anything or take real input. Frames are kept only as the
// last draw list (tests read it); input comes from whoever queues events on the engine.

#include "engine/core/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    static constexpr double FIXED_STEP = 1.0 / 60.0;

    void PollEvents(Input&) override {}
    void Present(const DrawList& frame) override { m_lastFrame = frame; }
    double FrameSeconds() override { return FIXED_STEP; }
    bool IsHeadless() const override { return true; }

    const DrawList& LastFrame() const { return m_lastFrame; }

private:
    DrawList m_lastFrame;
};

}  // namespace engine
