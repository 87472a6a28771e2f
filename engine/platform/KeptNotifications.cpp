/*
 * Keeps the waiting notifications as one JSON array under a single settings key. The class caches
 * nothing: Add, TakeDue and NextDue each start from Load, which parses and checks the stored text,
 * and changes go back through Store, which rewrites the whole list. Entries stay in the order they
 * were added, and both Load and Store trim from the front, so the last ones added survive. Due
 * moments are whole seconds within EARLIEST_DUE and LATEST_DUE, the range that NowSeconds, Make
 * and FromJson share.
 */
#include "engine/platform/KeptNotifications.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

// Due moments the clock can name (years 1 to 9999), so that no sum or difference of two of
// them overflows, and no timer is handed a delay of ages.
constexpr std::int64_t EARLIEST_DUE = -62135596800;
constexpr std::int64_t LATEST_DUE = 253402300799;

// FromJson looks up these same names, so rename a member in both places; otherwise stored entries
// are dropped or lose their optional values.
nlohmann::json ToJson(const KeptNotifications::Entry& k) {
    return {{"id", k.id},     {"due", k.dueSeconds}, {"title", k.title},     {"message", k.message},
            {"icon", k.icon}, {"sound", k.sound},    {"carried", k.carried}, {"boot", k.boot}};
}

// A whole number from `low` to `high` (with low <= 0 <= high); a float such as 1e300 is none.
std::optional<std::int64_t> IntegerIn(const nlohmann::json& value, std::int64_t low, std::int64_t high) {
    // Compared as unsigned first, because 18446744073709551615 read straight into an int64 would
    // become -1 and could pass the range check.
    if (value.is_number_unsigned()) {
        const std::uint64_t n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(high)) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (!value.is_number_integer()) return std::nullopt;
    const std::int64_t n = value.get<std::int64_t>();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// An absent member leaves `out` at its default and counts as success; one that is present with the
// wrong type, null included, fails the whole entry. Any T other than bool is checked as a string.
template <typename T>
bool ReadOptional(const nlohmann::json& j, const char* name, T& out) {
    const auto found = j.find(name);
    if (found == j.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) return false;
    } else {
        if (!found->is_string()) return false;
    }
    out = found->get<T>();
    return true;
}

// Every member is checked before it is read, never cast.
std::optional<KeptNotifications::Entry> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto id = j.find("id");
    const auto due = j.find("due");
    const auto title = j.find("title");
    const auto message = j.find("message");
    if (id == j.end() || due == j.end() || title == j.end() || message == j.end()) return std::nullopt;
    const std::optional<std::int64_t> idValue = IntegerIn(*id, INT32_MIN, INT32_MAX);
    const std::optional<std::int64_t> dueValue = IntegerIn(*due, EARLIEST_DUE, LATEST_DUE);
    if (!idValue || !dueValue || !title->is_string() || !message->is_string()) return std::nullopt;
    KeptNotifications::Entry k;
    k.id = static_cast<int>(*idValue);
    k.dueSeconds = *dueValue;
    k.title = title->get<std::string>();
    k.message = message->get<std::string>();
    if (!ReadOptional(j, "icon", k.icon) || !ReadOptional(j, "sound", k.sound) ||
        !ReadOptional(j, "carried", k.carried) || !ReadOptional(j, "boot", k.boot)) {
        return std::nullopt;
    }
    return k;
}

}  // namespace

std::int64_t KeptNotifications::NowSeconds(const Clock& clock) {
    // Rounding down means an entry due at 11 is not yet due at 10.9, which reads as 10.
    return std::clamp(static_cast<std::int64_t>(std::floor(clock.UtcSecondsSince1970())), EARLIEST_DUE, LATEST_DUE);
}

// Expects `nowSeconds` within the range NowSeconds gives, since the clamp needs an upper bound of
// 0 or more. At 1000, a delay of 60 is due at 1060 and a delay of -5 at 1000. The entry starts
// uncarried, so TakeDue can hand it out.
KeptNotifications::Entry KeptNotifications::Make(const Notification& n, std::int64_t nowSeconds) {
    return {.id = n.id,
            .dueSeconds = nowSeconds + std::clamp<std::int64_t>(n.delaySeconds, 0, LATEST_DUE - nowSeconds),
            .title = n.title,
            .message = n.message,
            .icon = n.largeIcon,
            .sound = n.sound};
}

std::vector<KeptNotifications::Entry> KeptNotifications::Load() const {
    const std::string text = m_store.GetString(KEY);
    std::vector<Entry> all;
    if (text.empty()) return all;
    // With exceptions off, malformed text gives a discarded value, which is no array either, so
    // the check below covers both cases. Nothing is written back here: the warning repeats on each
    // Load until a Store replaces the text.
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        m_log.Warning(std::string("Notifications: \"") + KEY + "\" is not a list; dropped");
        return all;
    }
    // Whatever was stored, no more than MAX_KEPT come back, so no more programs than that start.
    std::set<std::pair<int, std::int64_t>> seen;
    for (const auto& item : list) {
        std::optional<Entry> k = FromJson(item);
        // Of two entries with the same id and due moment, the first one stays.
        if (k && seen.emplace(k->id, k->dueSeconds).second) all.push_back(std::move(*k));
    }
    // Counts every loss together: of 20 stored items with 1 damaged and 1 repeated, 18 are read
    // and 16 kept, so 4 are dropped.
    const std::size_t dropped = list.size() - std::min(all.size(), MAX_KEPT);
    // The newest are kept, as Store keeps them.
    if (all.size() > MAX_KEPT) all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(MAX_KEPT));
    if (dropped > 0) {
        m_log.Warning("Notifications: dropped " + std::to_string(dropped) + " of the " + std::to_string(list.size()) +
                      " stored in \"" + KEY + "\" (damaged, out of range, repeated or past the " +
                      std::to_string(MAX_KEPT) + " kept)");
    }
    return all;
}

void KeptNotifications::Store(const std::vector<Entry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    const std::size_t first = entries.size() > MAX_KEPT ? entries.size() - MAX_KEPT : 0;
    for (std::size_t i = first; i < entries.size(); ++i) list.push_back(ToJson(entries[i]));
    if (list.empty()) {
        if (m_store.HasKey(KEY)) m_store.DeleteKey(KEY);
    } else {
        m_store.SetString(KEY, list.dump());
    }
    m_store.Save();
}

// With MAX_KEPT entries already waiting, the new one pushes out the one added first, even if that
// is not due yet. A repeat is written as it comes and dropped by the next Load.
void KeptNotifications::Add(Entry entry) {
    std::vector<Entry> all = Load();
    all.push_back(std::move(entry));
    Store(all);
}

std::vector<KeptNotifications::Entry> KeptNotifications::TakeDue(std::int64_t nowSeconds) {
    std::vector<Entry> due;
    std::vector<Entry> left;
    // At 100, uncarried entries due at 90 and 100 are taken, while one due at 101 and a carried
    // one due at 50 stay.
    for (Entry& k : Load()) (!k.carried && k.dueSeconds <= nowSeconds ? due : left).push_back(std::move(k));
    // The store is rewritten only when something was taken, so frequent polling costs no writes.
    if (!due.empty()) Store(left);
    std::stable_sort(due.begin(), due.end(),
                     [](const Entry& a, const Entry& b) { return a.dueSeconds < b.dueSeconds; });
    return due;
}

// The result may already lie in the past when an overdue entry has not been taken, so a wait
// computed from it can be negative.
std::optional<std::int64_t> KeptNotifications::NextDue() const {
    std::optional<std::int64_t> next;
    for (const Entry& k : Load()) {
        if (!k.carried && (!next || k.dueSeconds < *next)) next = k.dueSeconds;
    }
    return next;
}

}  // namespace engine
