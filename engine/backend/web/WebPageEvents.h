#pragma once
// The page's history and its going out of sight, as the engine's back request and app events.
// Each screen is a history step of its own, so the phone's back button (or the browser's) lands
// on the page's own entry: the step back becomes a back request, and once the game has answered
// it the step is put back (a new screen pushes one anyway). So the page never moves forward: a
// forward entry is dropped by that push, and a forward move (there is none to make, unless the
// page was left and come back to) changes nothing. When the game says back leaves (its start
// screen), the page goes back past its own entries, out of the page.
// Hidden is `visibilitychange` to hidden or `pagehide`; shown the reverse, or `pageshow`.
//
//   events.Poll(pending);                    // before the frame: Back, Hidden, Shown
//   events.AfterFrame(scene, input.TakeBackLeaves());

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class WebPageEvents {
public:
    WebPageEvents();

    // Appends what happened since the last frame. True when the page was out of sight in
    // between (its frame clock should start afresh).
    bool Poll(std::vector<InputEvent>& pending);
    // After a frame: `screen` is the scene now shown; `leave` that back had nowhere to go.
    void AfterFrame(std::string_view screen, bool leave);

private:
    std::optional<std::string> m_screen;
    bool m_answering = false;  // a back the game has just answered
    bool m_hidden = false;
};

}  // namespace engine
