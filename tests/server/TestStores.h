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
    static std::unique_ptr<TestStore> Make(const std::string& kind, const engine::Clock& clock, std::string& why,
                                           const server::StoreSettings& settings = {}) {
        auto made = std::unique_ptr<TestStore>(new TestStore(kind));
        if (kind == "sqlite") {
            made->m_dir = std::make_unique<testing_support::TempDir>();
            made->m_url = "sqlite://" + (made->m_dir->Path() / "services.db").string();
            made->m_store = std::make_unique<server::SqliteStore>(made->m_dir->Path() / "services.db", clock, settings);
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
                      "options=-csearch_path%3D" + made->m_schema + "&application_name=" + made->m_schema;
        made->m_store = std::make_unique<server::PostgresStore>(made->m_url, clock, settings);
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
    // PostgreSQL only: the database drops every connection the store holds, as a restart does.
    void DropConnections() {
        Admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + m_schema + "'");
    }
    const std::string& Url() const { return m_url; }
    const std::string& Kind() const { return m_kind; }

    // The first column of the first row, as text.
    std::string Value(const std::string& statement) {
        if (m_kind == "sqlite") {
            sqlite3* db = nullptr;
            sqlite3_open((m_dir->Path() / "services.db").c_str(), &db);
            sqlite3_stmt* stmt = nullptr;
            std::string value;
            if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
                value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return value;
        }
        pqxx::connection connection(m_url);
        pqxx::work work(connection);
        return work.exec(statement).at(0).at(0).c_str();
    }
    // The tables in the store's database (its schema, on PostgreSQL).
    int Tables() {
        return std::stoi(Value(m_kind == "sqlite" ? "SELECT COUNT(*) FROM sqlite_master"
                                                  : "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON "
                                                    "n.oid = c.relnamespace WHERE n.nspname = current_schema()"));
    }

    // Another program holding every table the store writes, until the holder goes.
    class Holder {
    public:
        virtual ~Holder() = default;
    };
    std::unique_ptr<Holder> HoldTables() {
        if (m_kind == "sqlite") return std::make_unique<SqliteHolder>(m_dir->Path() / "services.db");
        return std::make_unique<PostgresHolder>(m_url);
    }

    // A statement run on the store's database beside the store, as another program would.
    void Execute(const std::string& statement) { ASSERT_TRUE(TryExecute(statement)) << statement; }
    // False when the database refuses the statement.
    bool TryExecute(const std::string& statement) {
        if (m_kind == "sqlite") {
            sqlite3* db = nullptr;
            sqlite3_open((m_dir->Path() / "services.db").c_str(), &db);
            const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc == SQLITE_OK;
        }
        try {
            pqxx::connection connection(m_url);
            pqxx::work work(connection);
            work.exec(statement);
            work.commit();
            return true;
        } catch (const pqxx::sql_error&) {
            return false;
        }
    }

private:
    class SqliteHolder : public Holder {
    public:
        explicit SqliteHolder(const std::filesystem::path& file) {
            sqlite3_open(file.c_str(), &m_db);
            EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ~SqliteHolder() override { sqlite3_close(m_db); }

    private:
        sqlite3* m_db = nullptr;
    };
    class PostgresHolder : public Holder {
    public:
        explicit PostgresHolder(const std::string& url) : m_connection(url), m_work(m_connection) {
            m_work.exec("LOCK TABLE players, deals, submissions, best_scores IN ACCESS EXCLUSIVE MODE");
        }

    private:
        pqxx::connection m_connection;
        pqxx::work m_work;
    };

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
