/*
 * Answers lookups by name or by C++ type in the tables that ComponentRegistry::Add fills, and
 * calls actions on live components. Both maps lead to the same TypeInfo, which the name map owns.
 * Invoke goes from a component's runtime type to its action, checks the argument and then makes
 * the call.
 */
#include "engine/data/ComponentRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Component.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // Later entries (the class's own) override those taken from a base.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name == field) return &*it;
    }
    return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view action) const {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (it->name == action) return &*it;
    }
    return nullptr;
}

// One flat search covers indirect bases too, because TypeBuilder::Base appends the base's own list
// after its name.
bool TypeInfo::IsA(std::string_view typeName) const {
    return name == typeName || std::find(bases.begin(), bases.end(), typeName) != bases.end();
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const TypeInfo& ComponentRegistry::Get(std::string_view name) const {
    const TypeInfo* t = Find(name);
    if (!t) throw std::logic_error("component type " + std::string(name) + " is registered after its users");
    return *t;
}

bool ComponentRegistry::Invoke(Component& target, std::string_view action, const nlohmann::json& arg,
                               std::string& error) const {
    // typeid gives the object's most derived class, so a class must itself be registered for its
    // actions to be found.
    const TypeInfo* type = Find(std::type_index(typeid(target)));
    const ActionInfo* a = type ? type->FindAction(action) : nullptr;
    if (!a) {
        error = "no action \"" + std::string(action) + "\" on " + (type ? type->name : std::string("this component"));
        return false;
    }
    // The stored call converts the JSON without checking it, so a misfit has to stop here.
    if (!ArgFits(a->arg, arg)) {
        error = "action \"" + std::string(action) + "\" takes " + std::string(ArgKindName(a->arg));
        return false;
    }
    a->call(target, arg);
    return true;
}

}  // namespace engine
