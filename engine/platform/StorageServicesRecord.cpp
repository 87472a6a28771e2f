/*
 * Keeps the whole services record as one text in a StorageArea entry, read under a size limit,
 * replaced whole and, when damaged, moved to a stamped name so that the main one is free again.
 */
#include "engine/platform/StorageServicesRecord.h"

#include "engine/platform/StorageArea.h"

namespace engine {

ServicesRecord::Contents StorageServicesRecord::Read(std::uintmax_t maxBytes) {
    std::optional<std::string> text = m_area.Get(KEY);
    if (!text) return {};
    if (text->size() > maxBytes) {
        return {.state = Contents::State::Damaged, .text = {}, .reason = "is larger than " + std::to_string(maxBytes) + " bytes"};
    }
    return {.state = Contents::State::Text, .text = std::move(*text), .reason = {}};
}

bool StorageServicesRecord::Replace(const std::string& text, std::string& error) {
    if (m_area.Set(KEY, text)) return true;
    error = "the page's storage refused the write (full, or switched off)";
    return false;
}

std::optional<std::string> StorageServicesRecord::SetAside(const std::string& stamp, std::string& error) {
    const std::optional<std::string> text = m_area.Get(KEY);
    const std::string aside = std::string(KEY) + "-damaged-" + stamp;
    // The copy comes before the removal: if the area refuses it, the original stays where it was
    // and the caller gets an error.
    if (text && !m_area.Set(aside, *text)) {
        error = "the page's storage refused the write";
        return std::nullopt;
    }
    m_area.Remove(KEY);
    return aside;
}

}  // namespace engine
