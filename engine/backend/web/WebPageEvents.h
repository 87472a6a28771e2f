#pragma once
// The page's history and its going out of sight, as the engine's back request and app events.
// The page keeps one history entry of its own above the one it was opened on, so the phone's
// back button (or the browser's) lands on the page's own entry: the step back becomes a back
// request, and once the game has answered it the entry is put back. So the history's length
// never grows, however many screens the player walks through or backs out of, and a forward
// entry is always dropped by that push (a forward move changes nothing). The entry is kept only
// while back would not leave the screen shown: on the start screen back is the browser's own
// and leaves the page at once. When the game says a back leaves, the page goes back past its own
// entries, out of the page.
// Hidden is `visibilitychange` to hidden or `pagehide`; shown the reverse, or `pageshow`.
//
//   events.Poll(pending);                    // before the frame: Back, Hidden, Shown
//   events.AfterFrame(input.TakeBackLeaves(), [&] { return BackWouldLeave(); });

#include <functional>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class WebPageEvents {
public:
    WebPageEvents();

    // Appends what happened since the last frame. True when the page was out of sight in
    // between (its frame clock should start afresh).
    bool Poll(std::vector<InputEvent>& pending);
    // After a frame: `leave` that back had nowhere to go; `backWouldLeave` says whether a back
    // would leave the screen now shown (asked only when the page may need its entry again).
    void AfterFrame(bool leave, const std::function<bool()>& backWouldLeave);

private:
    bool m_answering = false;  // a back the game has just answered
    bool m_hidden = false;
};

}  // namespace engine
