#pragma once
// The persistent key-value store: 32-bit integers, 32-bit floats and texts in one SQLite file.
// A write is visible at once and durable once committed; docs/settings-store.md says why a
// committed write survives a crash and what happens to a damaged file. Nothing here throws.
//
//     auto store = SettingsStore::Open(SettingsStore::DefaultDirectory(), log);
//     store->SetInt("Lives", 5);
//     store->CommitFrame();  // the engine's last step of every frame

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
        std::string s;
    };

    // Opens or creates `dir`/settings.db. A damaged or foreign file is moved aside and the store
    // starts empty; when no file can be used the store lives in memory. Both cases log a warning.
    // `log` must outlive the store.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dir, Log& log);
    // The clock dates the name a damaged file is moved to.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dir, Log& log,
                                               const Clock& clock);
    // A store that ends with the object.
    static std::unique_ptr<SettingsStore> OpenInMemory(Log& log);
    // $XDG_DATA_HOME/orbita, else $HOME/.local/share/orbita.
    static std::filesystem::path DefaultDirectory();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Commits what is still open.
    ~SettingsStore();

    // A missing key, or one that holds another kind of value, reads as `missing`.
    int GetInt(std::string_view key, int missing = 0) const;
    float GetFloat(std::string_view key, float missing = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view missing = "") const;
    bool HasKey(std::string_view key) const;
    std::optional<Kind> KindOf(std::string_view key) const;
    // Every entry, ordered by the bytes of the key.
    std::vector<Entry> All() const;

    // A set replaces whatever the key held, of any kind.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // The game's explicit request to make its writes durable now.
    void Save();
    // Called by the engine at the end of every frame; commits when anything was written.
    void CommitFrame();

    // The file; empty for a store in memory.
    const std::filesystem::path& Path() const { return m_path; }

private:
    enum Statement { BEGIN, COMMIT, SELECT_ONE, SELECT_ALL, UPSERT, DELETE_ONE, DELETE_ALL, STATEMENT_COUNT };

    SettingsStore(sqlite3* db, std::filesystem::path path, Log& log);

    std::optional<Entry> Read(std::string_view key) const;
    std::optional<Entry> Decode(sqlite3_stmt* row, std::string_view key) const;
    sqlite3_stmt* BeginWrite(Statement statement, std::string_view key);
    void FinishWrite(sqlite3_stmt* statement, std::string_view key);
    void Commit();
    void Warn(std::string_view what, std::string_view key, bool withSqliteError) const;

    sqlite3* m_db = nullptr;
    std::array<sqlite3_stmt*, STATEMENT_COUNT> m_statements{};
    std::filesystem::path m_path;
    Log* m_log;
    // Keys whose rows were found unreadable: each is reported once, not at every read.
    mutable std::set<std::string, std::less<>> m_unreadableKeys;
};

}  // namespace engine
