#include "game/progress/SaveData.h"

namespace orbita {

void to_json(nlohmann::json& j, const SaveData& d) {
    // The json type writes members sorted by name, which is also the fields' order.
    j = {{"indexLevel", d.indexLevel}, {"scoreLevel", d.scoreLevel}, {"starLevel", d.starLevel}};
}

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
    for (const char* member : {"indexLevel", "scoreLevel", "starLevel"}) {
        if (j.contains(member) && !j[member].is_number_integer()) {
            r.error = std::string(member) + ": expected an integer";
            return false;
        }
    }
    out = j.get<orbita::SaveData>();
    return true;
}
