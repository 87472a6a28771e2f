#pragma once
// Typed reads and writes of the settings store through the key table. A missing key reads
// 0, 0.0 or the empty text.

#include <string>

#include "engine/core/Component.h"
#include "engine/platform/SettingsStore.h"
#include "game/common/Saturating.h"
#include "game/progress/Keys.h"

namespace orbita::Prefs {

// The store of the component's engine. The app always plugs one in.
engine::SettingsStore& Of(const engine::Component& c);
engine::SettingsStore& Current();

inline int Get(const engine::SettingsStore& s, IntKey k) { return s.GetInt(k.name); }
inline float Get(const engine::SettingsStore& s, FloatKey k) { return s.GetFloat(k.name); }
inline std::string Get(const engine::SettingsStore& s, StringKey k) { return s.GetString(k.name); }
inline void Set(engine::SettingsStore& s, IntKey k, int v) { s.SetInt(k.name, v); }
inline void Set(engine::SettingsStore& s, FloatKey k, float v) { s.SetFloat(k.name, v); }
inline void Set(engine::SettingsStore& s, StringKey k, std::string_view v) { s.SetString(k.name, v); }
// Adds to a stored count, stopping at the limits of int; a missing key counts as 0.
inline int Add(engine::SettingsStore& s, IntKey k, int amount) {
    const int sum = SaturatingAdd(Get(s, k), amount);
    Set(s, k, sum);
    return sum;
}
template <KeyType T>
bool Has(const engine::SettingsStore& s, Key<T> k) {
    return s.HasKey(k.name);
}

}  // namespace orbita::Prefs
