#pragma once
// A fresh store of either kind for one test. SQLite lives in a scratch folder; PostgreSQL in a
// schema of its own on the server named by ORBITA_TEST_POSTGRES (scripts/test starts one), so
// that tests running side by side never meet.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <pqxx/pqxx>
#include <random>
#include <string>

#include "engine/platform/FakeClock.h"
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "tests/support/TempAssets.h"

namespace server_test {

class TestStore {
public:
    // Empty when the kind cannot run here; `why` then says so.
    static std::unique_ptr<TestStore> Make(const std::string& kind, const engine::Clock& clock, std::string& why) {
        auto made = std::unique_ptr<TestStore>(new TestStore(kind));
        if (kind == "sqlite") {
            made->m_dir = std::make_unique<testing_support::TempDir>();
            made->m_url = "sqlite://" + (made->m_dir->Path() / "services.db").string();
            made->m_store = std::make_unique<server::SqliteStore>(made->m_dir->Path() / "services.db", clock);
            return made;
        }
        const char* base = std::getenv("ORBITA_TEST_POSTGRES");
        if (!base || !*base) {
            why =
                "the PostgreSQL store's tests need ORBITA_TEST_POSTGRES=postgresql://… (scripts/test starts "
                "a server of its own)";
            return nullptr;
        }
        std::random_device random;
        made->m_base = base;
        made->m_schema = "test_" + std::to_string(random()) + "_" + std::to_string(random());
        made->Admin("CREATE SCHEMA " + made->m_schema);
        made->m_url = made->m_base + (made->m_base.find('?') == std::string::npos ? "?" : "&") +
                      "options=-csearch_path%3D" + made->m_schema;
        made->m_store = std::make_unique<server::PostgresStore>(made->m_url, clock);
        return made;
    }

    ~TestStore() {
        m_store.reset();
        if (!m_schema.empty()) {
            try {
                Admin("DROP SCHEMA " + m_schema + " CASCADE");
            } catch (const std::exception&) {
            }
        }
    }

    server::Store& Store() { return *m_store; }
    const std::string& Url() const { return m_url; }

    // A statement run on the store's database beside the store, as another program would.
    void Execute(const std::string& statement) {
        if (m_kind == "sqlite") {
            sqlite3* db = nullptr;
            sqlite3_open((m_dir->Path() / "services.db").c_str(), &db);
            const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ASSERT_EQ(rc, SQLITE_OK) << statement;
            return;
        }
        pqxx::connection connection(m_url);
        pqxx::work work(connection);
        work.exec(statement);
        work.commit();
    }

private:
    explicit TestStore(std::string kind) : m_kind(std::move(kind)) {}

    void Admin(const std::string& statement) {
        pqxx::connection connection(m_base);
        pqxx::work work(connection);
        work.exec(statement);
        work.commit();
    }

    std::string m_kind;
    std::string m_base;
    std::string m_schema;
    std::string m_url;
    std::unique_ptr<testing_support::TempDir> m_dir;
    std::unique_ptr<server::Store> m_store;
};

}  // namespace server_test
