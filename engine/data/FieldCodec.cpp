/*
 * Turns JSON values from scene data into typed field values, and makes the configured action calls
 * at run time. Each reader returns false and puts the reason in FieldReader::error, and readers of
 * compound values prefix the inner reason with its place. Names of assets, objects and components
 * are resolved through the FieldReader, so an unknown one is refused while loading. ReadActionCall
 * tests a call with the same ArgFits that ComponentRegistry::Invoke applies later, when InvokeAll
 * makes the call.
 */
#include "engine/data/FieldCodec.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "engine/data/AssetLibrary.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// A reason in brackets after a message, when there is one.
std::string Because(const std::string& reason) { return reason.empty() ? reason : " (" + reason + ")"; }
}  // namespace

// An argument must reach the method as written, never wrapped or cut to the parameter's type.
bool ArgFits(ArgKind kind, const nlohmann::json& arg) {
    switch (kind) {
        // An argument given to an action that takes none is refused, not ignored; a missing one
        // arrives as null.
        case ArgKind::None: return arg.is_null();
        case ArgKind::Int:
            // Unsigned values are compared on their own, since one above the int64 range would
            // turn negative if read as signed.
            if (arg.is_number_unsigned()) return arg.get<std::uint64_t>() <= std::numeric_limits<int>::max();
            return arg.is_number_integer() && arg.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   arg.get<std::int64_t>() <= std::numeric_limits<int>::max();
        case ArgKind::Float:
            // The comparison is also false for NaN, so that is refused along with infinity.
            return arg.is_number() && std::abs(arg.get<double>()) <= std::numeric_limits<float>::max();
        case ArgKind::Bool: return arg.is_boolean();
        case ArgKind::String: return arg.is_string();
    }
    return false;
}

std::string_view ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer that fits in 32 bits";
        case ArgKind::Float: return "a number within a float's range";
        case ArgKind::Bool: return "true or false";
        case ArgKind::String: return "a text";
    }
    return "?";
}

// The result is wording for error messages: without a registry, or for an unregistered type, a
// general phrase stands in.
std::string ComponentTypeNameOf(const ComponentRegistry* registry, const std::type_info& type) {
    const TypeInfo* t = registry ? registry->Find(std::type_index(type)) : nullptr;
    return t ? t->name : std::string("component of the field's type");
}

bool ReadJsonNumber(const nlohmann::json& j, double& out, FieldReader& r) {
    if (!j.is_number()) {
        r.error = "expected a number";
        return false;
    }
    out = j.get<double>();
    return true;
}

bool ReadJsonInt(const nlohmann::json& j, int& out, FieldReader& r) {
    // The test is on how the JSON stores the number, so 2.0 is refused although its value is
    // whole.
    if (!j.is_number_integer()) {
        r.error = "expected an integer";
        return false;
    }
    using Limits = std::numeric_limits<int>;
    // A value past the int range would wrap; the JSON holds it whole, as signed or unsigned.
    const bool fits = j.is_number_unsigned()
                          ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max())
                          : j.get<std::int64_t>() >= Limits::min() && j.get<std::int64_t>() <= Limits::max();
    // For example, 3000000000 is stored unsigned, exceeds 2147483647 and is refused with the
    // number quoted in the message.
    if (!fits) {
        r.error = j.dump() + " is outside the integer range " + std::to_string(Limits::min()) + " to " +
                  std::to_string(Limits::max());
        return false;
    }
    out = j.get<int>();
    return true;
}

bool ReadJsonFloat(const nlohmann::json& j, float& out, FieldReader& r) {
    double d = 0;
    if (!ReadJsonNumber(j, d, r)) return false;
    // Compared while still a double, because converting a value outside the float range is
    // undefined; 1e39 stops here.
    if (std::abs(d) > std::numeric_limits<float>::max()) {
        r.error = j.dump() + " is too large for a float";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadFloatArray(const nlohmann::json& j, std::size_t least, std::span<float> out, std::string_view shape,
                    FieldReader& r) {
    // The size of the span is the upper limit. A shorter array leaves the remaining elements as
    // the caller set them, which is how callers supply defaults such as an alpha of 1.
    if (!j.is_array() || j.size() < least || j.size() > out.size()) {
        r.error = "expected " + std::string(shape);
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Items before a bad one have already been written, so callers pass a local array and
        // assign their field after success.
        if (!ReadJsonFloat(j[i], out[i], r)) {
            r.error = "expected " + std::string(shape) + ": item " + std::to_string(i) + ": " + r.error;
            return false;
        }
    }
    return true;
}

bool ReadColor(const nlohmann::json& j, Color& out, FieldReader& r) {
    constexpr std::string_view SHAPE = "a colour: [r, g, b, a] from 0 to 1 or \"#RRGGBB\"";
    if (j.is_array()) {
        // Three numbers are enough for a colour; the preset 1 then makes it opaque.
        std::array<float, 4> v{0, 0, 0, 1};
        if (!ReadFloatArray(j, 3, v, SHAPE, r)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        // Seven characters are the # and six hex digits; nine add two digits for alpha.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned value = 0;
            auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
            // Parsing stops at the first character that is not a hex digit, so the end must be
            // reached as well: "#12G456" yields a value but is refused.
            if (ec == std::errc() && end == s.data() + s.size()) {
                // Six digits are moved up to make room for a full alpha, so both forms unpack
                // alike: "#FF8000" becomes 0xFF8000FF, giving 1, about 0.502, 0 and 1.
                if (s.size() == 7) value = (value << 8) | 0xFFu;
                auto channel = [&](int shift) { return static_cast<float>((value >> shift) & 0xFFu) / 255.0f; };
                out = {channel(24), channel(16), channel(8), channel(0)};
                return true;
            }
        }
    }
    r.error = "expected " + std::string(SHAPE);
    return false;
}

bool ReadSprite(const nlohmann::json& j, SpriteRef& out, FieldReader& r) {
    // Null is a valid value meaning no sprite, unlike an unknown name, which is an error.
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        r.error = "expected a sprite name";
        return false;
    }
    const auto& name = j.get_ref<const std::string&>();
    out = r.assets ? r.assets->FindSprite(name) : SpriteRef{};
    // If the tables left the entry out, the reason is added, so the message points at the faulty
    // entry and not just at its user.
    if (!out) r.error = "unknown sprite \"" + name + "\"" + Because(r.assets ? r.assets->SpriteRefusal(name) : "");
    return static_cast<bool>(out);
}

bool ReadClip(const nlohmann::json& j, ClipRef& out, FieldReader& r) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        r.error = "expected a clip name";
        return false;
    }
    const auto& name = j.get_ref<const std::string&>();
    out = r.assets ? r.assets->FindClip(name) : ClipRef{};
    if (!out) r.error = "unknown clip \"" + name + "\"" + Because(r.assets ? r.assets->ClipRefusal(name) : "");
    return static_cast<bool>(out);
}

bool ReadTemplate(const nlohmann::json& j, TemplateRef& out, FieldReader& r) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        r.error = "expected a template name";
        return false;
    }
    const std::string name = j.get<std::string>();
    std::string error;
    // Looking the template up also fetches its parsed data, so a template that cannot be read
    // fails here with its reason in brackets.
    if (!r.assets || !r.assets->Template(name, error)) {
        r.error = "unknown template \"" + name + "\"" + Because(error);
        return false;
    }
    // A template is copied during play; whatever would make the copy fail fails the load.
    if (r.checkTemplate && !r.checkTemplate(name, error)) {
        r.error = "template \"" + name + "\" cannot be copied: " + error;
        return false;
    }
    out = {name};
    return true;
}

bool ReadObject(const nlohmann::json& j, GameObject*& out, FieldReader& r) {
    // Null succeeds with an empty result, so callers must tell it from a failure by the return
    // value and not by the pointer.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        r.error = "expected the id of an object";
        return false;
    }
    out = r.resolveObject ? r.resolveObject(j.get<std::string>()) : nullptr;
    // A more precise error set by the resolver is kept; the general message fills in when there is
    // none.
    if (!out && r.error.empty()) r.error = "unknown reference \"" + j.get<std::string>() + "\"";
    return out != nullptr;
}

bool ReadActionCall(const nlohmann::json& j, ActionCall& out, FieldReader& r) {
    if (!j.is_object() || !j.contains("target") || !j.contains("action")) {
        r.error = "expected {\"target\": id, \"component\": type, \"action\": name, \"arg\": value}";
        return false;
    }
    GameObject* target = nullptr;
    // ReadObject accepts null as an empty reference, but a call needs an object to act on, so null
    // is refused here too.
    if (!ReadObject(j["target"], target, r) || !target) return false;
    out.target = target;
    if (!FieldCodec<std::string>::Read(j["action"], out.action, r)) {
        r.error = "\"action\": " + r.error;
        return false;
    }
    // Cleared first so that a reused entry cannot keep the component name of an earlier read.
    out.component.clear();
    if (j.contains("component") && !FieldCodec<std::string>::Read(j["component"], out.component, r)) {
        r.error = "\"component\": " + r.error;
        return false;
    }
    // A missing argument becomes null, which ArgFits accepts for actions without a parameter and
    // refuses for the others.
    out.arg = j.contains("arg") ? j["arg"] : nlohmann::json();
    // Check now that the call can be made, so that a bad handler fails the load, not the click.
    const TypeInfo* type = r.registry ? r.registry->Find(out.component) : nullptr;
    if (!type) {
        r.error = "unknown component type \"" + out.component + "\"";
        return false;
    }
    if (!target->GetComponentByType(out.component)) {
        r.error = "object \"" + target->Name() + "\" has no " + out.component;
        return false;
    }
    // The action is sought on the type named in the data, including actions taken over from its
    // bases, whereas Invoke later searches the component's runtime class.
    const ActionInfo* action = type->FindAction(out.action);
    if (!action) {
        r.error = "no action \"" + out.action + "\" on " + out.component;
        return false;
    }
    if (!ArgFits(action->arg, out.arg)) {
        r.error = "action \"" + out.action + "\" takes " + std::string(ArgKindName(action->arg));
        return false;
    }
    return true;
}

void InvokeAll(const std::vector<ActionCall>& calls, const ComponentRegistry& registry, Log& log) {
    // A handler may change the list's owner; work on a copy.
    const auto copy = calls;
    for (const auto& call : copy) {
        // Target and component are looked up just before each call, because an earlier call in the
        // list may have removed them.
        GameObject* target = call.target.Get();
        if (!target) continue;
        Component* c = target->GetComponentByType(call.component);
        if (!c) {
            log.Warning("No " + call.component + " on \"" + target->Name() + "\" for action " + call.action);
            continue;
        }
        std::string error;
        // A call that fails is logged and the remaining ones still run.
        if (!registry.Invoke(*c, call.action, call.arg, error)) log.Warning(error);
    }
}

}  // namespace engine
