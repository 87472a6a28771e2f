#include "game/progress/Political.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/data/ComponentRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/BrowserOpener.h"

namespace orbita {

std::optional<std::string> Political::PrivacyAddress() const {
    const auto path = GetEngine().AssetsDir() / LINKS_FILE;
    std::ifstream in(path);
    const nlohmann::json links = nlohmann::json::parse(in, nullptr, false);
    const auto it = links.is_object() ? links.find("privacyPolicy") : links.end();
    if (it == links.end() || !it->is_string() || !engine::BrowserOpener::IsWebAddress(it->get<std::string>())) {
        GetEngine().GetLog().Warning(std::string(LINKS_FILE) + ": \"privacyPolicy\" is not an http(s) address");
        return std::nullopt;
    }
    return it->get<std::string>();
}

void Political::PrivacyPolitic() {
    const auto url = PrivacyAddress();
    if (!url) return;
    engine::BrowserOpener* browser = GetEngine().GetService<engine::BrowserOpener>();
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
