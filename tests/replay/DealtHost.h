#pragma once
// A game host whose services client speaks to a stand-in in this process: registered already,
// holding the boards a case deals, and every request answered as the server would (a deal is
// the one after the deal named, a replay is verified). Frames run at the fixed step.
//
//   DealtHost dealt(dir.Path(), 99, {{1, {7, "3"}}});   // level 1 holds deal 7, seed 3
//   ... play on dealt.Host() ...
//   dealt.Settle();
//   EXPECT_EQ(dealt.Submitted().size(), 1u);

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/GameHost.h"
#include "engine/core/Log.h"
#include "engine/platform/RecordingHttpClient.h"

namespace testing_support {

class DealtHost {
public:
    // level → (deal, seed as the server writes it)
    using Deals = std::map<int, std::pair<long, std::string>>;

    DealtHost(const std::filesystem::path& data, std::uint64_t runSeed, const Deals& deals) {
        {
            engine::Log log;
            log.SetEcho(false);
            auto store = engine::SettingsStore::Open(data, log);
            store->SetString("Services.Token", "secret-token");
            store->SetString("Services.Name", "Piloto 1");
            for (const auto& [level, deal] : deals) {
                store->SetString("Services.Deal." + std::to_string(level),
                                 nlohmann::json{{"deal", deal.first}, {"seed", deal.second}}.dump());
            }
            store->Save();
        }
        m_host = std::make_unique<orbita::app::GameHost>(orbita::app::HostConfig{
            .dataDir = data,
            .seed = runSeed,
            .fakeClock = true,
            .recordPlatform = true,
            .servicesUrl = "http://127.0.0.1:9",
            .httpClient =
                [this] {
                    auto http = std::make_unique<engine::RecordingHttpClient>();
                    m_http = http.get();
                    return http;
                },
        });
        m_host->GetEngine().GetLog().SetEcho(false);
    }

    orbita::app::GameHost& Host() { return *m_host; }

    // A second of frames, every request answered as it comes.
    void Settle() {
        for (int frame = 0; frame < 60; ++frame) {
            while (!m_http->Waiting().empty()) Answer(m_http->Waiting().front());
            m_host->Step(1.0 / 60);
        }
    }

    // The bodies sent to `path`, oldest first.
    std::vector<std::string> SentTo(const std::string& path) const {
        std::vector<std::string> bodies;
        for (const auto& r : m_http->Sent()) {
            if (r.url.ends_with(path)) bodies.push_back(r.body);
        }
        return bodies;
    }
    std::vector<std::string> Submitted() const { return SentTo("/v1/replays"); }

private:
    void Answer(const engine::HttpRequest& r) {
        if (r.url.ends_with("/v1/deals")) {
            const auto asked = nlohmann::json::parse(r.body);
            m_http->Answer(
                200,
                nlohmann::json{
                    {"level", asked["level"]}, {"deal", asked["after"].get<long>() + 1}, {"seed", "1"}, {"attempts", 0}}
                    .dump());
            return;
        }
        if (r.url.ends_with("/v1/replays")) {
            m_http->Answer(200, R"({"level":1,"score":1,"stars":1,"best":1,"improved":true,"total":1,"submission":1})");
            return;
        }
        m_http->Answer(404, R"({"error":"no such path"})");
    }

    engine::RecordingHttpClient* m_http = nullptr;
    std::unique_ptr<orbita::app::GameHost> m_host;
};

}  // namespace testing_support
