#pragma once
// What the app plugs under the engine: where input comes from, where frames are drawn and how
// long a frame lasts. The headless backend steps a fixed 1/60 s and draws nothing; the SDL
// backend opens a window.

#include "engine/core/DrawList.h"
#include "engine/core/Input.h"

namespace engine {

class AssetLibrary;
class AudioOutput;
class Log;

class Backend {
public:
    virtual ~Backend() = default;
    // Moves pending window events into the input queue.
    virtual void PollEvents(Input& input) = 0;
    virtual void Present(const DrawList& frame) = 0;
    // Seconds the frame just finished lasted, to advance time by.
    virtual double FrameSeconds() = 0;
    virtual bool IsHeadless() const = 0;
    // Where the engine's voices are mixed and played; null when this backend plays nothing.
    virtual AudioOutput* Audio() { return nullptr; }
};

}  // namespace engine
