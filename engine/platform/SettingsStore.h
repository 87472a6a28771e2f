#pragma once
// The persistent key-value store: 32-bit integers, 32-bit floats and texts under text keys.
// A write is visible at once and durable once committed. The desktop keeps it in one SQLite
// file (SqliteSettingsStore, made by Open); the browser in its local storage
// (WebSettingsStore). docs/settings-store.md says why a committed write survives a crash and
// what happens to a damaged file or value. Nothing here throws.
//
//     auto store = SettingsStore::Open(SettingsStore::DefaultDirectory(), log);
//     store->SetInt("Lives", 5);
//     store->CommitFrame();  // the engine's last step of every frame

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Clock;
class Log;

class SettingsStore {
public:
    enum class Kind { Int = 0, Float = 1, String = 2 };

    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0.0f;
        std::string s{};
    };

    // Opens or creates `dir`/settings.db. A damaged or foreign file is moved aside and the store
    // starts empty; when no file can be used the store lives in memory. Both cases log a warning.
    // `log` must outlive the store. In the browser build it opens the page's local storage
    // instead (LocalStorageArea), and `dir` means nothing.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dir, Log& log);
    // The clock dates the name a damaged file is moved to.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dir, Log& log, const Clock& clock);
    // A store that ends with the object.
    static std::unique_ptr<SettingsStore> OpenInMemory(Log& log);
    // $XDG_DATA_HOME/orbita, else $HOME/.local/share/orbita.
    static std::filesystem::path DefaultDirectory();

    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Each store commits what is still open.
    virtual ~SettingsStore() = default;

    // A missing key, or one that holds another kind of value, reads as `missing`.
    virtual int GetInt(std::string_view key, int missing = 0) const = 0;
    virtual float GetFloat(std::string_view key, float missing = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view missing = "") const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::optional<Kind> KindOf(std::string_view key) const = 0;
    // Every entry, ordered by the bytes of the key.
    virtual std::vector<Entry> All() const = 0;

    // A set replaces whatever the key held, of any kind.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // The game's explicit request to make its writes durable now.
    virtual void Save() = 0;
    // Called by the engine at the end of every frame; commits when anything was written.
    virtual void CommitFrame() = 0;

    // The file; empty for a store in memory or in the browser.
    virtual const std::filesystem::path& Path() const = 0;
};

}  // namespace engine
