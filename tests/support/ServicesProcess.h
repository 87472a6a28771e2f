#pragma once
// The real game-services server (orbita-services) for a test: started on a port the system
// picks, with its SQLite store in a folder of the test's, and stopped when the object goes.
//
//   ServicesProcess server(dir.Path());
//   ASSERT_FALSE(server.Url().empty()) << "the services server did not start";

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ServicesProcess {
public:
    // `extra` are further options (say "--token-limit", "1000").
    explicit ServicesProcess(const std::filesystem::path& dir, std::vector<std::string> extra = {});
    ~ServicesProcess();
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;

    // http://127.0.0.1:PORT; empty when the server did not start.
    const std::string& Url() const { return m_url; }

private:
    pid_t m_pid = -1;
    std::string m_url;
};

}  // namespace testing_support
