/*
 * Converts one layout entry between JSON and StartingObject. Read fills a local entry and moves it
 * out only after every member was accepted, so a failure leaves the caller's object unchanged and
 * a message in the reader's error. Write emits all four members, defaults included.
 */
#include "game/board/StartingObject.h"

bool engine::FieldCodec<orbita::StartingObject>::Read(const nlohmann::json& j, orbita::StartingObject& out,
                                                      FieldReader& r) {
    if (!j.is_object()) {
        r.error = "expected {\"template\": name, \"x\": n, \"y\": n, \"z\": n}";
        return false;
    }
    orbita::StartingObject entry;
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        if (key == "template") {
            ok = FieldCodec<TemplateRef>::Read(value, entry.objectTemplate, r);
        } else if (key == "x" || key == "y" || key == "z") {
            int& member = key == "x" ? entry.x : key == "y" ? entry.y : entry.z;
            ok = FieldCodec<int>::Read(value, member, r);
        } else {
            r.error = "unknown member \"" + key + "\"";
            return false;
        }
        if (!ok) {
            // Puts the member's name before the nested codec's message, so a bad x is reported as
            // "x: " and the cause.
            r.error = key + ": " + r.error;
            return false;
        }
    }
    out = std::move(entry);
    return true;
}

nlohmann::json engine::FieldCodec<orbita::StartingObject>::Write(const orbita::StartingObject& s) {
    return {{"template", FieldCodec<TemplateRef>::Write(s.objectTemplate)}, {"x", s.x}, {"y", s.y}, {"z", s.z}};
}
