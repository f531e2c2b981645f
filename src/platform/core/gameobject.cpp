/*
 * Creates scene objects, applies state changes the scene must hear about, and searches the
 * hierarchy. Creation goes through the current engine's scene; activity changes and new components
 * update the object's own fields first and are then reported to its scene, if it has one. Lookups
 * try each root in turn, depth first, and return the first match.
 */
#include "platform/core/gameobject.h"

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::current().scene().CreateGameObject(std::move(name), parent);
}

GameObject::~GameObject() {
    // Components go first (they may read the object in their destructors), the transform last.
    for (auto it = _components.rbegin(); it != _components.rend(); ++it) it->reset();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        PLOG_ERROR("core", "SetLayer: layer " << layer << " of '" << _name << "' is outside 0..31");
        return;
    }
    _layer = layer;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    if (_scene) _scene->RefreshHierarchy(this);
}

// Takes ownership. The back pointer, type name and list entry are all in place before the scene is
// told, and a type name the component already carries is kept.
Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    if (raw->_typeName.empty() && Component::s_typeNamer)
        if (const std::string* n = Component::s_typeNamer(*raw)) raw->_typeName = *n;
    _components.push_back(std::move(c));
    ++_componentsVersion;
    if (_scene) _scene->OnComponentAdded(raw);
    return raw;
}

bool GameObject::SendMessage(std::string_view method) {
    bool any = false;
    // Collected as Refs before any call, because a called method may add components and so
    // invalidate iteration over _components. Each Ref is tested again just before its turn.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : _components)
        if (c->isBehaviour()) targets.emplace_back(static_cast<Behaviour*>(c.get()));
    for (auto& t : targets)
        if (t && t->HasMethod(method)) {
            t->CallMethod(method);
            any = true;
        }
    return any;
}

namespace {
template <class Pred>
GameObject* FindIn(GameObject* go, Pred&& pred) {
    // Stopping here prunes the whole subtree, so nothing below an inactive object is visited.
    if (!go->activeInHierarchy()) return nullptr;
    if (pred(go)) return go;
    for (Transform* c : go->transform()->children())
        if (auto* r = FindIn(c->gameObject(), pred)) return r;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    for (GameObject* root : Engine::current().scene().rootGameObjects())
        if (auto* r = FindIn(root, [&](GameObject* g) { return g->name() == name; })) return r;
    return nullptr;
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* root : Engine::current().scene().rootGameObjects())
        if (auto* r = FindIn(root, [&](GameObject* g) { return g->CompareTag(tag); })) return r;
    return nullptr;
}

}  // namespace platform
