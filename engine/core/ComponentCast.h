#pragma once
// ComponentCast: dynamic_cast from a Component to T, with the answer remembered per dynamic type.
// A failed cast walks the class's bases comparing type names, and the same few questions come
// up all the time (GetComponent<GamePiece> past a piece's sprite drawer, for every piece), so a
// small table keyed by the type's identity answers them. The answer for one dynamic type never
// changes: where T lies in it, or that it holds no unambiguous T.
//
//   if (auto* piece = ComponentCast<GamePiece>(component)) ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

class Component;

template <class T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    struct Memo {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    // A scene has a few dozen component types; fewer slots let them push each other out.
    constexpr std::size_t SLOTS = 64;
    // Per thread, so that no lock is needed.
    static thread_local std::array<Memo, SLOTS> memo{};
    const std::type_info& type = typeid(*component);
    Memo& m = memo[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % SLOTS];
    char* base = reinterpret_cast<char*>(component);
    if (m.type == &type) return m.is ? reinterpret_cast<T*>(base + m.offset) : nullptr;
    T* cast = dynamic_cast<T*>(component);
    m = {&type, cast ? reinterpret_cast<const char*>(cast) - base : 0, cast != nullptr};
    return cast;
}

}  // namespace engine
