#pragma once
// ObjectKeeper: what a scene hands its destroyed objects to before deleting them, so that a room
// above core (the template pool) can keep them for reuse. The scene calls it after every hook of
// the destruction has run.

#include <memory>

namespace engine {

class GameObject;

class ObjectKeeper {
public:
    virtual ~ObjectKeeper() = default;
    // Takes the object when it can use it again; false leaves it to the scene to delete.
    virtual bool Keep(std::unique_ptr<GameObject>& object) = 0;
};

}  // namespace engine
