#pragma once
// Children of an instance built later than the rest (a long level's far obstacles): what a root that
// defers them is offered and keeps. Light: for components that defer; prefab.h has the rest.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/object.h"
#include "platform/data/prefabref.h"

namespace platform {

class GameObject;
class Transform;

namespace prefab_detail {
struct Node;
}

// A child of an instance left to be built later (see ADeferChildren): an instance of a template whose
// whole hierarchy is inert (TypeInfo::InertWith), with nothing of its own but its name, tag, layer and
// pose, that no reference of its file points at. Building it later gives what building it with the rest
// would have given.
class DeferredChild {
  public:
    const PrefabRef& prefab() const;  // its template
    Transform* parent() const { return _parent.get(); }
    // Its local pose under the parent, as the instance gets it.
    glm::vec3 localPosition() const;
    glm::quat localRotation() const;
    glm::vec3 localScale() const;
    // Builds it under its parent; null once the parent is gone.
    GameObject* Build() const;

    DeferredChild(PrefabRef file, const prefab_detail::Node* node, Transform* parent);

  private:
    PrefabRef _file;  // keeps the description alive
    const prefab_detail::Node* _node;
    Ref<Transform> _parent;
};

// A component on a prefab's root that builds some of the instance's children later (a long level's far
// obstacles): while the instance is built, each child that may wait is offered; true keeps it.
class ADeferChildren {
  public:
    virtual ~ADeferChildren() = default;
    virtual bool Defer(DeferredChild child) = 0;
};

}  // namespace platform
