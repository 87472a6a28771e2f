#pragma once
// The page's local storage as a StorageArea (browser build only). In the browser,
// SettingsStore::Open gives a WebSettingsStore over it: a page has no data folder, so the
// folder is ignored, and the site's origin keeps the progress apart from other sites.

#include "engine/platform/StorageArea.h"

namespace engine {

class LocalStorageArea : public StorageArea {
public:
    std::vector<std::string> Keys() const override;
    std::optional<std::string> Get(const std::string& key) const override;
    bool Set(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
};

}  // namespace engine
