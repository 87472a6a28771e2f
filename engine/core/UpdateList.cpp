#include "engine/core/UpdateList.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

UpdateList::~UpdateList() {
    for (Entry& e : m_entries) {
        if (e.c) e.c->m_updateList = nullptr;
    }
}

UpdateList::Entry UpdateList::KeyOf(const Component& component) {
    return {component.GetGameObject().m_order, component.m_order, const_cast<Component*>(&component),
            &component.GetGameObject()};
}

void UpdateList::Add(Component& component) {
    if (component.m_updateList) return;
    component.m_updateList = this;
    const Entry entry = KeyOf(component);
    // New objects join at the end, so the search is mostly skipped.
    if (m_entries.empty() || m_entries.back() < entry) {
        m_entries.push_back(entry);
        return;
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry);
    if (!(entry < *at) && !at->c) {
        // Its own place, emptied by a removal earlier in this walk.
        at->c = &component;
        --m_holes;
        return;
    }
    const auto index = static_cast<std::size_t>(at - m_entries.begin());
    m_entries.insert(at, entry);
    if (m_cursor != NOT_WALKING && index <= m_cursor) ++m_cursor;
}

void UpdateList::Remove(Component& component) {
    if (component.m_updateList != this) return;
    component.m_updateList = nullptr;
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), KeyOf(component));
    if (at == m_entries.end() || at->c != &component) return;
    // Emptied, not erased: the walk's place stays valid.
    at->c = nullptr;
    ++m_holes;
}

void UpdateList::Run() {
    for (m_cursor = 0; m_cursor < m_entries.size(); ++m_cursor) {
        Component* c = m_entries[m_cursor].c;
        if (!c || !c->m_started) continue;
        // IsActiveAndEnabled, read in place: this is the frame's innermost loop.
        const GameObject& o = *m_entries[m_cursor].o;
        if (!c->m_enabled || o.m_destroyed || !o.m_activeInHierarchy) continue;
        c->Update();
        // The base Update says the class has none of its own; it needs no place in the frame.
        if (!c->m_hasUpdate) Remove(*c);
        // Back out until the next frame in which a key goes down.
        if (c->m_keyFramesOnly) c->SetWantsUpdate(false);
    }
    m_cursor = NOT_WALKING;
    Compact();
}

void UpdateList::Compact() {
    if (m_holes == 0) return;
    std::erase_if(m_entries, [](const Entry& e) { return e.c == nullptr; });
    m_holes = 0;
}

}  // namespace engine
