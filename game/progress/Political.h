#pragma once
// The privacy button of the menu: opens the privacy-policy page in the user's browser. The
// page's address is configuration, `privacyPolicy` in assets/links.json.

#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class Political : public engine::Component {
public:
    static constexpr const char* LINKS_FILE = "links.json";

    void PrivacyPolitic();

    // The configured address, or nothing (with a warning naming the file) when it is unusable.
    std::optional<std::string> PrivacyAddress() const;

    static void Register(engine::ComponentRegistry& registry);
};

}  // namespace orbita
