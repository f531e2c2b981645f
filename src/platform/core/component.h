#pragma once
// Component: a piece of behaviour or data on a game object; the object owns it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace platform {

class GameObject;
class Transform;
class Engine;

class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // The enabled flag. Components without a meaning for it ignore it.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy, and past its creation hook.
    bool isActiveAndEnabled() const { return _enableApplied; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The registered type name (set by the type registry; empty for types that never registered).
    const std::string& typeName() const { return _typeName; }
    void SetTypeName(std::string n) { _typeName = std::move(n); }
    // Installed by the type registry: names components added without a name after their dynamic type.
    using TypeNamer = const std::string* (*)(const Component&);
    static void SetTypeNamer(TypeNamer namer);

    // Engine-driven hooks, in the order of the lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The object's activeInHierarchy changed (after OnEnable/OnDisable ran). For engine components.
    virtual void OnHierarchyActiveChanged(bool) {}
    // Called when the owning transform's world pose may have changed (parent moved, code set it).
    virtual bool isBehaviour() const { return false; }

    bool awoken() const { return _awoken; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    static TypeNamer s_typeNamer;
    GameObject* _gameObject = nullptr;
    std::string _typeName;
    bool _enabled = true;
    bool _awoken = false;
    bool _enableApplied = false;  // OnEnable ran and OnDisable has not since
};

}  // namespace platform
