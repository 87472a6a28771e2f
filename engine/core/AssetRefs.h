#pragma once
// Handles to assets named in scene data. Sprite and clip identity is a small integer, so
// "the very sprite" comparisons are exact and cheap.

#include <string>

namespace engine {

struct SpriteRef {
    int id = -1;
    explicit operator bool() const { return id >= 0; }
    friend bool operator==(SpriteRef, SpriteRef) = default;
};

struct ClipRef {
    int id = -1;
    explicit operator bool() const { return id >= 0; }
    friend bool operator==(ClipRef, ClipRef) = default;
};

// An object template, by its file name under assets/templates without ".json".
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

}  // namespace engine
