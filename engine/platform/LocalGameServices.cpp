#include "engine/platform/LocalGameServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr int FORMAT_VERSION = 1;

bool IsValidId(const std::string& id) {
    if (id.empty() || id.size() > LocalGameServices::MAX_ID_LENGTH) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '!' && c <= '~'; });
}

struct Contents {
    std::set<std::string, std::less<>> unlocked;
    std::map<std::string, int, std::less<>> steps;
    std::map<std::string, std::int64_t, std::less<>> bestScores;
};

// Nothing from the file is taken unless all of it has the form we write.
std::optional<Contents> Parse(const std::string& bytes, std::string& reason) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded()) {
        reason = "is not JSON";
        return std::nullopt;
    }
    if (!j.is_object() || !j.contains("version") || !j["version"].is_number_integer() ||
        j["version"] != FORMAT_VERSION) {
        reason = "is not a version " + std::to_string(FORMAT_VERSION) + " achievements file";
        return std::nullopt;
    }
    for (const char* member : {"unlocked", "steps", "bestScores"}) {
        if (!j.contains(member)) {
            reason = std::string("has no \"") + member + "\"";
            return std::nullopt;
        }
    }
    Contents c;
    const nlohmann::json& unlocked = j["unlocked"];
    if (!unlocked.is_array()) {
        reason = "has an \"unlocked\" that is not a list";
        return std::nullopt;
    }
    for (const auto& id : unlocked) {
        if (!id.is_string() || !IsValidId(id.get<std::string>())) {
            reason = "has an \"unlocked\" entry that is not an achievement id";
            return std::nullopt;
        }
        c.unlocked.insert(id.get<std::string>());
    }
    const nlohmann::json& steps = j["steps"];
    if (!steps.is_object()) {
        reason = "has \"steps\" that are not an object";
        return std::nullopt;
    }
    for (const auto& [id, n] : steps.items()) {
        if (!IsValidId(id) || !n.is_number_integer() || n.get<std::int64_t>() < 0 ||
            n.get<std::int64_t>() > std::numeric_limits<int>::max()) {
            reason = "has a \"steps\" entry that is not an achievement id with a count";
            return std::nullopt;
        }
        c.steps[id] = n.get<int>();
    }
    const nlohmann::json& scores = j["bestScores"];
    if (!scores.is_object()) {
        reason = "has \"bestScores\" that are not an object";
        return std::nullopt;
    }
    for (const auto& [id, score] : scores.items()) {
        // An unsigned number beyond the int64 range would read back wrapped.
        if (!IsValidId(id) || !score.is_number_integer() ||
            (score.is_number_unsigned() && score.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())) {
            reason = "has a \"bestScores\" entry that is not a leaderboard id with a score";
            return std::nullopt;
        }
        c.bestScores[id] = score.get<std::int64_t>();
    }
    return c;
}

// "<file>.damaged-<stamp>", with "-2", "-3", ... when that name is taken.
std::optional<fs::path> MoveAside(const fs::path& file, const Clock& clock, std::error_code& error) {
    const std::string base = file.string() + ".damaged-" + UtcStampForFileName(clock.UtcTicks());
    for (int n = 1; n < 1000; ++n) {
        fs::path target = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (fs::exists(fs::symlink_status(target, error))) continue;
        fs::rename(file, target, error);
        if (error) return std::nullopt;
        return target;
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The new file is on the disk before it takes the old one's name, and the rename is on the disk
// before this returns.
bool ReplaceFile(const fs::path& dir, const fs::path& file, const std::string& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + " (" + ec.message() + ")";
        return false;
    }
    const fs::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + temp.string() + " (" + std::strerror(written ? errno : writeErrno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + temp.string() + " (" + std::strerror(errno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

LocalGameServices::LocalGameServices(fs::path dir, Log& log, const Clock& clock)
    : m_dir(std::move(dir)), m_file(m_dir / FILE_NAME), m_log(log), m_clock(clock) {
    Load();
}

void LocalGameServices::Load() {
    std::error_code error;
    const fs::file_status status = fs::status(m_file, error);
    if (!fs::exists(status)) return;  // a new player
    std::string reason;
    std::optional<Contents> contents;
    if (!fs::is_regular_file(status)) {
        reason = "is not a file";
    } else if (fs::file_size(m_file, error) > MAX_FILE_BYTES && !error) {
        reason = "is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    } else {
        std::ifstream in(m_file, std::ios::binary);
        if (!in) {
            m_writable = false;
            m_log.Warning("Game services: cannot read " + m_file.string() +
                          "; achievements of this run will not be kept");
            return;
        }
        contents = Parse({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, reason);
    }
    if (contents) {
        m_unlocked = std::move(contents->unlocked);
        m_steps = std::move(contents->steps);
        m_bestScores = std::move(contents->bestScores);
        return;
    }
    std::optional<fs::path> aside = MoveAside(m_file, m_clock, error);
    if (!aside) {
        m_writable = false;
        m_log.Warning("Game services: " + m_file.string() + " " + reason + " and cannot be moved aside (" +
                      error.message() + "); achievements of this run will not be kept");
        return;
    }
    m_log.Warning("Game services: " + m_file.string() + " " + reason + "; moved it to " + aside->string() +
                  " and started with no achievements");
}

void LocalGameServices::Activate() {
    m_active = true;
    // A report made before the game got round to activating still counts.
    std::vector<std::function<void()>> early;
    early.swap(m_early);
    for (auto& call : early) call();
}

bool LocalGameServices::Accepts(const std::string& id, Completion& done) {
    if (IsValidId(id)) return true;
    m_log.Warning("Game services: refused an id that is not 1 to " + std::to_string(MAX_ID_LENGTH) +
                  " visible ASCII characters");
    m_pending.Push(std::move(done), false);
    return false;
}

void LocalGameServices::Authenticate(Completion done) {
    if (!m_active) return KeepForActivation([this, done = std::move(done)] { Authenticate(done); });
    m_pending.Push(std::move(done), true);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double progress, Completion done) {
    if (!m_active) {
        return KeepForActivation(
            [this, achievementId, progress, done = std::move(done)] { ReportProgress(achievementId, progress, done); });
    }
    if (!Accepts(achievementId, done)) return;
    if (!(progress >= 0.0 && progress < std::numeric_limits<double>::infinity())) {
        m_pending.Push(std::move(done), false);
        return;
    }
    // Partial progress has no use in the game, so only an unlock is kept.
    bool kept = true;
    if (progress >= 100.0 && m_unlocked.insert(achievementId).second) kept = Save();
    m_pending.Push(std::move(done), kept);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
    if (!m_active) {
        return KeepForActivation(
            [this, achievementId, steps, done = std::move(done)] { IncrementAchievement(achievementId, steps, done); });
    }
    if (!Accepts(achievementId, done)) return;
    if (steps <= 0) {
        m_pending.Push(std::move(done), false);
        return;
    }
    int& total = m_steps[achievementId];
    total = total > std::numeric_limits<int>::max() - steps ? std::numeric_limits<int>::max() : total + steps;
    m_pending.Push(std::move(done), Save());
}

void LocalGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
    if (!m_active) {
        return KeepForActivation(
            [this, score, leaderboardId, done = std::move(done)] { ReportScore(score, leaderboardId, done); });
    }
    if (!Accepts(leaderboardId, done)) return;
    bool kept = true;
    auto [best, added] = m_bestScores.try_emplace(leaderboardId, score);
    if (added || score > best->second) {
        best->second = score;
        kept = Save();
    }
    m_pending.Push(std::move(done), kept);
}

void LocalGameServices::ShowAchievementsUI() {
    if (m_screenOpener) return m_screenOpener(Screen::Achievements);
    m_log.Warning("Game services: the achievements screen is not available yet");
}

void LocalGameServices::ShowLeaderboardUI() {
    if (m_screenOpener) return m_screenOpener(Screen::Leaderboard);
    m_log.Warning("Game services: the leaderboard screen is not available yet");
}

bool LocalGameServices::IsUnlocked(std::string_view achievementId) const {
    return m_unlocked.find(achievementId) != m_unlocked.end();
}

int LocalGameServices::StepsOf(std::string_view achievementId) const {
    auto it = m_steps.find(achievementId);
    return it == m_steps.end() ? 0 : it->second;
}

std::optional<std::int64_t> LocalGameServices::BestScore(std::string_view leaderboardId) const {
    auto it = m_bestScores.find(leaderboardId);
    if (it == m_bestScores.end()) return std::nullopt;
    return it->second;
}

bool LocalGameServices::Save() {
    if (!m_writable) return false;
    nlohmann::ordered_json j;
    j["version"] = FORMAT_VERSION;
    j["unlocked"] = m_unlocked;
    j["steps"] = m_steps;
    j["bestScores"] = m_bestScores;
    std::string error;
    if (!ReplaceFile(m_dir, m_file, j.dump(2) + "\n", error)) {
        if (!m_warnedWrite) m_log.Warning("Game services: " + error + "; the achievements may not be kept");
        m_warnedWrite = true;
        return false;
    }
    m_warnedWrite = false;
    return true;
}

}  // namespace engine
