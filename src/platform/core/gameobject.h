#pragma once
// GameObject: a named node of the scene with a transform, a tag, a layer, an active flag and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace platform {

class Scene;

class GameObject final : public Object {
  public:
    // Creates an object in the current engine's scene, under `parent` or as a new root.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return _tag == t; }
    int layer() const { return _layer; }
    void SetLayer(int layer);

    Transform* transform() const { return _transform; }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    // How many creation hooks (Awake, Start) deep this object was made; see Scene::spawnGeneration.
    int generation() const { return _generation; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Grows whenever a component is added, marked for destruction or removed: what a system found among
    // the components stays true while this is unchanged.
    uint32_t componentsVersion() const { return _componentsVersion; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->destroyPending())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (!c->destroyPending())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first from this object; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : _transform->children()) {
            if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g;
             g = g->_transform->parent() ? g->_transform->parent()->gameObject() : nullptr) {
            if (!includeInactive && !g->_activeInHierarchy) continue;
            if (auto* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // Calls the method bound under `method` on every behaviour of this object (animation events, messages).
    // Returns whether any behaviour had it.
    bool SendMessage(std::string_view method);

    // First object in the scene with this name / tag (active ones only, as searches by name are).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

  private:
    friend class Scene;
    friend class Transform;
    GameObject() = default;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (auto& c : _components)
            if (!c->destroyPending())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* c : _transform->children())
            c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    Scene* _scene = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    uint32_t _componentsVersion = 0;
    bool _dontDestroyOnLoad = false;
    int _generation = 0;  // see Scene::spawnGeneration
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace platform
