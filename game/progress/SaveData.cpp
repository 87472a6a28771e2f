/*
 * Converts a level's record to and from JSON along two paths: the json library's hooks, and the
 * engine's field codec, which checks each member and reports an error text instead of throwing.
 */
#include "game/progress/SaveData.h"

namespace orbita {

void to_json(nlohmann::json& j, const SaveData& d) {
    // The json type writes members sorted by name, which is also the fields' order.
    j = {{"indexLevel", d.indexLevel}, {"scoreLevel", d.scoreLevel}, {"starLevel", d.starLevel}};
}

// The 0 stands in only for an absent member; value throws when j is not an object or a member
// holds text or null.
void from_json(const nlohmann::json& j, SaveData& d) {
    d.indexLevel = j.value("indexLevel", 0);
    d.scoreLevel = j.value("scoreLevel", 0);
    d.starLevel = j.value("starLevel", 0);
}

}  // namespace orbita

bool engine::FieldCodec<orbita::SaveData>::Read(const nlohmann::json& j, orbita::SaveData& out, FieldReader& r) {
    if (!j.is_object()) {
        r.error = "expected {\"indexLevel\": n, \"scoreLevel\": n, \"starLevel\": n}";
        return false;
    }
    // Filled aside and copied only at the end, so a bad member leaves out untouched.
    orbita::SaveData d;
    for (auto [member, field] : {std::pair{"indexLevel", &d.indexLevel}, std::pair{"scoreLevel", &d.scoreLevel},
                                 std::pair{"starLevel", &d.starLevel}}) {
        if (j.contains(member) && !FieldCodec<int>::Read(j[member], *field, r)) {
            r.error = std::string(member) + ": " + r.error;
            return false;
        }
    }
    out = d;
    return true;
}
