/*
 * Accepts an address only with a lower-case http or https prefix, at most 2000 bytes and no space,
 * control or non-ASCII byte.
 */
#include "engine/platform/BrowserOpener.h"

namespace engine {

bool BrowserOpener::IsWebAddress(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    if (!web || url.size() > 2000) return false;
    for (char c : url) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

}  // namespace engine
