#include "engine/backend/web/WebPageEvents.h"

#include <emscripten.h>

#include <utility>

namespace engine {

namespace {

// The page's entries carry {orbita: N}, N counting from 0 at the entry the page was opened on.
// clang-format off
EM_JS(void, orbita_page_listen, (), {
    const state = history.state && Number.isInteger(history.state.orbita) ? history.state : { orbita: 0 };
    history.replaceState(state, "");
    const page = { at: state.orbita, backs: 0, wentHidden: false, hidden: false };
    Module.orbitaPage = page;
    window.addEventListener("popstate", (e) => {
        const to = e.state && Number.isInteger(e.state.orbita) ? e.state.orbita : 0;
        if (to < page.at) page.backs += 1;
        page.at = to;
    });
    // A page may name a media query under which something of its own covers the game (a
    // phone held sideways): out of sight as much as a hidden tab.
    const covered = window.orbita && window.orbita.sideways;
    const away = () => document.hidden || (covered ? covered.matches : false);
    const follow = (hidden) => {
        if (hidden) page.wentHidden = true;
        page.hidden = hidden;
    };
    document.addEventListener("visibilitychange", () => follow(away()));
    window.addEventListener("pagehide", () => follow(true));
    window.addEventListener("pageshow", () => follow(away()));
    if (covered) covered.addEventListener("change", () => follow(away()));
    page.hidden = away();
});
EM_JS(int, orbita_page_take_backs, (), {
    const backs = Module.orbitaPage.backs;
    Module.orbitaPage.backs = 0;
    return backs;
});
// Bit 0: went out of sight since the last call; bit 1: out of sight now.
EM_JS(int, orbita_page_take_sight, (), {
    const page = Module.orbitaPage;
    const sight = (page.wentHidden ? 1 : 0) | (page.hidden ? 2 : 0);
    page.wentHidden = false;
    return sight;
});
EM_JS(int, orbita_page_at, (), { return Module.orbitaPage.at; });
EM_JS(void, orbita_page_push, (), {
    const page = Module.orbitaPage;
    page.at += 1;
    history.pushState({ orbita: page.at }, "");
});
EM_JS(void, orbita_page_leave, (), {
    // Past the entry the page was opened on; with nothing before it the browser stays.
    history.go(-(Module.orbitaPage.at + 1));
});
// clang-format on

void Append(std::vector<InputEvent>& pending, InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    pending.push_back(e);
}

}  // namespace

WebPageEvents::WebPageEvents() { orbita_page_listen(); }

bool WebPageEvents::Poll(std::vector<InputEvent>& pending) {
    const int sight = orbita_page_take_sight();
    const bool wentHidden = (sight & 1) != 0;
    const bool hidden = (sight & 2) != 0;
    const bool wasAway = wentHidden || m_hidden;
    if (wentHidden) Append(pending, InputEvent::Type::Hidden);
    if (wasAway && !hidden) Append(pending, InputEvent::Type::Shown);
    m_hidden = hidden;
    for (int backs = orbita_page_take_backs(); backs > 0; --backs) {
        Append(pending, InputEvent::Type::Back);
        m_answering = true;
    }
    return wasAway;
}

void WebPageEvents::AfterFrame(bool leave, const std::function<bool()>& backWouldLeave) {
    const bool answered = std::exchange(m_answering, false);
    if (leave) {
        orbita_page_leave();
        return;
    }
    // The entry a back used is put back, and one is made when the player leaves the start
    // screen; a new screen makes none, or every walk back and forth would lengthen the history.
    if ((answered || orbita_page_at() == 0) && !backWouldLeave()) orbita_page_push();
}

}  // namespace engine
