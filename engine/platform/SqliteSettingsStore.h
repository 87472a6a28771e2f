#pragma once
// The desktop's settings store: one SQLite file, made by SettingsStore::Open (see
// docs/settings-store.md for the file, its durability and what happens to a damaged one).

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "engine/platform/SettingsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteSettingsStore : public SettingsStore {
public:
    SqliteSettingsStore(sqlite3* db, std::filesystem::path path, Log& log);
    // Commits what is still open.
    ~SqliteSettingsStore() override;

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

    const std::filesystem::path& Path() const override { return m_path; }

private:
    enum Statement { BEGIN, COMMIT, SELECT_ONE, SELECT_ALL, UPSERT, DELETE_ONE, DELETE_ALL, STATEMENT_COUNT };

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
