#include "engine/platform/LocalStorageArea.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/platform/WebSettingsStore.h"

namespace engine {

namespace {

// Every text that crosses here is ASCII (WebSettingsStore escapes the rest; the game service's
// record holds ids of visible ASCII and numbers), so the UTF-8 and UTF-16 forms agree. A page whose storage is switched off throws on every access;
// that reads as empty and refuses writes.

// clang-format off
EM_JS(int, orbita_storage_count, (), {
    try { return window.localStorage.length; } catch (e) { return 0; }
});

EM_JS(char*, orbita_storage_key, (int index), {
    try {
        const key = window.localStorage.key(index);
        return key === null ? 0 : allocateUTF8(key);
    } catch (e) { return 0; }
});

EM_JS(char*, orbita_storage_get, (const char* key), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(key));
        return value === null ? 0 : allocateUTF8(value);
    } catch (e) { return 0; }
});

EM_JS(int, orbita_storage_set, (const char* key, const char* value), {
    try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});

EM_JS(void, orbita_storage_remove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// clang-format on

std::optional<std::string> Take(char* text) {
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

std::vector<std::string> LocalStorageArea::Keys() const {
    std::vector<std::string> keys;
    const int n = orbita_storage_count();
    for (int i = 0; i < n; ++i) {
        if (auto key = Take(orbita_storage_key(i))) keys.push_back(std::move(*key));
    }
    return keys;
}

std::optional<std::string> LocalStorageArea::Get(const std::string& key) const {
    return Take(orbita_storage_get(key.c_str()));
}

bool LocalStorageArea::Set(const std::string& key, const std::string& value) {
    return orbita_storage_set(key.c_str(), value.c_str()) != 0;
}

void LocalStorageArea::Remove(const std::string& key) { orbita_storage_remove(key.c_str()); }

// The browser's store: the folder means nothing in a page.
std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path&, Log& log) {
    static LocalStorageArea area;
    return std::make_unique<WebSettingsStore>(area, log);
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& dir, Log& log, const Clock&) {
    return Open(dir, log);
}

namespace {

// A page's store that ends with it: the same rules as the page's own, over a map.
class MapArea final : public StorageArea {
public:
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        for (const auto& [k, v] : m_items) keys.push_back(k);
        return keys;
    }
    std::optional<std::string> Get(const std::string& key) const override {
        const auto it = m_items.find(key);
        return it == m_items.end() ? std::nullopt : std::optional(it->second);
    }
    bool Set(const std::string& key, const std::string& value) override {
        m_items[key] = value;
        return true;
    }
    void Remove(const std::string& key) override { m_items.erase(key); }

private:
    std::map<std::string, std::string> m_items;
};

// The area is made before the store that reads it, and goes after it.
struct AreaHolder {
    MapArea area;
};

class InMemoryWebStore final : private AreaHolder, public WebSettingsStore {
public:
    explicit InMemoryWebStore(Log& log) : WebSettingsStore(area, log) {}
};

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::OpenInMemory(Log& log) { return std::make_unique<InMemoryWebStore>(log); }

}  // namespace engine
