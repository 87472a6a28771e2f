/*
 * Writes a replay as lines of JSON and reads it back under strict limits. The header comes first,
 * then one array for each input, then an object with the result and the checks. Read cuts the text
 * into lines, passes each through ParseLine and hands it to ReadHeader, ReadEvent or ReadResult by
 * its place and shape, carrying the last frame and the screen in force along. The readers return
 * false with a reason, to which Read adds the line number. Writer and readers mirror each other,
 * so a change to one side needs its match on the other.
 */
#include "replay/ReplayFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/DrawList.h"
#include "engine/platform/Clock.h"

namespace orbita::replay {

namespace {

using Json = nlohmann::ordered_json;
using Kind = ReplayEvent::Kind;

// Each kind's letter in the file, in the order of the enum.
constexpr std::array<const char*, 9> KIND_NAMES = {"d", "m", "u", "k", "w", "b", "h", "s", "z"};
// Indexed by the value of engine::Key on writing, and the index is cast back to a key on reading,
// so the order must follow that enum. A key moved in one place alone would be recorded under
// another's name.
constexpr std::array<const char*, 9> KEY_NAMES = {"Left",   "Right",  "Up",   "Down", "Space",
                                                  "Return", "Escape", "Plus", "Minus"};
// Far beyond the logical screen, and well inside a float.
constexpr double MAX_COORDINATE = 100000;
constexpr std::size_t MAX_STORE_ENTRIES = 1000;
constexpr std::size_t MAX_KEY_BYTES = 256;
// A header with its store, an event, the result: no line needs more.
constexpr std::size_t MAX_LINE_BYTES = 256 * 1024;
// The header reaches depth 3 (object, store list, entry), and so does a result line with checks,
// which leaves one level to spare.
constexpr int MAX_NESTING = 4;

// The shortest text that reads back as the same float: 135.00002, not 135.00001525878906.
Json Number(float v) {
    char text[32];
    // The shortest text of a float is well under 32 characters, so the conversion cannot run out
    // of room.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    double d = 0;
    std::from_chars(text, end, d);
    return d;
}

// The letter in the middle tells ReadStoreEntry which field to fill and which type to insist on:
// an Int of 3 becomes [key, "i", 3]. String leaves the switch for the last return, so every path
// returns a value.
Json StoreEntry(const engine::SettingsStore::Entry& e) {
    switch (e.kind) {
        case engine::SettingsStore::Kind::Int:
            return Json::array({e.key, "i", e.i});
        case engine::SettingsStore::Kind::Float:
            return Json::array({e.key, "f", Number(e.f)});
        case engine::SettingsStore::Kind::String:
            break;
    }
    return Json::array({e.key, "s", e.s});
}

// ReadHeaderScreen looks up the same three names, so they must change together.
Json ScreenMembers(const engine::Screen& s) {
    return {{"height", Number(s.height)}, {"safeTop", Number(s.safeTop)}, {"safeBottom", Number(s.safeBottom)}};
}

// The ordered JSON type keeps the members in the order given here, with the format number first.
// The two engine times are doubles and go out as they are; the floats pass through Number.
Json Header(const Replay& r) {
    Json store = Json::array();
    for (const auto& e : r.store) store.push_back(StoreEntry(e));
    return {{"orbitaReplay", Replay::FORMAT},
            {"game", r.gameVersion},
            {"level", r.level},
            {"buildIndex", r.buildIndex},
            {"levelHash", r.levelHash},
            {"seed", r.seed},
            {"clock",
             {{"utc", engine::FormatIsoUtc(r.clockTicks)},
              {"offsetMinutes", r.offsetMinutes},
              {"decimal", std::string(1, r.decimalSeparator)}}},
            {"time", Json::array({r.engineTime, r.engineRealTime, Number(r.timeScale)})},
            {"screen", ScreenMembers(r.screen)},
            {"store", std::move(store)}};
}

// The length depends on the kind: 4 for a pointer input, 3 for a key or the wheel, 5 for a resize,
// 2 for the others, and ReadEvent insists on these lengths. A press in frame 12 at (270, 480)
// becomes [12,"d",270.0,480.0].
Json EventLine(const ReplayEvent& e) {
    Json line = Json::array({e.frame, KIND_NAMES[static_cast<std::size_t>(e.kind)]});
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            line.push_back(Number(e.screen.x));
            line.push_back(Number(e.screen.y));
            break;
        case Kind::Key:
            line.push_back(KEY_NAMES[static_cast<std::size_t>(e.key)]);
            break;
        case Kind::Wheel:
            line.push_back(Number(e.wheel));
            break;
        case Kind::Resize:
            line.push_back(Number(e.resize.height));
            line.push_back(Number(e.resize.safeTop));
            line.push_back(Number(e.resize.safeBottom));
            break;
        default:
            break;
    }
    return line;
}

// An absent value is written as null rather than left out, because ReadOptionalInt refuses a
// missing member.
Json OptionalInt(const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); }

// Reads one JSON line; a line nested deeper than any replay line would be is refused before it
// is parsed, so that noise cannot make the parser build a tower of empty arrays.
std::optional<nlohmann::json> ParseLine(std::string_view line, std::string& error) {
    if (line.size() > MAX_LINE_BYTES) {
        error = "longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
        return std::nullopt;
    }
    // Brackets inside a string do not count, so the scan has to follow quotes and backslashes: in
    // "a\"[" the escaped quote does not close the string and the bracket adds no depth. Whether
    // brackets match is left to the parser.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : line) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_NESTING) {
                error = "nested deeper than a replay line is";
                return std::nullopt;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value
    // instead of a throw.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    return j;
}

// The readers below set `error` to what is wrong with the member and return false.
bool ReadInt64(const nlohmann::json& j, const char* name, std::int64_t lo, std::int64_t hi, std::int64_t& out,
               std::string& error) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) {
        error = std::string("\"") + name + "\" must be a whole number";
        return false;
    }
    // A number above the signed maximum would wrap when fetched as a signed one and might then
    // pass the range test: 18446744073709551615 would read as -1. It is marked here and refused
    // whatever the bounds are.
    const bool unsignedBig =
        it->is_number_unsigned() &&
        it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::int64_t v = unsignedBig ? hi : it->get<std::int64_t>();
    if (unsignedBig || v < lo || v > hi) {
        error = std::string("\"") + name + "\" must lie from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
    out = v;
    return true;
}

// The whole range of 64 bits without sign: the game deals seeds from all of it.
bool ReadUint64(const nlohmann::json& j, const char* name, std::uint64_t& out, std::string& error) {
    const auto it = j.find(name);
    // nlohmann keeps a non-negative number as unsigned; a negative one is signed.
    if (it == j.end() || !it->is_number_unsigned()) {
        error = std::string("\"") + name + "\" must be a whole number from 0 to " +
                std::to_string(std::numeric_limits<std::uint64_t>::max());
        return false;
    }
    out = it->get<std::uint64_t>();
    return true;
}

bool ReadInt(const nlohmann::json& j, const char* name, int lo, int hi, int& out, std::string& error) {
    std::int64_t v = 0;
    if (!ReadInt64(j, name, lo, hi, v, error)) return false;
    // The cast loses nothing, since v has been held between two ints.
    out = static_cast<int>(v);
    return true;
}

// A missing member, a wrong type and an overlong text share one message, and `out` keeps its value
// on failure. An empty text passes, so a caller that needs a character must test for it.
bool ReadText(const nlohmann::json& j, const char* name, std::size_t maxBytes, std::string& out, std::string& error) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > maxBytes) {
        error = std::string("\"") + name + "\" must be a text of at most " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadOptionalInt(const nlohmann::json& j, const char* name, std::optional<int>& out, std::string& error) {
    const auto it = j.find(name);
    // Only an explicit null means no value. A missing member goes on to ReadInt, which refuses it,
    // and the message is then replaced by one that mentions null.
    if (it != j.end() && it->is_null()) {
        out.reset();
        return true;
    }
    int v = 0;
    if (!ReadInt(j, name, -1000000, 1000000, v, error)) {
        error = std::string("\"") + name + "\" must be null or a whole number within a million";
        return false;
    }
    out = v;
    return true;
}

bool ReadFloat(const nlohmann::json& v, double limit, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Tested on the double, before the cast: 1e300 is finite as a double but outside a float's
    // range, where the conversion is undefined. Callers must therefore pass a limit no larger than
    // the largest float.
    if (!std::isfinite(d) || std::fabs(d) > limit) return false;
    out = static_cast<float>(d);
    return true;
}

// Takes the triple StoreEntry writes. `out` may be partly filled when this returns false, so the
// caller must discard it then, as ReadHeader does.
bool ReadStoreEntry(const nlohmann::json& e, engine::SettingsStore::Entry& out) {
    if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string()) return false;
    out.key = e[0].get<std::string>();
    if (out.key.empty() || out.key.size() > MAX_KEY_BYTES) return false;
    const std::string kind = e[1].get<std::string>();
    if (kind == "i" && e[2].is_number_integer()) {
        const auto v = e[2].get<std::int64_t>();
        // An Int must fit 32 bits. This test sees the number without sign, because v may have
        // wrapped: 18446744073709551615 gives v = -1, which the range test below would let
        // through.
        if (e[2].is_number_unsigned() && e[2].get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
            return false;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
        out.kind = engine::SettingsStore::Kind::Int;
        out.i = static_cast<int>(v);
        return true;
    }
    // A whole number is accepted here too, as ReadFloat asks only for a number.
    if (kind == "f") {
        out.kind = engine::SettingsStore::Kind::Float;
        return ReadFloat(e[2], std::numeric_limits<float>::max(), out.f);
    }
    if (kind == "s" && e[2].is_string() && e[2].get_ref<const std::string&>().size() <= MAX_LINE_BYTES) {
        out.kind = engine::SettingsStore::Kind::String;
        out.s = e[2].get<std::string>();
        return true;
    }
    return false;
}

bool ReadClock(const nlohmann::json& header, Replay& r, std::string& error) {
    const auto clock = header.find("clock");
    if (clock == header.end() || !clock->is_object()) {
        error = "\"clock\" must be an object";
        return false;
    }
    std::string utc;
    std::string decimal;
    if (!ReadText(*clock, "utc", 40, utc, error)) return false;
    const auto ticks = engine::ParseIsoUtc(utc);
    if (!ticks) {
        error = "\"utc\" must be a date like 2027-01-01T10:00:00Z";
        return false;
    }
    r.clockTicks = *ticks;
    // Up to 18 hours either way.
    if (!ReadInt(*clock, "offsetMinutes", -1080, 1080, r.offsetMinutes, error)) return false;
    // ReadText lets an empty text through; comparing with the two separators rules it out, so
    // decimal[0] below does exist.
    if (!ReadText(*clock, "decimal", 1, decimal, error) || (decimal != "." && decimal != ",")) {
        error = "\"decimal\" must be \".\" or \",\"";
        return false;
    }
    r.decimalSeparator = decimal[0];
    return true;
}

// A screen the game can lay out on: 960 to 1260 tall, insets leaving the design height.
bool ReadScreen(double height, double top, double bottom, engine::Screen& out) {
    // The doubles are held to their range before they are cast to float; ValidInsets then judges
    // the three floats together. A failure there comes after `out` has been overwritten.
    if (!engine::Screen::ValidHeight(height) || !(top >= 0 && top <= height) || !(bottom >= 0 && bottom <= height))
        return false;
    out = {static_cast<float>(height), static_cast<float>(top), static_cast<float>(bottom)};
    return out.ValidInsets();
}

// Only the wording, shared by the messages for the header and for a resize. The tests themselves
// are in ReadScreen, so a changed rule must be changed here as well.
constexpr const char* SCREEN_RULE = "960 to 1260 tall, with safe insets from 0 that leave 960 between them";

// Missing in the files of older builds, which were all played on the 540 × 960 screen.
bool ReadHeaderScreen(const nlohmann::json& h, Replay& r, std::string& error) {
    const auto it = h.find("screen");
    if (it == h.end()) {
        r.screen = {};
        return true;
    }
    // A missing member, one that is no number, or a "screen" that is no object all become -1.
    // ReadScreen refuses that in each place: an inset may not lie below 0, and with a height of -1
    // no inset from 0 up fits within it.
    const auto number = [&](const char* name) {
        const auto v = it->is_object() ? it->find(name) : it->end();
        return v != it->end() && v->is_number() ? v->get<double>() : -1.0;
    };
    if (ReadScreen(number("height"), number("safeTop"), number("safeBottom"), r.screen)) return true;
    error = std::string("\"screen\" must be {\"height\", \"safeTop\", \"safeBottom\"}: ") + SCREEN_RULE;
    return false;
}

bool ReadHeader(const nlohmann::json& h, Replay& r, std::string& error) {
    if (!h.is_object() || !h.contains("orbitaReplay")) {
        error = "not an Orbita replay (no \"orbitaReplay\")";
        return false;
    }
    int format = 0;
    if (!ReadInt(h, "orbitaReplay", 0, 1000000, format, error)) return false;
    // Settled before the other members are read, so that a file of another format is reported as
    // such and not as having a faulty member.
    if (format != Replay::FORMAT) {
        error = "replay format " + std::to_string(format) + ", this game reads " + std::to_string(Replay::FORMAT);
        return false;
    }
    if (!ReadText(h, "game", 64, r.gameVersion, error) || !ReadText(h, "level", 64, r.level, error) ||
        !ReadInt(h, "buildIndex", 0, 100000, r.buildIndex, error) ||
        !ReadText(h, "levelHash", 64, r.levelHash, error) || !ReadUint64(h, "seed", r.seed, error) ||
        !ReadClock(h, r, error)) {
        return false;
    }
    const auto time = h.find("time");
    const auto isTime = [](const nlohmann::json& v) {
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0 && v.get<double>() < 1e9;
    };
    // The order of the tests matters: type and size come before any element is indexed, because
    // indexing a constant JSON array past its end is undefined.
    if (time == h.end() || !time->is_array() || time->size() != 3 || !isTime((*time)[0]) || !isTime((*time)[1]) ||
        !ReadFloat((*time)[2], 100, r.timeScale) || r.timeScale < 0) {
        error = "\"time\" must be [seconds, real seconds, time scale], each from 0";
        return false;
    }
    r.engineTime = (*time)[0].get<double>();
    r.engineRealTime = (*time)[1].get<double>();
    if (!ReadHeaderScreen(h, r, error)) return false;
    const auto store = h.find("store");
    if (store == h.end() || !store->is_array() || store->size() > MAX_STORE_ENTRIES) {
        error = "\"store\" must be a list of at most " + std::to_string(MAX_STORE_ENTRIES) + " entries";
        return false;
    }
    for (std::size_t i = 0; i < store->size(); ++i) {
        engine::SettingsStore::Entry e;
        if (!ReadStoreEntry((*store)[i], e)) {
            // Entries are counted from 1 in the message, though the loop counts from 0.
            error = "store entry " + std::to_string(i + 1) + " must be [key, \"i\"|\"f\"|\"s\", value]";
            return false;
        }
        r.store.push_back(std::move(e));
    }
    return true;
}

// The inverse of the lookup in EventLine: an index in KIND_NAMES is the enum's value, so the cast
// holds only while the table and the enum keep the same order.
std::optional<Kind> KindNamed(const std::string& name) {
    for (std::size_t i = 0; i < KIND_NAMES.size(); ++i) {
        if (name == KIND_NAMES[i]) return static_cast<Kind>(i);
    }
    return std::nullopt;
}

// The screen in force is the header's, then each resize's.
bool ReadEvent(const nlohmann::json& j, std::int64_t lastFrame, const engine::Screen& screen, ReplayEvent& e,
               std::string& error) {
    if (!j.is_array() || j.size() < 2 || !j[0].is_number_integer() || !j[1].is_string()) {
        error = "an input must be [frame, kind, ...]";
        return false;
    }
    // A frame above the limit is replaced by MAX_FRAMES + 1, which the next test refuses; fetched
    // as a signed number, a huge one could wrap. The message then shows 216001 rather than the
    // file's own number.
    const bool tooBig =
        j[0].is_number_unsigned() && j[0].get<std::uint64_t>() > static_cast<std::uint64_t>(Replay::MAX_FRAMES);
    e.frame = tooBig ? Replay::MAX_FRAMES + 1 : j[0].get<std::int64_t>();
    // Equal frames pass, since one frame can bring several inputs; only a step back is refused.
    // The caller starts lastFrame at 0, which rules out negative frames too.
    if (e.frame < lastFrame || e.frame > Replay::MAX_FRAMES) {
        error = "frame " + std::to_string(e.frame) + " must lie from the last input's frame (" +
                std::to_string(lastFrame) + ") to " + std::to_string(Replay::MAX_FRAMES) + ", an hour of play";
        return false;
    }
    const auto kind = KindNamed(j[1].get<std::string>());
    if (!kind) {
        error = "unknown input kind \"" + j[1].get<std::string>() + "\"";
        return false;
    }
    e.kind = *kind;
    switch (e.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            if (j.size() != 4 || !ReadFloat(j[2], MAX_COORDINATE, e.screen.x) ||
                !ReadFloat(j[3], MAX_COORDINATE, e.screen.y)) {
                error = "a pointer input must be [frame, kind, x, y] with x and y within 100000";
                return false;
            }
            // No finger or mouse reaches past the screen's edge: the platforms bring such a
            // point onto the edge, so one beyond it was made by hand.
            if (!screen.Contains(e.screen)) {
                error = "a pointer input at (" + std::to_string(e.screen.x) + ", " + std::to_string(e.screen.y) +
                        ") lies off the screen, which is 0 to 540 by 0 to " +
                        std::to_string(static_cast<int>(screen.height));
                return false;
            }
            return true;
        case Kind::Key:
            // The shape is tested in the loop's condition, so a line of the wrong length or type
            // skips the loop and ends in the same error as an unknown key name.
            for (std::size_t i = 0; j.size() == 3 && j[2].is_string() && i < KEY_NAMES.size(); ++i) {
                if (j[2].get_ref<const std::string&>() == KEY_NAMES[i]) {
                    e.key = static_cast<engine::Key>(i);
                    return true;
                }
            }
            error = "a key input must be [frame, \"k\", name] with a known key";
            return false;
        case Kind::Wheel:
            if (j.size() == 3 && ReadFloat(j[2], 1000, e.wheel)) return true;
            error = "a wheel input must be [frame, \"w\", notches] within 1000 notches";
            return false;
        case Kind::Resize:
            if (j.size() == 5 && j[2].is_number() && j[3].is_number() && j[4].is_number() &&
                ReadScreen(j[2].get<double>(), j[3].get<double>(), j[4].get<double>(), e.resize))
                return true;
            error = std::string("a resize must be [frame, \"z\", height, safe top, safe bottom]: ") + SCREEN_RULE;
            return false;
        default:
            if (j.size() == 2) return true;
            error = "this input takes no values";
            return false;
    }
}

bool ReadResult(const nlohmann::json& j, std::int64_t lastFrame, ReplayResult& r, std::string& error) {
    const auto it = j.find("result");
    if (it == j.end() || !it->is_object()) {
        error = "the result line must be {\"result\":{...}}";
        return false;
    }
    const nlohmann::json& res = *it;
    if (!res.contains("won") || !res["won"].is_boolean()) {
        error = "\"won\" must be true or false";
        return false;
    }
    r.won = res["won"].get<bool>();
    // The end frame may not lie before the last input's frame, but may equal it: the recorder
    // notes the end after the step that took that input.
    if (!ReadInt64(res, "score", 0, std::numeric_limits<std::int32_t>::max(), r.score, error) ||
        !ReadInt(res, "stars", 0, 3, r.stars, error) || !ReadOptionalInt(res, "movesLeft", r.movesLeft, error) ||
        !ReadOptionalInt(res, "timeLeft", r.timeLeft, error) ||
        !ReadInt64(res, "endFrame", lastFrame, Replay::MAX_FRAMES, r.endFrame, error)) {
        return false;
    }
    // Equal means both or neither: two nulls are refused, and so are 12 moves together with 30
    // seconds. EndedLevel sets one of them, by the level's counter.
    if (r.movesLeft.has_value() == r.timeLeft.has_value()) {
        error = "exactly one of \"movesLeft\" and \"timeLeft\" must be a number";
        return false;
    }
    return true;
}

// The result line's optional "checks": [[frame, hash], ...], frames rising up to the end frame.
bool ReadChecks(const nlohmann::json& j, std::int64_t endFrame, std::vector<ReplayCheck>& out, std::string& error) {
    const auto it = j.find("checks");
    if (it == j.end()) return true;
    if (!it->is_array() || it->size() > Replay::MAX_CHECKS) {
        error = "\"checks\" must be a list of at most " + std::to_string(Replay::MAX_CHECKS) + " checks";
        return false;
    }
    // Starting at -1 lets the first check stand at frame 0, while the strict comparison below
    // keeps a frame from coming twice: 0, 5, 5 fails at the third check.
    std::int64_t last = -1;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& c = (*it)[i];
        // The frame is held to endFrame as an unsigned number before it is cast to a signed one,
        // so the cast cannot wrap.
        const bool sound = c.is_array() && c.size() == 2 && c[0].is_number_unsigned() && c[1].is_number_unsigned() &&
                           c[0].get<std::uint64_t>() <= static_cast<std::uint64_t>(endFrame) &&
                           static_cast<std::int64_t>(c[0].get<std::uint64_t>()) > last &&
                           c[1].get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
        if (!sound) {
            error = "check " + std::to_string(i + 1) +
                    " must be [frame, hash]: a frame past the last check's and up to the end frame, a hash of 32 bits";
            return false;
        }
        last = static_cast<std::int64_t>(c[0].get<std::uint64_t>());
        out.push_back({last, static_cast<std::uint32_t>(c[1].get<std::uint64_t>())});
    }
    return true;
}

}  // namespace

// Without an indent, dump keeps a value on one line and escapes newlines inside texts, so a line
// break in the file does end a line. The last line gets one too, since Read takes a line without
// it as cut off.
std::string ReplayFile::Write(const Replay& replay) {
    std::string out = Header(replay).dump() + '\n';
    for (const ReplayEvent& e : replay.events) out += EventLine(e).dump() + '\n';
    const ReplayResult& r = replay.result;
    Json result{{"result",
                 {{"won", r.won},
                  {"score", r.score},
                  {"stars", r.stars},
                  {"movesLeft", OptionalInt(r.movesLeft)},
                  {"timeLeft", OptionalInt(r.timeLeft)},
                  {"endFrame", r.endFrame}}}};
    // A member of the result line's own, which readers of older builds pass over.
    if (!replay.checks.empty()) {
        Json checks = Json::array();
        for (const ReplayCheck& c : replay.checks) checks.push_back(Json::array({c.frame, c.hash}));
        result["checks"] = std::move(checks);
    }
    return out + result.dump() + '\n';
}

// All or nothing: the first bad line ends the reading, and what was gathered until then is dropped
// with the local replay.
std::optional<Replay> ReplayFile::Read(std::string_view text, std::string& error) {
    if (text.size() > MAX_BYTES) {
        error = "the replay is larger than " + std::to_string(MAX_BYTES) + " bytes";
        return std::nullopt;
    }
    Replay replay;
    engine::Screen screen;
    std::int64_t lastFrame = 0;
    bool ended = false;
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t newline = text.find('\n', pos);
        if (newline == std::string_view::npos) {
            error = "line " + std::to_string(number + 1) + ": cut off (no end of line): the file is truncated";
            return std::nullopt;
        }
        const std::string_view line = text.substr(pos, newline - pos);
        pos = newline + 1;
        ++number;
        const auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        // This refuses a blank line at the end as well: the result's own newline closes its line,
        // and a second one would make a further, empty line.
        if (ended) return fail("nothing may follow the result");
        std::string why;
        const auto j = ParseLine(line, why);
        if (!j) return fail(why);
        if (number == 1) {
            if (!ReadHeader(*j, replay, why)) return fail(why);
            screen = replay.screen;
        } else if (j->is_object()) {
            // The shape alone tells the result from an input: any object after the header is taken
            // as the result, and everything else goes to ReadEvent, which refuses what is not an
            // array. ReadChecks runs second because it needs the end frame just read.
            if (!ReadResult(*j, lastFrame, replay.result, why) ||
                !ReadChecks(*j, replay.result.endFrame, replay.checks, why))
                return fail(why);
            ended = true;
        } else {
            ReplayEvent e;
            if (!ReadEvent(*j, lastFrame, screen, e, why)) return fail(why);
            // Holds from the next line on. After a resize from 1200 to 960 tall, a press at y =
            // 1100 is refused, though it would have passed just before.
            if (e.kind == Kind::Resize) screen = e.resize;
            lastFrame = e.frame;
            replay.events.push_back(e);
        }
    }
    // Only an empty text gets here without a line, since one with no newline has failed in the
    // loop.
    if (number == 0) {
        error = "the replay is empty";
        return std::nullopt;
    }
    // A file cut right after a newline consists of whole lines, so the newline test cannot notice
    // the loss; the absent result does.
    if (!ended) {
        error = "no result line: the file is truncated";
        return std::nullopt;
    }
    return replay;
}

}  // namespace orbita::replay
