#pragma once
// The component registry: maps type names in scene data to classes, their typed configuration
// fields (with the code defaults their constructors set) and their actions, the methods that
// buttons and scripts call with zero or one simple argument.
//
//   registry.Add<Text>("Text")
//       .Field("text", &Text::text)
//       .Field("fontSize", &Text::fontSize)
//       .Action("SetText", &Text::SetText);
//
// A field may declare the range its value must keep (`.Field("width", &Board::width, {1, 64})`),
// and a type may add a check of its configuration as a whole (`.Check(&Board::CheckData)`);
// both run when scene data is loaded, so bad data is refused before anything wakes.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace engine {

class Component;

// The values an integer field may take, both ends included.
struct IntRange {
    long long min = 0;
    long long max = 0;
    bool Contains(long long v) const { return v >= min && v <= max; }
};

// Where the objects of a template's prototype are in a copy of it: `from[i]` is made again as
// `to[i]` (the template pool's reset).
struct CopyMap {
    std::span<GameObject* const> from;
    std::span<GameObject* const> to;

    // Null for null and for an object outside the prototype.
    GameObject* Object(const GameObject* object) const {
        for (std::size_t i = 0; object && i < from.size(); ++i) {
            if (from[i] == object) return to[i];
        }
        return nullptr;
    }
    Component* ComponentOf(const Component* component) const {
        if (!component) return nullptr;
        const GameObject& owner = component->GetGameObject();
        GameObject* mine = Object(&owner);
        if (!mine) return nullptr;
        const auto& theirs = owner.Components();
        for (std::size_t i = 0; i < theirs.size() && i < mine->Components().size(); ++i) {
            if (theirs[i].get() == component) return mine->Components()[i].get();
        }
        return nullptr;
    }
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, FieldReader&)> read;
    std::function<nlohmann::json(const Component&)> write;
    // Checked on the configured value, so a default the data leaves in place is checked too.
    std::optional<IntRange> range;
    // Sets the field to another component's value, a reference to an object of the prototype
    // to the same object of the copy (the template pool's reset).
    std::function<void(Component&, const Component&, const CopyMap&)> copy;
    // Whether `copy` makes the field mean the same as on a new copy: plain data, or references
    // that `copy` maps.
    bool plain = false;
    // For a field of plain bytes (numbers, colours, ranges, asset ids): where it lies from the
    // start of the Component, so that a reset can copy a run of such fields in one go. -1 for
    // any other field, whose `copy` is the only way.
    std::ptrdiff_t offset = -1;
    std::size_t size = 0;
};

// Field types whose values hold no reference to an object; values of any trivially copyable
// type without pointers (ranges, colours) are plain.
template <class M>
struct IsPlainField
    : std::bool_constant<(std::is_trivially_copyable_v<M> && !std::is_pointer_v<M>) || std::is_same_v<M, std::string> ||
                         std::is_same_v<M, SpriteRef> || std::is_same_v<M, ClipRef> || std::is_same_v<M, TemplateRef>> {
};
template <class T>
struct IsPlainField<std::vector<T>> : IsPlainField<T> {};

// How a field is copied from a prototype to a copy; `able` false for types it cannot map.
template <class M>
struct FieldCopy {
    static constexpr bool able = IsPlainField<M>::value;
    static void Copy(M& to, const M& from, const CopyMap&) { to = from; }
};
template <>
struct FieldCopy<Ref<GameObject>> {
    static constexpr bool able = true;
    static void Copy(Ref<GameObject>& to, const Ref<GameObject>& from, const CopyMap& map) {
        to = map.Object(from.Get());
    }
};
template <class T>
struct FieldCopy<Ref<T>> {
    static constexpr bool able = std::is_base_of_v<Component, T>;
    static void Copy(Ref<T>& to, const Ref<T>& from, const CopyMap& map) {
        to = dynamic_cast<T*>(map.ComponentOf(from.Get()));
    }
};
template <class T>
struct FieldCopy<std::vector<T>> {
    static constexpr bool able = FieldCopy<T>::able;
    static void Copy(std::vector<T>& to, const std::vector<T>& from, const CopyMap& map) {
        if constexpr (IsPlainField<T>::value) {
            to = from;
        } else {
            to.resize(from.size());
            for (std::size_t i = 0; i < from.size(); ++i) FieldCopy<T>::Copy(to[i], from[i], map);
        }
    }
};

// What a configuration check found: the field at fault and what is wrong with it.
struct FieldError {
    std::string field;
    std::string what;
};

struct ActionInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const nlohmann::json&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    std::size_t size = 0;            // of the whole object
    std::vector<std::string> bases;  // registered base classes, nearest first
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;
    // Runs once every field of a loaded component is set; an error refuses the load.
    std::function<std::optional<FieldError>(Component&)> check;

    const FieldInfo* FindField(std::string_view field) const;
    const ActionInfo* FindAction(std::string_view action) const;
    bool IsA(std::string_view typeName) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    // Takes over the fields and actions of a registered base class.
    TypeBuilder& Base(const TypeInfo& base) {
        m_info.bases.push_back(base.name);
        m_info.bases.insert(m_info.bases.end(), base.bases.begin(), base.bases.end());
        m_info.fields.insert(m_info.fields.end(), base.fields.begin(), base.fields.end());
        m_info.actions.insert(m_info.actions.end(), base.actions.begin(), base.actions.end());
        if (!m_info.check) m_info.check = base.check;
        return *this;
    }

    template <class M, class Owner>
    TypeBuilder& Field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        m_info.fields.push_back(
            {std::move(name),
             [member](Component& c, const nlohmann::json& j, FieldReader& r) {
                 return FieldCodec<M>::Read(j, static_cast<T&>(c).*member, r);
             },
             [member](const Component& c) { return FieldCodec<M>::Write(static_cast<const T&>(c).*member); },
             std::nullopt,
             [member](Component& to, const Component& from, const CopyMap& map) {
                 FieldCopy<M>::Copy(static_cast<T&>(to).*member, static_cast<const T&>(from).*member, map);
             },
             FieldCopy<M>::able});
        if constexpr (std::is_trivially_copyable_v<M> && IsPlainField<M>::value) {
            if (const Component* probe = Probe()) {
                const auto& field = static_cast<const T&>(*probe).*member;
                m_info.fields.back().offset =
                    reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(probe);
                m_info.fields.back().size = sizeof(M);
            }
        }
        return *this;
    }

    template <class Owner>
    TypeBuilder& Field(std::string name, int Owner::*member, IntRange range) {
        Field(std::move(name), member);
        m_info.fields.back().range = range;
        return *this;
    }

    template <class Owner>
    TypeBuilder& Check(std::optional<FieldError> (Owner::*method)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        m_info.check = [method](Component& c) { return (static_cast<T&>(c).*method)(); };
        return *this;
    }

    template <class Owner>
    TypeBuilder& Action(std::string name, void (Owner::*method)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        AddAction(std::move(name), ArgKind::None,
                  [method](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*method)(); });
        return *this;
    }

    template <class Owner, class Arg>
    TypeBuilder& Action(std::string name, void (Owner::*method)(Arg)) {
        static_assert(std::is_base_of_v<Owner, T>);
        using Plain = std::remove_cvref_t<Arg>;
        AddAction(std::move(name), ArgKindOf<Plain>(), [method](Component& c, const nlohmann::json& arg) {
            (static_cast<T&>(c).*method)(arg.get<Plain>());
        });
        return *this;
    }

private:
    // One instance to read the fields' places from; none for a type that cannot be made.
    const Component* Probe() {
        if (!m_probe && m_info.create) m_probe = m_info.create();
        return m_probe.get();
    }
    void AddAction(std::string name, ArgKind kind, std::function<void(Component&, const nlohmann::json&)> call) {
        std::erase_if(m_info.actions, [&](const ActionInfo& a) { return a.name == name; });
        m_info.actions.push_back({std::move(name), kind, std::move(call)});
    }
    TypeInfo& m_info;
    std::unique_ptr<Component> m_probe;
};

class ComponentRegistry {
public:
    template <class T>
    TypeBuilder<T> Add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        info->size = sizeof(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
        TypeInfo& ref = *info;
        m_byType[info->type] = info.get();
        m_byName[name] = std::move(info);
        return TypeBuilder<T>(ref);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo& Get(std::string_view name) const;

    // Calls an action; false with `error` set when the action or its argument does not fit.
    bool Invoke(Component& target, std::string_view action, const nlohmann::json& arg, std::string& error) const;

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
};

}  // namespace engine
