#pragma once
// The services API over a fresh store of the test's kind (its parameter, "sqlite" or
// "postgresql"), with whatever verifier the test hands it; skipped where PostgreSQL cannot run
// here, failed where scripts/test requires it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/ServicesApi.h"
#include "tests/server/TestStores.h"

namespace server_test {

class ApiFixture : public ::testing::TestWithParam<std::string> {
protected:
    // `clock` and `verifier` are the test's own and outlive the API (TearDown drops it first).
    void OpenApi(const engine::Clock& clock, server::ReplayVerifier& verifier) {
        std::string why;
        m_test = TestStore::Make(GetParam(), clock, why);
        if (!m_test) {
            if (std::getenv("ORBITA_REQUIRE_POSTGRES")) FAIL() << why;
            GTEST_SKIP() << why;
        }
        m_test->Store().Migrate();
        m_api = std::make_unique<server::ServicesApi>(m_test->Store(), verifier, clock);
    }

    void TearDown() override {
        m_api.reset();
        m_test.reset();
    }

    // A new player named `name`, as the Authorization header the API takes.
    std::string Register(const std::string& name) {
        const server::Answer answer = m_api->Register(nlohmann::json{{"name", name}}.dump());
        EXPECT_EQ(answer.status, 201) << answer.body;
        return "Bearer " + answer.body.value("token", std::string());
    }

    std::unique_ptr<TestStore> m_test;
    std::unique_ptr<server::ServicesApi> m_api;
};

}  // namespace server_test
