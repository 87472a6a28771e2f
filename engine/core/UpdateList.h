#pragma once
// UpdateList: the components whose Update a scene's frame calls, in update order (objects in the
// order they joined the scene, components in the order they were added), and only those: live
// (woken, enabled, on an object active in the hierarchy) and with an Update of their own.
// Components join when they go live and leave when they stop, so switched-off objects and the
// pool's kept copies cost the frame nothing.
//
//   scene.Updates().Run();   // once per frame, in the update step

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class GameObject;

class UpdateList {
public:
    UpdateList() = default;
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;
    ~UpdateList();

    // A component joins at its place in update order; one already in a list stays where it is.
    void Add(Component& component);
    void Remove(Component& component);
    // Updates every started entry. One that joins during the walk ahead of the entry being
    // updated runs in this frame, one behind it in the next, as a walk of the scene would do.
    void Run();
    std::size_t Size() const { return m_entries.size() - m_holes; }

private:
    struct Entry {
        std::uint64_t object;
        std::uint64_t component;
        Component* c;
        // Beside the component, so that the walk reads both at once.
        GameObject* o;
        bool operator<(const Entry& other) const {
            return object != other.object ? object < other.object : component < other.component;
        }
    };
    static Entry KeyOf(const Component& component);
    void Compact();

    std::vector<Entry> m_entries;
    // Entries left empty by a removal, closed up after the walk.
    std::size_t m_holes = 0;
    static constexpr std::size_t NOT_WALKING = static_cast<std::size_t>(-1);
    std::size_t m_cursor = NOT_WALKING;
};

}  // namespace engine
