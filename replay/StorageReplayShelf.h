/*
 * Puts a prefix before each shelf name and passes reads and writes straight to a storage area that
 * it borrows.
 */
#pragma once
// Kept replays in the page's storage, each under the key `replay:NAME`.

#include "engine/platform/StorageArea.h"
#include "replay/ReplayShelf.h"

namespace orbita::replay {

class StorageReplayShelf final : public ReplayShelf {
public:
    explicit StorageReplayShelf(engine::StorageArea& area) : m_area(area) {}

    std::optional<std::string> Read(const std::string& name) const override { return m_area.Get(KEY_PREFIX + name); }
    bool Write(const std::string& name, const std::string& text, std::string& error) override {
        if (m_area.Set(KEY_PREFIX + name, text)) return true;
        error = "the page's storage refused " + KEY_PREFIX + name + " (full, or switched off)";
        return false;
    }

    // Changing it would leave replays already kept under the old keys out of Read's reach.
    static inline const std::string KEY_PREFIX = "replay:";

private:
    // Held by reference, so the area must outlive the shelf.
    engine::StorageArea& m_area;
};

}  // namespace orbita::replay
