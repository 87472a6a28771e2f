/*
 * Holds achievements, step counts and best scores in memory and writes them through a
 * ServicesRecord as one JSON text. The constructor runs Load, which fills the members, sets a
 * damaged record aside or turns saving off for the run. Until Activate, sign-in and reports are
 * kept as closures in m_early; after it, a report checks its arguments, updates memory, calls Save
 * if there is something to write, and queues its completion with the outcome. A change stays in
 * memory even when Save fails, so a later Save that succeeds still writes it.
 */
#include "engine/platform/LocalGameServices.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileServicesRecord.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Save writes this number and Parse accepts no other, so raising it without teaching Parse the
// older form would set existing records aside and start players empty.
constexpr int FORMAT_VERSION = 1;

// The length is in bytes. The range '!' to '~' shuts out spaces, control characters and non-ASCII
// bytes, whether char is signed or not.
bool IsValidId(const std::string& id) {
    if (id.empty() || id.size() > LocalGameServices::MAX_ID_LENGTH) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '!' && c <= '~'; });
}

// A staging copy with the same container types as the service's members, so that Load can move
// each one over once the whole text has passed.
struct Contents {
    std::set<std::string, std::less<>> unlocked;
    std::map<std::string, int, std::less<>> steps;
    std::map<std::string, std::int64_t, std::less<>> bestScores;
};

// Nothing from the file is taken unless all of it has the form we write.
std::optional<Contents> Parse(const std::string& bytes, std::string& reason) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded()) {
        // Each reason starts with a verb because Load puts it straight after the record's location
        // in the warning.
        reason = "is not JSON";
        return std::nullopt;
    }
    // The order matters: indexing a missing member of this non-const value would insert a null,
    // and without the integer check 1.0 would compare equal to 1.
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
        // An unsigned number beyond the int64 range turns negative in the conversion, so the test
        // against 0 refuses it too.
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

}  // namespace

LocalGameServices::LocalGameServices(fs::path dir, Log& log, const Clock& clock)
    : LocalGameServices(std::make_unique<FileServicesRecord>(std::move(dir)), log, clock) {}

LocalGameServices::LocalGameServices(std::unique_ptr<ServicesRecord> record, Log& log, const Clock& clock)
    : m_record(std::move(record)), m_log(log), m_clock(clock) {
    // Runs in the body, when the members it uses, m_writable with its default among them, are
    // already set.
    Load();
}

// A missing record leaves the service empty but able to save. An unreadable one is left alone and
// saving is turned off. Whatever else does not parse is moved aside, and the service starts empty
// with saving still on if the move worked.
void LocalGameServices::Load() {
    ServicesRecord::Contents read = m_record->Read(MAX_FILE_BYTES);
    using State = ServicesRecord::Contents::State;
    if (read.state == State::Missing) return;  // a new player
    if (read.state == State::Unreadable) {
        m_writable = false;
        m_log.Warning("Game services: " + m_record->Where() + " " + read.reason +
                      "; achievements of this run will not be kept");
        return;
    }
    // Parse overwrites this when it refuses the text; for a record that came back without text,
    // the record's own reason stands.
    std::string reason = read.reason;
    if (read.state == State::Text) {
        if (std::optional<Contents> contents = Parse(read.text, reason)) {
            m_unlocked = std::move(contents->unlocked);
            m_steps = std::move(contents->steps);
            m_bestScores = std::move(contents->bestScores);
            return;
        }
    }
    std::string error;
    // The move has to come before any Save, which would replace the damaged record. If it fails,
    // saving is turned off so that the record survives.
    const std::optional<std::string> aside = m_record->SetAside(UtcStampForFileName(m_clock.UtcTicks()), error);
    if (!aside) {
        m_writable = false;
        m_log.Warning("Game services: " + m_record->Where() + " " + reason + " and cannot be moved aside (" + error +
                      "); achievements of this run will not be kept");
        return;
    }
    m_log.Warning("Game services: " + m_record->Where() + " " + reason + "; moved it to " + *aside +
                  " and started with no achievements");
}

void LocalGameServices::Activate() {
    // Set before the kept calls run, because they enter the same public methods again and would
    // otherwise be put back in the queue.
    m_active = true;
    // A report made before the game got round to activating still counts.
    std::vector<std::function<void()>> early;
    // Emptying the member first means a second Activate does not repeat the calls.
    early.swap(m_early);
    for (auto& call : early) call();
}

// On refusal this has already moved `done` into the queue with false, so the caller must simply
// return; on success `done` is untouched.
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
        // The id is captured by value, since the caller's string may be gone by the time Activate
        // runs the call.
        return KeepForActivation(
            [this, achievementId, progress, done = std::move(done)] { ReportProgress(achievementId, progress, done); });
    }
    if (!Accepts(achievementId, done)) return;
    // Written as a negated range so that NaN, which fails every comparison, is refused along with
    // negatives and infinity.
    if (!(progress >= 0.0 && progress < std::numeric_limits<double>::infinity())) {
        m_pending.Push(std::move(done), false);
        return;
    }
    // Partial progress has no use in the game, so only an unlock is kept.
    bool kept = true;
    // The insert happens only from 100 up, and its result is false for an id already unlocked. So
    // 99.9 and a repeated unlock both write nothing and report true.
    if (progress >= 100.0 && m_unlocked.insert(achievementId).second) kept = Save();
    m_pending.Push(std::move(done), kept);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int steps, Completion done) {
    if (!m_active) {
        return KeepForActivation(
            [this, achievementId, steps, done = std::move(done)] { IncrementAchievement(achievementId, steps, done); });
    }
    if (!Accepts(achievementId, done)) return;
    // Refused before the lookup below, which would create an entry with 0 steps.
    if (steps <= 0) {
        m_pending.Push(std::move(done), false);
        return;
    }
    int& total = m_steps[achievementId];
    // Compares before adding, so the sum cannot overflow: with a total of 2147483600 and 100
    // steps, the limit is 2147483547, so the total stops at 2147483647. Reaching a count unlocks
    // nothing; that takes ReportProgress.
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
    // `added` is needed because a first score is stored by try_emplace itself and so is not
    // greater than the best. With a best of 500, 400 writes nothing and reports true, while 600 is
    // saved.
    if (added || score > best->second) {
        best->second = score;
        kept = Save();
    }
    m_pending.Push(std::move(done), kept);
}

// Unlike the reports, a request for a screen is not kept for Activate: it opens at once or only
// logs the warning.
void LocalGameServices::ShowAchievementsUI() {
    if (m_screenOpener) return m_screenOpener(Screen::Achievements);
    m_log.Warning("Game services: the achievements screen is not available yet");
}

void LocalGameServices::ShowLeaderboardUI() {
    if (m_screenOpener) return m_screenOpener(Screen::Leaderboard);
    m_log.Warning("Game services: the leaderboard screen is not available yet");
}

// Answers from memory, so an unlock whose write failed still counts in this run.
bool LocalGameServices::IsUnlocked(std::string_view achievementId) const {
    return m_unlocked.find(achievementId) != m_unlocked.end();
}

int LocalGameServices::StepsOf(std::string_view achievementId) const {
    auto it = m_steps.find(achievementId);
    return it == m_steps.end() ? 0 : it->second;
}

// Returns nullopt for a leaderboard without a score, since 0 and negative numbers are valid
// scores.
std::optional<std::int64_t> LocalGameServices::BestScore(std::string_view leaderboardId) const {
    auto it = m_bestScores.find(leaderboardId);
    if (it == m_bestScores.end()) return std::nullopt;
    return it->second;
}

bool LocalGameServices::Save() {
    // No warning here, as Load gave one when it turned saving off.
    if (!m_writable) return false;
    // The ordered form keeps "version" first in the text; the plain one would sort the members by
    // name.
    nlohmann::ordered_json j;
    j["version"] = FORMAT_VERSION;
    j["unlocked"] = m_unlocked;
    j["steps"] = m_steps;
    j["bestScores"] = m_bestScores;
    std::string error;
    if (!m_record->Replace(j.dump(2) + "\n", error)) {
        if (!m_warnedWrite) m_log.Warning("Game services: " + error + "; the achievements may not be kept");
        m_warnedWrite = true;
        return false;
    }
    m_warnedWrite = false;
    return true;
}

}  // namespace engine
