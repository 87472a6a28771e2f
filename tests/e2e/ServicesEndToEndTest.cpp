// The game's services client against the real services server: the bot's recorded win of
// level 1 is replayed by the server and comes back in "Clasificación" with the player's drawn
// name and the score; an edited copy sent by another player is refused and never ranked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/RunOrbita.h"
#include "tests/support/TempAssets.h"

extern char** environ;

namespace {

using nlohmann::json;
using testing_support::RunOrbita;
using testing_support::TempDir;

// orbita-services on a port the system picks, with its SQLite store in `dir`; stopped at the end.
class ServicesProcess {
public:
    explicit ServicesProcess(const std::filesystem::path& dir) {
        const std::string log = (dir / "server.log").string();
        const std::string database = "sqlite://" + (dir / "services.db").string();
        std::vector<std::string> args = {SERVICES_BINARY, "--port", "0", "--database", database};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn(&m_pid, SERVICES_BINARY, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // The start line names the port; a debug build under the sanitizers takes a moment.
        const std::regex listening(R"(listening on (http://127\.0\.0\.1:[0-9]+))");
        for (int i = 0; i < 600 && m_url.empty(); ++i) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch match;
            const std::string seen = text.str();
            if (std::regex_search(seen, match, listening))
                m_url = match[1];
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ServicesProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    const std::string& Url() const { return m_url; }

private:
    pid_t m_pid = -1;
    std::string m_url;
};

std::string EditScore(const std::string& replay) {
    std::vector<std::string> lines;
    std::stringstream in(replay);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    json result = json::parse(lines.back());
    result["result"]["score"] = result["result"]["score"].get<int>() + 1000;
    lines.back() = result.dump();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

const char* SUBMIT_AND_RANK = R"({"step":"submitReplay","file":"%s"}
{"step":"awaitServer","timeout":120}
{"step":"ranking","board":"1","timeout":120}
{"step":"dump","what":"log"}
)";

std::string Script(const std::string& file) {
    std::string script = SUBMIT_AND_RANK;
    script.replace(script.find("%s"), 2, file);
    return script;
}

}  // namespace

TEST(ServicesEndToEndTest, TheServerRanksTheBotsWinAndRefusesAnEditedCopy) {
    TempDir dir;
    ServicesProcess server(dir.Path());
    ASSERT_FALSE(server.Url().empty()) << "the services server did not start";

    const std::string replay = (dir.Path() / "level1.replay").string();
    const auto bot = RunOrbita({"--headless", "--build-index", "1", "--seed", "3", "--data-dir",
                                (dir.Path() / "bot").string(), "--autoplay", "--record", replay});
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const json report = bot.lines.back()["report"];
    ASSERT_EQ(report["won"], true);

    const auto first = RunOrbita(
        {"--headless", "--data-dir", (dir.Path() / "ana").string(), "--services", server.Url()}, Script(replay));
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    ASSERT_EQ(first.lines.size(), 2u) << first.out;
    const json ranking = first.lines[0]["ranking"];
    ASSERT_TRUE(ranking["me"].is_object()) << ranking;
    const std::string name = ranking["me"]["name"];
    EXPECT_TRUE(std::regex_match(name, std::regex("Piloto [1-9][0-9]{3}"))) << name;
    EXPECT_EQ(ranking["me"]["rank"], 1);
    EXPECT_EQ(ranking["me"]["score"], report["score"]);
    EXPECT_EQ(ranking["offline"], false);

    std::ifstream in(replay, std::ios::binary);
    std::stringstream original;
    original << in.rdbuf();
    const std::string edited = (dir.Path() / "edited.replay").string();
    std::ofstream(edited, std::ios::binary) << EditScore(original.str());
    const auto second = RunOrbita(
        {"--headless", "--data-dir", (dir.Path() / "eva").string(), "--services", server.Url()}, Script(edited));
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    ASSERT_EQ(second.lines.size(), 2u) << second.out;
    EXPECT_NE(second.lines[1]["log"].dump().find("the server refused a replay, which is dropped: HTTP 422"),
              std::string::npos)
        << second.lines[1];
    const json after = second.lines[0]["ranking"];
    ASSERT_EQ(after["entries"].size(), 1u) << after;
    EXPECT_EQ(after["entries"][0]["name"], name);
    EXPECT_TRUE(after["me"].is_null()) << after;
}
