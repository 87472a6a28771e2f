#include "game/lives/LivesManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"
#include "game/lives/LMConfig.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {

constexpr std::string_view TEXT_CURRENT_LIVES = "TEXT_CURRENT_LIVES";
constexpr std::string_view TEXT_TIMER = "TEXT_TIMER";
constexpr std::string_view UNLIMITED_SIGN = "∞";
constexpr std::string_view NO_MOMENT = "0";
constexpr float SECONDS_PER_HOUR = 3600.0f;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A span for a warning, in whole seconds; far-off spans in the exponent form.
std::string WholeSeconds(double seconds) {
    char digits[64];
    const double whole = std::trunc(seconds);
    const auto end = std::abs(whole) < 1e15
                         ? std::to_chars(digits, digits + sizeof digits, whole, std::chars_format::fixed).ptr
                         : std::to_chars(digits, digits + sizeof digits, whole).ptr;
    return std::string(digits, end) + " s";
}

// What a warning says of a key that holds no value of the kind its reader wants.
std::string WrongKindText(std::optional<engine::SettingsStore::Kind> kind, std::string_view wrongKind) {
    // An empty kind means the key is absent; otherwise the key exists with another type and the
    // caller's wording is used.
    return std::string(kind ? wrongKind : std::string_view("is missing"));
}

// The timer works in 32-bit floats; clamping first keeps a far-off moment from overflowing one.
float ToTimerFloat(double seconds) {
    // NaN would pass through the clamp unchanged, and converting it to an integer later is
    // undefined.
    if (std::isnan(seconds)) return 0.0f;
    constexpr double LIMIT = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(seconds, -LIMIT, LIMIT));
}

}  // namespace

void LivesManager::Start() {
    if (IsDuplicate()) return;
    SceneStart();
}

// ---- Questions and actions ----

bool LivesManager::canPlay() {
    EnsureLoaded();
    // An open unlimited window lets the player start a level even with no lives.
    return isUnlimitedLives() || currentLives > 0;
}

bool LivesManager::canLooseLife() {
    EnsureLoaded();
    return currentLives >= 1 && !isUnlimitedLives();
}

void LivesManager::looseOneLife() {
    EnsureLoaded();
    // Only the count is checked here; the unlimited window is tested by canLooseLife, so callers
    // ask that first.
    if (currentLives <= 0) return;
    --currentLives;
    StoreLives();
    // Only the life lost from full starts the countdown; later losses keep the pending moment.
    if (currentLives == getMaxNumberOfLives() - 1) {
        setLifeRegenerationTimer();
        StartRepeating(m_regenerationRepeat, &LivesManager::checkRegenerationTime);
    }
}

bool LivesManager::canRefillLives() {
    EnsureLoaded();
    return currentLives < getMaxNumberOfLives() && !isUnlimitedLives();
}

void LivesManager::refillOneLife() {
    EnsureLoaded();
    if (currentLives >= getMaxNumberOfLives()) return;
    ++currentLives;
    StoreLives();
    // Each refill that leaves a gap restarts the full wait from now, even if the old moment was
    // nearly due. GrantDueLives relies on this and then corrects the moment for time already
    // served.
    if (currentLives < getMaxNumberOfLives()) setLifeRegenerationTimer();
}

void LivesManager::refillAllLives() {
    EnsureLoaded();
    while (currentLives < getMaxNumberOfLives()) refillOneLife();
}

void LivesManager::refillXLives(int livesToAdd) {
    EnsureLoaded();
    // Refills past the maximum do nothing, so a huge count stops early.
    for (int i = 0; i < livesToAdd && currentLives < getMaxNumberOfLives(); ++i) refillOneLife();
}

bool LivesManager::canGetUnlimitedLives() {
    EnsureLoaded();
    return !isUnlimitedLives();
}

void LivesManager::getUnlimitedLives() {
    EnsureLoaded();
    if (isUnlimitedLives()) return;
    // Refilling before the window opens means the player has full lives when it ends.
    refillAllLives();
    setUnlimitedTimer();
    StartRepeating(m_unlimitedRepeat, &LivesManager::checkUnlimitedTime);
}

bool LivesManager::canGetExtraLifeSlot() {
    EnsureLoaded();
    return extraLives < LMConfig::MAX_EXTRA_LIFE_SLOTS;
}

void LivesManager::getExtraLifeSlot() {
    if (!canGetExtraLifeSlot()) return;
    // The slot must be counted before the refill, because the maximum is computed from it: with 3
    // of 5 lives, the player ends with 6 of 6.
    ++extraLives;
    Prefs::Set(Store(), ID_EXTRA_LIVE_SLOTS, extraLives);
    Commit();
    refillAllLives();
    updateUserInterface();
}

double LivesManager::getRefillSecondsLeft() {
    EnsureLoaded();
    const double left = MomentSeconds(regenerationTimestamp) - getCurrentTimeInSeconds();
    if (!BeyondPeriod(left, LMConfig::REFILL_LIFE_SECONDS)) return left;
    // A clock turned back: the next life is a half hour away, never more.
    WarnBeyondPeriod(ID_REGENERATION_TIMESTAMP, left, "the next life is a full refill away");
    setLifeRegenerationTimer();
    return LMConfig::REFILL_LIFE_SECONDS;
}

double LivesManager::getFullRefillSecondsLeft() {
    EnsureLoaded();
    const int missing = getMaxNumberOfLives() - currentLives;
    if (missing <= 0) return 0;
    // Only the first missing life has a partial wait; the others take the full time. With 3 of 5
    // lives and 600 seconds left, this gives 600 + 1800 * 1 = 2400.
    return getRefillSecondsLeft() + static_cast<double>(LMConfig::REFILL_LIFE_SECONDS) * (missing - 1);
}

void LivesManager::reset() {
    Store().DeleteAll();
    Store().Save();
    // Forces the scene start to read again; with the keys erased it counts as a first run and
    // writes the defaults. Checks still running find full lives and a closed window, and stop
    // themselves.
    m_loaded = false;
    SceneStart();
}

// ---- A level's life at stake ----

void LivesManager::StakeLife() {
    if (isUnlimitedLives()) return;
    Prefs::Set(Store(), ID_LIFE_AT_STAKE, 1);
    // Committed before play goes on: a game killed in play still owes the life.
    Commit();
}

void LivesManager::ReleaseStake() {
    if (!Store().HasKey(ID_LIFE_AT_STAKE.name)) return;
    Store().DeleteKey(ID_LIFE_AT_STAKE.name);
    Commit();
}

void LivesManager::ForfeitStake() {
    EnsureLoaded();
    if (!Store().HasKey(ID_LIFE_AT_STAKE.name)) return;
    Store().DeleteKey(ID_LIFE_AT_STAKE.name);
    // A window opened during the level makes its end free as well.
    if (canLooseLife()) looseOneLife();
    Commit();
    updateUserInterface();
}

// ---- Time ----

double LivesManager::getUnlimitedSecondsLeft() {
    EnsureLoaded();
    const double now = getCurrentTimeInSeconds();
    const double left = MomentSeconds(unlimitedTimestamp) - now;
    if (!BeyondPeriod(left, LMConfig::UNLIMITED_LIVES_SECONDS)) {
        m_windowLeftSeen = left > 0 ? std::optional<double>(left) : std::nullopt;
        return left;
    }
    // A clock turned back: the window keeps what it had left when last seen, at most its length;
    // one the player paid for is never cut short by a clock.
    const double kept = m_windowLeftSeen.value_or(LMConfig::UNLIMITED_LIVES_SECONDS);
    WarnBeyondPeriod(ID_UNLIMITED_TIMESTAMP, left, "the window keeps " + WholeSeconds(kept));
    StoreUnlimitedTimestamp(Clock().FormatDecimal(now + kept));
    return kept;
}

bool LivesManager::BeyondPeriod(double left, double period) {
    // The stored form keeps 15 significant digits, so a moment just set may read a hair beyond.
    constexpr double ROUNDING = 0.001;
    return left > period + ROUNDING;
}

void LivesManager::WarnBeyondPeriod(StringKey key, double left, const std::string& instead) {
    GetEngine().GetLog().Warning("LivesManager: " + Quoted(key.name) + " lies " + WholeSeconds(left) +
                                 " ahead, further than its period; " + instead);
}

bool LivesManager::isUnlimitedLives() { return getUnlimitedSecondsLeft() > 0; }

int LivesManager::getMaxNumberOfLives() const { return extraLives + LMConfig::BASIC_LIFE_SLOTS; }

double LivesManager::getCurrentTimeInSeconds() const { return Clock().UtcSecondsSince1970(); }

void LivesManager::setLifeRegenerationTimer() {
    StoreRegenerationTimestamp(Clock().FormatDecimal(getCurrentTimeInSeconds() + LMConfig::REFILL_LIFE_SECONDS));
}

void LivesManager::setUnlimitedTimer() {
    StoreUnlimitedTimestamp(Clock().FormatDecimal(getCurrentTimeInSeconds() + LMConfig::UNLIMITED_LIVES_SECONDS));
}

std::optional<double> LivesManager::ParseMoment(const std::string& text) const {
    const engine::Clock& clock = Clock();
    if (std::optional<double> seconds = clock.ParseDecimal(text)) return seconds;
    // Written before the player changed the number format: we never write digit groups, so
    // the one separator in the text can only be the decimal one.
    std::string local = text;
    std::replace_if(
        local.begin(), local.end(), [](char c) { return c == '.' || c == ','; }, clock.DecimalSeparator());
    return clock.ParseDecimal(local);
}

double LivesManager::MomentSeconds(const std::string& text) const {
    const double moment = ParseMoment(text).value_or(0.0);
    if (moment != 0.0) return moment;
    // No moment is long past on every clock, one before 1970 too: overdue enough to fill the
    // largest store, as it is on any clock after 1970.
    constexpr double FULL_REFILL =
        double(LMConfig::BASIC_LIFE_SLOTS + LMConfig::MAX_EXTRA_LIFE_SLOTS) * LMConfig::REFILL_LIFE_SECONDS;
    return std::min(0.0, getCurrentTimeInSeconds() - FULL_REFILL);
}

// ---- Repeated checks ----

void LivesManager::checkRegenerationTime() {
    // Granting comes before the test, so the tick that fills the last life also ends the
    // repetition.
    GrantDueLives();
    if (currentLives >= getMaxNumberOfLives()) StopRepeating(m_regenerationRepeat);
    updateUserInterface();
}

// The catch-up rule; a pending moment still ahead grants nothing.
void LivesManager::GrantDueLives() {
    const int maximum = getMaxNumberOfLives();
    const double left = getRefillSecondsLeft();
    if (left <= 0) {
        // Example: 4000 whole seconds overdue. One life was due at the moment itself and
        // floor(4000 / 1800) = 2 more since, so 3 are granted.
        const double overdue = std::trunc(std::fabs(left));
        const double due = std::floor(overdue / LMConfig::REFILL_LIFE_SECONDS) + 1;
        // The comparison is made in double before the cast, since a moment of 0 makes the count
        // far larger than needed; no more than the maximum can be used anyway.
        const int grants = due >= maximum ? maximum : static_cast<int>(due);
        for (int i = 0; i < grants && currentLives < maximum; ++i) refillOneLife();
        // The part of the next half hour already served counts toward it.
        const double rest = std::fmod(overdue, LMConfig::REFILL_LIFE_SECONDS);
        // In the example above rest is 400, so the next life comes in 1400 seconds instead of the
        // 1800 that refillOneLife has just set. With a rest of 0 that fresh moment is already
        // right.
        if (rest >= 1 && currentLives < maximum) {
            StoreRegenerationTimestamp(
                Clock().FormatDecimal(getCurrentTimeInSeconds() + LMConfig::REFILL_LIFE_SECONDS - rest));
        }
    }
    // With full lives nothing is pending, so the moment is cleared whether or not this call
    // granted anything.
    if (currentLives >= maximum) StoreRegenerationTimestamp(std::string(NO_MOMENT));
}

void LivesManager::checkUnlimitedTime() {
    // Clearing the moment stores the closed window; the refresh below then replaces the unlimited
    // sign with the count.
    if (!isUnlimitedLives()) {
        StoreUnlimitedTimestamp(std::string(NO_MOMENT));
        StopRepeating(m_unlimitedRepeat);
    }
    updateUserInterface();
}

void LivesManager::StartRepeating(RepeatToken& token, void (LivesManager::*check)()) {
    // A token still in use is kept, so a second start of the same check is stopped together with
    // the first.
    if (!token) token = std::make_shared<bool>(true);
    InvokeRepeating(
        [this, running = token, check] {
            // The lambda holds its own share of the token, so it sees false even after the member
            // has been reset.
            if (*running) (this->*check)();
        },
        0.0f, 1.0f);
}

void LivesManager::StopRepeating(RepeatToken& token) {
    if (token) {
        *token = false;
        // Dropping the token makes the next start create a new one; setting the old one back to
        // true would wake the stopped repetitions too.
        token.reset();
    }
    // The invoker cancels only all of a component's calls; that is safe once none is wanted.
    if (!m_regenerationRepeat && !m_unlimitedRepeat) CancelInvokes();
}

// ---- Scene start and stored state ----

void LivesManager::SceneStart() {
    // Loading may already grant lives, so it has to precede both the texts and the decision
    // whether a check is needed.
    EnsureLoaded();
    updateUserInterface();
    // The first check, a frame from now, grants what fell due while the game was closed.
    if (currentLives < getMaxNumberOfLives()) {
        StartRepeating(m_regenerationRepeat, &LivesManager::checkRegenerationTime);
    }
    if (isUnlimitedLives()) StartRepeating(m_unlimitedRepeat, &LivesManager::checkUnlimitedTime);
}

void LivesManager::EnsureLoaded() {
    if (!m_loaded) LoadStoredState();
}

void LivesManager::LoadStoredState() {
    m_loaded = true;
    m_windowLeftSeen.reset();
    if (IsFirstRun()) firstTimeInit();
    // The slots first: they set the range of the lives.
    extraLives = ReadCount(ID_EXTRA_LIVE_SLOTS, 0, LMConfig::MAX_EXTRA_LIFE_SLOTS);
    currentLives = ReadCount(ID_CURRENT_LIVES, 0, getMaxNumberOfLives());
    if (std::optional<std::string> moment = ReadMoment(ID_REGENERATION_TIMESTAMP, "no life is granted for it")) {
        regenerationTimestamp = std::move(*moment);
    } else if (currentLives < getMaxNumberOfLives()) {
        // Granting for a moment nobody can read would hand out lives; waiting anew costs little.
        setLifeRegenerationTimer();
    } else {
        StoreRegenerationTimestamp(std::string(NO_MOMENT));
    }
    if (std::optional<std::string> moment = ReadMoment(ID_UNLIMITED_TIMESTAMP, "the window is closed")) {
        unlimitedTimestamp = std::move(*moment);
    } else {
        StoreUnlimitedTimestamp(std::string(NO_MOMENT));
    }
    // Lives that fell due while the game was closed count from the first question on; the
    // repeated checks would grant them only a frame after the scene start.
    if (currentLives < getMaxNumberOfLives()) GrantDueLives();
    if (Store().HasKey(ID_LIFE_AT_STAKE.name)) {
        GetEngine().GetLog().Line("LivesManager: a level was left in play; it costs its life");
        ForfeitStake();
    }
}

bool LivesManager::IsFirstRun() {
    engine::SettingsStore& store = Store();
    const std::optional<engine::SettingsStore::Kind> kind = store.KindOf(ID_FIRST_TIME.name);
    const bool isInt = kind == engine::SettingsStore::Kind::Int;
    const int mark = Prefs::Get(store, ID_FIRST_TIME);
    // The mark counts only as an integer equal to 1. With any other mark, the run is a first one
    // only if none of the other lives keys exists.
    if (isInt && mark == 1) return false;
    if (!HasOtherLivesKeys()) return true;
    // Setting up anew would throw away the player's lives and bought slots.
    const std::string what = isInt ? "holds " + std::to_string(mark) : WrongKindText(kind, "holds no integer");
    GetEngine().GetLog().Warning("LivesManager: " + Quoted(ID_FIRST_TIME.name) + " " + what +
                                 " beside the other lives keys; not a first run, the stored lives stand");
    Prefs::Set(store, ID_FIRST_TIME, 1);
    store.Save();
    return false;
}

bool LivesManager::HasOtherLivesKeys() const {
    const engine::SettingsStore& store = Store();
    for (std::string_view key : {ID_CURRENT_LIVES.name, ID_EXTRA_LIVE_SLOTS.name, ID_REGENERATION_TIMESTAMP.name,
                                 ID_UNLIMITED_TIMESTAMP.name}) {
        // One key is enough, whatever its type or value: it shows that lives were stored before.
        if (store.HasKey(key)) return true;
    }
    return false;
}

void LivesManager::firstTimeInit() {
    GetEngine().GetLog().Line("First Time Init");
    engine::SettingsStore& store = Store();
    Prefs::Set(store, ID_CURRENT_LIVES, LMConfig::BASIC_LIFE_SLOTS);
    Prefs::Set(store, ID_REGENERATION_TIMESTAMP, NO_MOMENT);
    Prefs::Set(store, ID_UNLIMITED_TIMESTAMP, NO_MOMENT);
    Prefs::Set(store, ID_EXTRA_LIVE_SLOTS, 0);
    Prefs::Set(store, ID_FIRST_TIME, 1);
    // One save covers all five keys, the first-run mark included.
    store.Save();
}

int LivesManager::ReadCount(IntKey key, int low, int high) {
    engine::SettingsStore& store = Store();
    const std::optional<engine::SettingsStore::Kind> kind = store.KindOf(key.name);
    const bool isInt = kind == engine::SettingsStore::Kind::Int;
    const int stored = Prefs::Get(store, key);
    // Example: 9 stored lives with a range of 0 to 5 become 5, and a negative count becomes 0.
    const int value = std::clamp(stored, low, high);
    if (isInt && value == stored) return value;
    const std::string what =
        isInt ? "holds " + std::to_string(stored) + ", outside " + std::to_string(low) + " to " + std::to_string(high)
              : WrongKindText(kind, "holds no integer");
    GetEngine().GetLog().Warning("LivesManager: " + Quoted(key.name) + " " + what + "; using " + std::to_string(value));
    // Writing the value back mends the key, so the next load does not warn about it again.
    Prefs::Set(store, key, value);
    store.Save();
    return value;
}

std::optional<std::string> LivesManager::ReadMoment(StringKey key, std::string_view instead) {
    const engine::SettingsStore& store = Store();
    const std::optional<engine::SettingsStore::Kind> kind = store.KindOf(key.name);
    std::string text = Prefs::Get(store, key);
    const std::optional<double> moment = ParseMoment(text);
    // A moment too far ahead is a number all the same: its reader brings it within its period.
    if (moment) return text;
    std::string what = WrongKindText(kind, "holds no text");
    if (kind == engine::SettingsStore::Kind::String) what = "holds " + engine::QuoteForLog(text) + ", not a moment";
    GetEngine().GetLog().Warning("LivesManager: " + Quoted(key.name) + " " + what + "; " + std::string(instead));
    return std::nullopt;
}

void LivesManager::StoreLives() {
    Prefs::Set(Store(), ID_CURRENT_LIVES, currentLives);
    Commit();
}

void LivesManager::StoreRegenerationTimestamp(std::string moment) {
    // The member changes together with the key, since the time questions read the member and not
    // the store.
    regenerationTimestamp = std::move(moment);
    Prefs::Set(Store(), ID_REGENERATION_TIMESTAMP, regenerationTimestamp);
    Commit();
}

void LivesManager::StoreUnlimitedTimestamp(std::string moment) {
    unlimitedTimestamp = std::move(moment);
    Prefs::Set(Store(), ID_UNLIMITED_TIMESTAMP, unlimitedTimestamp);
    Commit();
}

void LivesManager::Commit() { Store().Save(); }

// ---- Texts ----

void LivesManager::updateUserInterface() {
    // The repeated checks call this each second, so looseOneLife leaves the texts to them;
    // getExtraLifeSlot refreshes them itself.
    SetText(TEXT_CURRENT_LIVES, getCurrentLivesMsg());
    SetText(TEXT_TIMER, getTimeLeftMsg());
}

void LivesManager::SetText(std::string_view objectName, const std::string& text) {
    // The object is looked up by name on each call, so no reference to it can go stale between
    // refreshes.
    engine::GameObject* holder = GetEngine().Find(objectName);
    if (engine::Text* label = holder ? holder->GetComponent<engine::Text>() : nullptr) label->SetText(text);
}

std::string LivesManager::getCurrentLivesMsg() {
    return isUnlimitedLives() ? std::string(UNLIMITED_SIGN) : std::to_string(currentLives);
}

std::string LivesManager::getTimeLeftMsg() {
    // The window has to be asked first: opening it fills the lives, so the next test would show
    // "Full" instead of the time left.
    if (isUnlimitedLives()) return secondsToTimeFormatter(getUnlimitedSecondsLeft());
    if (currentLives >= getMaxNumberOfLives()) return std::string(LMConfig::TEXT_FULL_LIVES);
    return secondsToTimeFormatter(getRefillSecondsLeft());
}

std::string LivesManager::secondsToTimeFormatter(double seconds) {
    const float s = ToTimerFloat(seconds);
    if (s < SECONDS_PER_HOUR) {
        // nearbyint rounds a half to the even second; a moment already passed shows 0:00.
        const int whole = static_cast<int>(std::max(0.0f, std::nearbyint(s)));
        const int secondsPart = whole % 60;
        // The seconds are padded to two digits and the minutes are not: 65.4 rounds to 65 and
        // shows as "1:05".
        return std::to_string(whole / 60) + (secondsPart < 10 ? ":0" : ":") + std::to_string(secondsPart);
    }
    // A started hour counts as whole, so 5400 seconds show as "2 hrs".
    const float hours = std::ceil(s / SECONDS_PER_HOUR);
    // The largest clamped value gives 35 digits after the division, so the buffer holds any result
    // in fixed form.
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, hours, std::chars_format::fixed).ptr;
    return std::string(digits, end) + " " + std::string(LMConfig::TEXT_HOURS_LEFT);
}

// ---- Services ----

engine::Clock& LivesManager::Clock() const {
    auto* clock = GetEngine().GetService<engine::Clock>();
    // Like a missing settings store: a wiring fault of the app or a test.
    if (!clock) throw std::logic_error("no clock plugged into the engine");
    return *clock;
}

engine::SettingsStore& LivesManager::Store() const { return Prefs::Of(*this); }

}  // namespace orbita
