#pragma once
// One entry of a level layout: a tile or piece template and the cell it goes to.

#include <nlohmann/json.hpp>

#include "engine/core/AssetRefs.h"
#include "engine/data/FieldCodec.h"

namespace orbita {

struct StartingObject {
    // Named "template" in scene data; that word is taken in C++.
    engine::TemplateRef objectTemplate;
    int x = 0;
    int y = 0;
    // Depth of a tile; pieces ignore it.
    int z = 0;
    friend bool operator==(const StartingObject&, const StartingObject&) = default;
};

}  // namespace orbita

// {"template": "TileObstacle", "x": 2, "y": 4, "z": 0}; a missing member keeps its default, and
// an entry without a template is skipped by the board.
template <>
struct engine::FieldCodec<orbita::StartingObject> {
    static bool Read(const nlohmann::json& j, orbita::StartingObject& out, FieldReader& r);
    static nlohmann::json Write(const orbita::StartingObject& s);
};
