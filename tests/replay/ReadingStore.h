#pragma once
// A settings store that notes every key asked about (read, tested or its kind asked), in front
// of a store in memory: what a level's play really reads.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"

namespace testing_support {

class ReadingStore : public engine::SettingsStore {
public:
    // Every store's reads are noted in `read`, which may be shared between threads.
    ReadingStore(std::set<std::string>& read, std::mutex& mutex)
        : m_inner(engine::SettingsStore::OpenInMemory(m_log)), m_read(read), m_mutex(mutex) {
        m_log.SetEcho(false);
    }

    int GetInt(std::string_view key, int missing) const override {
        Note(key);
        return m_inner->GetInt(key, missing);
    }
    float GetFloat(std::string_view key, float missing) const override {
        Note(key);
        return m_inner->GetFloat(key, missing);
    }
    std::string GetString(std::string_view key, std::string_view missing) const override {
        Note(key);
        return m_inner->GetString(key, missing);
    }
    bool HasKey(std::string_view key) const override {
        Note(key);
        return m_inner->HasKey(key);
    }
    std::optional<Kind> KindOf(std::string_view key) const override {
        Note(key);
        return m_inner->KindOf(key);
    }
    // A play that lists the whole store reads every key there is.
    std::vector<Entry> All() const override {
        Note("(the whole store)");
        return m_inner->All();
    }
    void SetInt(std::string_view key, int value) override { m_inner->SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { m_inner->SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override { m_inner->SetString(key, value); }
    void DeleteKey(std::string_view key) override { m_inner->DeleteKey(key); }
    void DeleteAll() override { m_inner->DeleteAll(); }
    void Save() override { m_inner->Save(); }
    void CommitFrame() override { m_inner->CommitFrame(); }
    const std::filesystem::path& Path() const override { return m_inner->Path(); }

private:
    void Note(std::string_view key) const {
        std::lock_guard lock(m_mutex);
        m_read.emplace(key);
    }

    engine::Log m_log;
    std::unique_ptr<engine::SettingsStore> m_inner;
    std::set<std::string>& m_read;
    std::mutex& m_mutex;
};

}  // namespace testing_support
