/*
 * Passes an address that IsWebAddress accepts to the page's window.open, and logs a warning when
 * it refuses or fails.
 */
#include "engine/platform/WebBrowserOpener.h"

#include <emscripten.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// clang-format off
EM_JS(bool, orbita_open_tab, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        // With noopener, window.open returns null even when a tab opens, so only a thrown
        // exception counts as failure.
        return true;
    } catch (e) {
        return false;
    }
});
// clang-format on
}  // namespace

bool WebBrowserOpener::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        m_log.Warning("Browser: refused to open an address that is not http or https");
        return false;
    }
    if (orbita_open_tab(url.c_str())) return true;
    m_log.Warning("Browser: the page could not open " + url);
    return false;
}

}  // namespace engine
