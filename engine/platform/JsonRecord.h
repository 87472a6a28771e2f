#pragma once
// JSON text for plain records (SaveData and the like), through the record's own to_json and
// from_json found by nlohmann-json next to the record. Neither function throws.
//
// A record's from_json should read each member as j.value("field", 0) (or "" / false), so a
// member that older text lacks reads as 0 rather than failing the whole record:
//
//     void from_json(const nlohmann::json& j, SaveData& d) { d.level = j.value("level", 0); }

#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

template <class T>
std::string ToJsonText(const T& record) {
    // Invalid UTF-8 in a text member becomes U+FFFD instead of an exception.
    return nlohmann::json(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// False, leaving `out` as it was, for text that is not a JSON object or that from_json rejects
// (for example a member of the wrong type).
template <class T>
bool FromJsonText(std::string_view text, T& out) {
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!parsed.is_object()) return false;
    try {
        T record = parsed.get<T>();
        out = std::move(record);
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace engine
