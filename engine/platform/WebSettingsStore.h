#pragma once
// The browser's settings store: the same keys, kinds and rules as the desktop's SQLite file,
// kept in a StorageArea (the page's local storage), one item per key. Reads and writes go to a
// copy in memory; CommitFrame writes the keys the frame changed, so a closed tab loses nothing
// already committed (a page runs to the end of its frame before it can close).
//
// Items are "orbita:" + key -> a kind letter, ':' and the value ("i:5", "f:0.25", "s:Hola").
// Keys and texts are stored with '%', control bytes and every byte past ASCII written as %XX,
// so that any bytes (invalid UTF-8, NUL) come back exactly. A stored item that does not decode
// is set aside under "orbita-damaged:" + key, with a warning, and the key reads as missing.
//
//     LocalStorageArea area;
//     WebSettingsStore store(area, log);

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/platform/SettingsStore.h"

namespace engine {

class StorageArea;

class WebSettingsStore : public SettingsStore {
public:
    static constexpr const char* PREFIX = "orbita:";
    static constexpr const char* DAMAGED_PREFIX = "orbita-damaged:";

    // Reads every item of ours; `area` and `log` must outlive the store.
    WebSettingsStore(StorageArea& area, Log& log);
    ~WebSettingsStore() override;

    int GetInt(std::string_view key, int missing = 0) const override;
    float GetFloat(std::string_view key, float missing = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view missing = "") const override;
    bool HasKey(std::string_view key) const override;
    std::optional<Kind> KindOf(std::string_view key) const override;
    std::vector<Entry> All() const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    void Save() override;
    void CommitFrame() override;

    const std::filesystem::path& Path() const override { return m_noPath; }

    // The stored forms, public for the tests.
    static std::string Escape(std::string_view bytes);
    static std::optional<std::string> Unescape(std::string_view text);
    static std::string Encode(const Entry& entry);
    // Null with `why` set when `text` is not a value this store writes.
    static std::optional<Entry> Decode(std::string_view text, std::string& why);

private:
    void Load();
    void Put(Entry entry);
    void Commit();
    const Entry* Find(std::string_view key) const;

    StorageArea& m_area;
    Log& m_log;
    std::map<std::string, Entry, std::less<>> m_entries;  // ordered by the bytes of the key
    std::set<std::string, std::less<>> m_dirty;           // written or deleted since the commit
    bool m_failing = false;                               // the last commit was refused
    std::filesystem::path m_noPath;
};

}  // namespace engine
