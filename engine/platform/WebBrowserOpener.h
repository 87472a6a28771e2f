#pragma once
// The page's browser opener (browser build only): the address opens in a new tab, with no way
// back to the game's page from it (`noopener`). Browsers allow this in the few seconds after a
// tap, which is when the game asks.

#include "engine/platform/BrowserOpener.h"

namespace engine {

class Log;

class WebBrowserOpener final : public BrowserOpener {
public:
    // `log` must outlive the opener.
    explicit WebBrowserOpener(Log& log) : m_log(log) {}
    bool Open(const std::string& url) override;

private:
    Log& m_log;
};

}  // namespace engine
