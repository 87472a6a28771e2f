#pragma once
// A level's index, score and stars as one plain record; stored as JSON text.

#include <nlohmann/json.hpp>

#include "engine/data/FieldCodec.h"

namespace orbita {

struct SaveData {
    int indexLevel = 0;
    int scoreLevel = 0;
    int starLevel = 0;
    friend bool operator==(const SaveData&, const SaveData&) = default;
};

// Members in field order; an absent member reads 0.
void to_json(nlohmann::json& j, const SaveData& d);
void from_json(const nlohmann::json& j, SaveData& d);

}  // namespace orbita

template <>
struct engine::FieldCodec<orbita::SaveData> {
    static bool Read(const nlohmann::json& j, orbita::SaveData& out, FieldReader& r);
    static nlohmann::json Write(const orbita::SaveData& d) { return d; }
};
