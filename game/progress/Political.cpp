/*
 * Opens the privacy page at an address taken from a JSON file of links. The file is read at each
 * press, and the address must pass the web address check before the browser gets it. Any failure
 * on the way to an address ends in a log warning and no page.
 */
#include "game/progress/Political.h"

#include <nlohmann/json.hpp>

#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/platform/BrowserOpener.h"
#include "engine/runtime/Engine.h"

namespace orbita {

std::optional<std::string> Political::PrivacyAddress() const {
    std::string error;
    const auto links = GetEngine().Assets().ReadJson(LINKS_FILE, error);
    if (!links) {
        GetEngine().GetLog().Warning(error);
        return std::nullopt;
    }
    const auto it = links->find("privacyPolicy");
    // The order matters: the iterator is valid only if the key was found, and get throws on a
    // value that isn't a string.
    if (it == links->end() || !it->is_string() || !engine::BrowserOpener::IsWebAddress(it->get<std::string>())) {
        GetEngine().GetLog().Warning(std::string(LINKS_FILE) + ": \"privacyPolicy\" is not an http(s) address");
        return std::nullopt;
    }
    return it->get<std::string>();
}

void Political::PrivacyPolitic() {
    const auto url = PrivacyAddress();
    if (!url) return;
    engine::BrowserOpener* browser = GetEngine().GetService<engine::BrowserOpener>();
    // Without a browser service the address goes to the log instead.
    if (!browser) {
        GetEngine().GetLog().Line("Browser: none on this platform; the privacy page is " + *url);
        return;
    }
    browser->Open(*url);
}

void Political::Register(engine::ComponentRegistry& registry) {
    registry.Add<Political>("Political").Action("PrivacyPolitic", &Political::PrivacyPolitic);
}

}  // namespace orbita
