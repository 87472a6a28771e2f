// What a player's replays carry, from outside: after the game has registered with the real
// services server and been dealt a board for each of the first levels, the device's token (its
// password there) is in no kept replay and in no replay waiting to be sent, which is the body
// the client sends; the plays of those boards while the server cannot be reached wait side by
// side, each a few kilobytes (a replay holds no queue, so none holds the ones before it), and
// all are verified once the server is back, won or lost.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/RunOrbita.h"
#include "tests/support/ServicesProcess.h"
#include "tests/support/TempAssets.h"

using testing_support::RunOrbita;
using testing_support::TempDir;

namespace {

// Levels played offline, each on the board the server dealt it before.
constexpr int LEVELS = 5;
constexpr std::size_t MOST_BYTES = 64 * 1024;
// Nothing listens on the discard port of this machine's loopback.
constexpr const char* UNREACHABLE = "http://127.0.0.1:9";

// A text key of the data folder's store, as a run left it; empty when missing.
std::string StoredText(const std::filesystem::path& data, const char* key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((data / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(query) == SQLITE_ROW) {
            value.assign(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return value;
}

std::string FromBase64(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto at = digits.find(c);
        if (at == std::string::npos) continue;  // the padding
        bits = (bits << 6) | static_cast<unsigned>(at);
        if ((count += 6) >= 8) bytes += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    return bytes;
}

// The replays waiting to be sent, each the body the client sends (kept as base64 texts).
std::vector<std::string> Queued(const std::filesystem::path& data) {
    const auto list = nlohmann::json::parse(StoredText(data, "Services.Queue"), nullptr, false);
    std::vector<std::string> items;
    if (list.is_array()) {
        for (const auto& item : list) items.push_back(FromBase64(item.is_string() ? item.get<std::string>() : ""));
    }
    return items;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A script of `body` once for each of the first levels, `n` standing for the level's number.
std::string EachLevel(const std::string& body) {
    std::string script;
    for (int level = 1; level <= LEVELS; ++level) {
        std::string step = body;
        for (auto at = step.find('n'); at != std::string::npos; at = step.find('n', at + 1)) {
            if (step.compare(at, 2, "n}") == 0) step.replace(at, 1, std::to_string(level));
        }
        script += step;
    }
    return script;
}

// Sends what waits and answers the log of it.
std::string SendWaiting(const std::filesystem::path& data, const std::string& services) {
    const auto r = RunOrbita({"--headless", "--data-dir", data.string(), "--services", services},
                             "{\"step\":\"awaitServer\",\"timeout\":300}\n{\"step\":\"dump\",\"what\":\"log\"}\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return r.lines.empty() ? std::string() : r.lines.back().dump();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ReplayPrivacyRunnerTest, NoReplayCarriesTheTokenAndOfflinePlaysOnDealtBoardsWaitSmallUntilVerified) {
    TempDir dir;
    // Many requests from one player in a minute: more than the default limits allow.
    testing_support::ServicesProcess server(dir.Path(), {"--token-limit", "1000", "--address-limit", "1000"});
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";
    const auto data = dir.Path() / "data";

    // Registered, and each level opened once (on a local seed, which does not rank) wants a board.
    const auto dealt =
        RunOrbita({"--headless", "--data-dir", data.string(), "--services", server.Url()},
                  "{\"step\":\"awaitServer\",\"timeout\":120}\n" +
                      EachLevel("{\"step\":\"load\",\"buildIndex\":n}\n{\"step\":\"frames\",\"n\":2}\n") +
                      "{\"step\":\"load\",\"scene\":\"Main\"}\n{\"step\":\"awaitServer\",\"timeout\":120}\n");
    ASSERT_EQ(dealt.exitCode, 0) << dealt.out << dealt.err;
    const std::string token = StoredText(data, "Services.Token");
    ASSERT_GE(token.size(), 32u) << "the device did not register";
    for (int level = 1; level <= LEVELS; ++level) {
        const std::string deal = StoredText(data, ("Services.Deal." + std::to_string(level)).c_str());
        EXPECT_NE(deal.find("\"seed\""), std::string::npos) << "level " << level << ": " << deal;
    }

    // Each board played to its end with the server out of reach, then left.
    const auto offline = RunOrbita({"--headless", "--data-dir", data.string(), "--services", UNREACHABLE},
                                   EachLevel("{\"step\":\"load\",\"buildIndex\":n}\n{\"step\":\"autoplay\"}\n"
                                             "{\"step\":\"load\",\"scene\":\"Main\"}\n"));
    ASSERT_EQ(offline.exitCode, 0) << offline.out << offline.err;
    for (int level = 1; level <= LEVELS; ++level) {
        const std::string text = ReadAll(data / "replays" / ("Level " + std::to_string(level) + ".last.replay"));
        ASSERT_FALSE(text.empty()) << level;
        EXPECT_EQ(text.find(token), std::string::npos) << level << " holds the token";
        EXPECT_EQ(text.find("Services."), std::string::npos) << level << " holds a services key";
    }
    // What waits is what the client sends, each as its whole body.
    const auto waiting = Queued(data);
    EXPECT_EQ(waiting.size(), static_cast<std::size_t>(LEVELS));
    for (const std::string& body : waiting) {
        EXPECT_TRUE(body.starts_with("{\"orbitaReplay\":1,")) << body.substr(0, 80);
        EXPECT_LT(body.size(), MOST_BYTES);
        EXPECT_EQ(body.find(token), std::string::npos) << "a waiting replay holds the token";
        EXPECT_EQ(body.find("Services."), std::string::npos) << "a waiting replay holds a services key";
    }

    const std::string log = SendWaiting(data, server.Url());
    EXPECT_EQ(Count(log, "the server verified a replay"), static_cast<std::size_t>(LEVELS)) << log;
    EXPECT_EQ(Count(log, "refused"), 0u) << log;
    EXPECT_TRUE(Queued(data).empty());
}
