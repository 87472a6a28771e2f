#pragma once
// Object: the base of scene objects and components. Ref<T>: a weak handle to one; it reads as
// empty once the object has been destroyed, wherever it is held. An object that a pool hands out
// again is renewed first: every Ref taken before reads as empty, as if it had been deleted.
//
//   Ref<Text> label = obj->GetComponent<Text>();
//   if (label) label->SetText("hola");   // skipped once the object is gone

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

// What every Ref to an object watches: its expiry (the object is deleted) and the generation
// (the object was renewed for reuse).
struct ObjectLife {
    std::uint32_t generation = 0;
};

class Object {
public:
    Object() : m_life(std::make_shared<ObjectLife>()) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectLife>& Life() const { return m_life; }
    // Every Ref taken so far reads as empty from now on; Refs taken later see the object.
    void Renew() { ++m_life->generation; }

private:
    std::shared_ptr<ObjectLife> m_life;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object) {
            const std::shared_ptr<ObjectLife>& life = object->Life();
            m_life = life;
            m_lifeData = life.get();
            m_generation = life->generation;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The life is read only while it has not expired, so it is still there.
    T* Get() const { return m_life.expired() || m_lifeData->generation != m_generation ? nullptr : m_ptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Identity comparison; a destroyed object compares equal to an empty Ref.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* object) const { return Get() == object; }

    void Reset() { *this = Ref(); }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<ObjectLife> m_life;
    const ObjectLife* m_lifeData = nullptr;
    std::uint32_t m_generation = 0;
};

}  // namespace engine
