/*
 * Spawns the services binary with its standard error sent to a log in the test's folder, then
 * polls that log until it names the address being served; the destructor ends the process and
 * waits for it.
 */
#include "tests/support/ServicesProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

ServicesProcess::ServicesProcess(const std::filesystem::path& dir, std::vector<std::string> extra) {
    const std::string log = (dir / "server.log").string();
    const std::string database = "sqlite://" + (dir / "services.db").string();
    std::vector<std::string> args = {SERVICES_BINARY, "--port", "0", "--database", database};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers borrow the strings in args, so args must not change from here until the
    // spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn(&m_pid, SERVICES_BINARY, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The start line names the port; a debug build under the sanitizers takes a moment.
    const std::regex listening(R"(listening on (http://127\.0\.0\.1:[0-9]+))");
    // At most 600 waits of 50 ms, about 30 seconds; after that m_url stays empty.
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

ServicesProcess::~ServicesProcess() {
    // Without this check, kill with a pid of -1 would signal every process the user may signal.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

}  // namespace testing_support
