/*
 * Keeps the items in a public map, so a test can fill or inspect the storage directly and flip one
 * flag to make writes fail.
 */
#pragma once
// The browser's local storage, as a map that can be told to refuse writes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/StorageArea.h"

namespace testing_support {

class MapArea : public engine::StorageArea {
public:
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        // The map is ordered, so keys come out sorted, not in the order they were written.
        for (const auto& [k, v] : items) keys.push_back(k);
        return keys;
    }
    std::optional<std::string> Get(const std::string& key) const override {
        auto it = items.find(key);
        return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool Set(const std::string& key, const std::string& value) override {
        // Refuses before touching the map, so an existing value survives a failed overwrite;
        // Remove still works.
        if (full) return false;
        items[key] = value;
        return true;
    }
    void Remove(const std::string& key) override { items.erase(key); }

    std::map<std::string, std::string> items;
    bool full = false;
};

}  // namespace testing_support
