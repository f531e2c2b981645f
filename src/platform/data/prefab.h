#pragma once
// Prefabs and scenes: JSON object hierarchies parsed once into descriptions, instantiated into the scene
// as often as needed; copies of live objects through their registered fields; scene loading.
//
//   PrefabRef bomb = Resources::Load<Prefab>("Prefabs/Bomb");      // parsed once, cached by Resources
//   GameObject* b = Instantiate(bomb, hand->position(), glm::quat(1, 0, 0, 0), map->transform());
//   GameObject* twin = Instantiate(b);                              // a copy of a live object
//   LoadScene("Scenes/Main");                                       // unload, then build every root
//
// The file format is written down in docs/content-format.md. A whole instance is built inside one scene
// batch: every object and component exists, and every reference is set, before the first Awake runs.
// Problems in a file (unknown type or field, bad value, bad reference) give one "data" log line naming
// the file and the object path, and that piece is skipped; a file that cannot be parsed gives null.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/gameobject.h"
#include "platform/data/deferred.h"
#include "platform/data/prefabref.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

namespace platform {

// A parsed prefab (one root object) or scene (several roots). Immutable once parsed.
class Prefab : public Asset {
  public:
    ~Prefab() override;
    // Parses a description; null (after one log line naming `source`) when the text is not a prefab.
    // Nested prefabs and assets named in it load through Resources.
    static PrefabRef Parse(const Json& j, std::string_view source);
    static PrefabRef ParseText(std::string_view text, std::string_view source);

    bool isScene() const;
    size_t rootCount() const;
    // The name the (first) root object gets.
    std::string rootName() const;
    // Whether the root of a prefab (not a scene) carries a component of this registered type or a subtype.
    bool RootHas(std::string_view typeName) const;
    // Objects one instance creates.
    size_t objectCount() const;

    struct Data;
    const Data& data() const { return *_data; }

    // Reads a prefab's file again and gives the cached copy the new description, so every holder and
    // every later instance sees the edit (instances already made keep what they were made from). False
    // when the file no longer loads; the cached copy is then unchanged.
    static bool Reload(std::string_view path);

  private:
    Prefab();
    std::unique_ptr<Data> _data;
};

// A new instance under `parent` (or as a root), keeping the file's local pose. Null for a null or scene
// prefab (scenes load with LoadScene or InstantiateScene).
GameObject* Instantiate(const PrefabRef& prefab, Transform* parent = nullptr);
// The same, then placed at a world position and rotation.
GameObject* Instantiate(const PrefabRef& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// A copy of a live object and its children, through the registered fields of their components:
// references into the copied hierarchy point into the copy, references elsewhere stay. Components of
// unregistered types are left out (one log line per type). The copy keeps the original's names and
// local pose.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// A copy of a component's object; returns the copy's matching component.
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, Transform* parent = nullptr);
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, const glm::vec3& position,
                                                        const glm::quat& rotation,
                                                        Transform* parent = nullptr);

// Every root of a scene (or the root of a prefab) as new roots; returns them in file order.
std::vector<GameObject*> InstantiateScene(const PrefabRef& scene);
// Unloads every root not kept across loads, then instantiates the scene at `path` ("Scenes/Main").
// False, with the current objects left alone, when the scene cannot be loaded. Objects go at once, so
// call it between frames (at start-up), not from a behaviour that the unload destroys.
bool LoadScene(std::string_view path);

// The JSON description of a live object (the loader's format): for dumps and tests. References are
// written as paths below `object`; withReadOnly adds read-only fields (a loader skips those with a log).
Json SerializeObject(const GameObject* object, bool withReadOnly = false);

namespace detail {
// Copies `original` and returns the copy of `component` (a component of original's hierarchy).
Component* InstantiateComponent(const Component* component, const glm::vec3* position,
                                const glm::quat* rotation, Transform* parent);
}  // namespace detail

template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(original, nullptr, nullptr, parent));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, const glm::vec3& position,
                                                        const glm::quat& rotation, Transform* parent) {
    return static_cast<T*>(detail::InstantiateComponent(original, &position, &rotation, parent));
}

}  // namespace platform
