#pragma once
// How each kind of configuration field is read from scene data (and written back for dumps).
// Enums are read by name through an `EnumNames(E{})` overload found next to the enum.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/AssetRefs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class AssetLibrary;
class ComponentRegistry;

// What a field reader needs besides the value: the objects of the file being read and the
// assets. On failure a codec sets `error` to what was wrong with the value.
struct FieldReader {
    std::string error;
    std::function<GameObject*(std::string_view id)> resolveObject;
    const AssetLibrary* assets = nullptr;
    const ComponentRegistry* registry = nullptr;
    // Builds a named template as a copy would, without waking it; false with `error` set when
    // the copy could not be made. Unset, a template only has to exist.
    std::function<bool(std::string_view name, std::string& error)> checkTemplate;
};

enum class ArgKind { None, Int, Float, Bool, String };

template <class T>
constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<T, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<T>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<T>) return ArgKind::Float;
    else {
        static_assert(std::is_same_v<T, std::string>, "an action takes no argument or an int, float, bool or string");
        return ArgKind::String;
    }
}
bool ArgFits(ArgKind kind, const nlohmann::json& arg);
std::string_view ArgKindName(ArgKind kind);

// A call configured in scene data: a button's click handler, an event.
struct ActionCall {
    Ref<GameObject> target;
    std::string component;
    std::string action;
    nlohmann::json arg;
};
// Runs the calls in order; a call whose target is gone is skipped.
void InvokeAll(const std::vector<ActionCall>& calls, const ComponentRegistry& registry, Log& log);

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class T>
struct FieldCodec;

bool ReadJsonNumber(const nlohmann::json& j, double& out, FieldReader& r);
bool ReadJsonInt(const nlohmann::json& j, int& out, FieldReader& r);
bool ReadJsonFloat(const nlohmann::json& j, float& out, FieldReader& r);
// An array of `least` to `out.size()` numbers, each within a float's range, into the front of
// `out`; `shape` says what was expected.
bool ReadFloatArray(const nlohmann::json& j, std::size_t least, std::span<float> out, std::string_view shape,
                    FieldReader& r);
bool ReadColor(const nlohmann::json& j, Color& out, FieldReader& r);
bool ReadSprite(const nlohmann::json& j, SpriteRef& out, FieldReader& r);
bool ReadClip(const nlohmann::json& j, ClipRef& out, FieldReader& r);
bool ReadTemplate(const nlohmann::json& j, TemplateRef& out, FieldReader& r);
bool ReadObject(const nlohmann::json& j, GameObject*& out, FieldReader& r);
bool ReadActionCall(const nlohmann::json& j, ActionCall& out, FieldReader& r);
std::string ComponentTypeNameOf(const ComponentRegistry* registry, const std::type_info& type);

template <>
struct FieldCodec<int> {
    static bool Read(const nlohmann::json& j, int& out, FieldReader& r) { return ReadJsonInt(j, out, r); }
    static nlohmann::json Write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static bool Read(const nlohmann::json& j, float& out, FieldReader& r) { return ReadJsonFloat(j, out, r); }
    static nlohmann::json Write(float v) { return v; }
};

template <>
struct FieldCodec<double> {
    static bool Read(const nlohmann::json& j, double& out, FieldReader& r) { return ReadJsonNumber(j, out, r); }
    static nlohmann::json Write(double v) { return v; }
};

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& j, bool& out, FieldReader& r) {
        if (!j.is_boolean()) {
            r.error = "expected true or false";
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static nlohmann::json Write(bool v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& j, std::string& out, FieldReader& r) {
        if (!j.is_string()) {
            r.error = "expected a text";
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

template <NamedEnum E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& j, E& out, FieldReader& r) {
        const auto names = EnumNames(E{});
        if (j.is_string()) {
            const auto text = j.get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == text) {
                    out = static_cast<E>(i);
                    return true;
                }
            }
            r.error = "unknown value \"" + text + "\"";
        } else {
            r.error = "expected the name of a value";
        }
        return false;
    }
    static nlohmann::json Write(E v) {
        const auto names = EnumNames(E{});
        const auto i = static_cast<std::size_t>(v);
        return i < names.size() ? nlohmann::json(std::string(names[i])) : nlohmann::json(static_cast<int>(v));
    }
};

template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& j, Color& out, FieldReader& r) { return ReadColor(j, out, r); }
    static nlohmann::json Write(Color c) { return {c.r, c.g, c.b, c.a}; }
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(const nlohmann::json& j, Vec2& out, FieldReader& r) {
        std::array<float, 2> v{};
        if (!ReadFloatArray(j, 2, v, "[x, y]", r)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static nlohmann::json Write(Vec2 v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vec3> {
    static bool Read(const nlohmann::json& j, Vec3& out, FieldReader& r) {
        std::array<float, 3> v{};
        if (!ReadFloatArray(j, 2, v, "[x, y] or [x, y, z]", r)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static nlohmann::json Write(Vec3 v) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldCodec<SpriteRef> {
    static bool Read(const nlohmann::json& j, SpriteRef& out, FieldReader& r) { return ReadSprite(j, out, r); }
    static nlohmann::json Write(SpriteRef s) { return s.id; }
};

template <>
struct FieldCodec<ClipRef> {
    static bool Read(const nlohmann::json& j, ClipRef& out, FieldReader& r) { return ReadClip(j, out, r); }
    static nlohmann::json Write(ClipRef c) { return c.id; }
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const nlohmann::json& j, TemplateRef& out, FieldReader& r) { return ReadTemplate(j, out, r); }
    static nlohmann::json Write(const TemplateRef& t) { return t.name.empty() ? nlohmann::json() : nlohmann::json(t.name); }
};

template <>
struct FieldCodec<ActionCall> {
    static bool Read(const nlohmann::json& j, ActionCall& out, FieldReader& r) { return ReadActionCall(j, out, r); }
    static nlohmann::json Write(const ActionCall& a) {
        return {{"target", a.target ? nlohmann::json(a.target->Name()) : nlohmann::json()},
                {"component", a.component},
                {"action", a.action},
                {"arg", a.arg}};
    }
};

// A reference to an object, by its id in the same file; null leaves it empty.
template <>
struct FieldCodec<Ref<GameObject>> {
    static bool Read(const nlohmann::json& j, Ref<GameObject>& out, FieldReader& r) {
        GameObject* o = nullptr;
        if (!ReadObject(j, o, r)) return false;
        out = o;
        return true;
    }
    static nlohmann::json Write(const Ref<GameObject>& o) { return o ? nlohmann::json(o->Name()) : nlohmann::json(); }
};

// A reference to a component: the first component of the field's class on the named object.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& j, Ref<T>& out, FieldReader& r) {
        GameObject* o = nullptr;
        if (!ReadObject(j, o, r)) return false;
        if (!o) {
            out = nullptr;
            return true;
        }
        T* c = o->GetComponent<T>();
        if (!c) {
            r.error = "object \"" + o->Name() + "\" has no " + ComponentTypeNameOf(r.registry, typeid(T));
            return false;
        }
        out = c;
        return true;
    }
    static nlohmann::json Write(const Ref<T>& c) {
        return c ? nlohmann::json(c->GetGameObject().Name()) : nlohmann::json();
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& j, std::vector<T>& out, FieldReader& r) {
        if (!j.is_array()) {
            r.error = "expected an array";
            return false;
        }
        std::vector<T> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<T>::Read(j[i], items[i], r)) {
                r.error = "item " + std::to_string(i) + ": " + r.error;
                return false;
            }
        }
        out = std::move(items);
        return true;
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

}  // namespace engine
