#pragma once
// Opens a web page in the user's browser. The game asks and never waits; the app plugs one in as
// an engine service (XdgBrowserOpener on the desktop, RecordingBrowserOpener headless and in
// tests).
//
//   if (auto* browser = engine.GetService<BrowserOpener>()) browser->Open(url);

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when the page could not be handed on (a bad address, no opener); the opener logs why.
    virtual bool Open(const std::string& url) = 0;

    // Only http and https addresses of visible ASCII go out: an address from data must never
    // reach the opener as an option or a local file.
    static bool IsWebAddress(std::string_view url);
};

class RecordingBrowserOpener final : public BrowserOpener {
public:
    bool Open(const std::string& url) override {
        if (!IsWebAddress(url)) return false;
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

}  // namespace engine
