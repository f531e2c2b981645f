#pragma once
// Scene: owns every game object; roots in a stable order; deferred and immediate destruction.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/gameobject.h"

namespace platform {

class Engine;

class Scene {
  public:
    explicit Scene(Engine& engine);
    ~Scene();

    Engine& engine() const { return _engine; }
    // Root objects in creation order (an object re-parented to the root goes last).
    const std::vector<GameObject*>& rootGameObjects() const { return _roots; }
    std::vector<GameObject*> GetRootGameObjects() const { return _roots; }
    size_t objectCount() const { return _objects.size(); }

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    // Takes effect at the end of the frame; destroying an object destroys its children.
    void Destroy(Object* o);
    void DestroyImmediate(Object* o);
    void FlushDestroyed();

    // Kept when the scene unloads.
    void DontDestroyOnLoad(GameObject* go);
    // Destroys every root not kept across loads (a scene load starts from here).
    void UnloadObjects();
    // Destroys everything, kept objects too (shutdown).
    void Clear();

    // While a batch is open, new objects and components wait for their creation hooks; closing the
    // outermost batch runs them in creation order, so a whole hierarchy exists before any hook runs.
    void BeginBatch();
    void EndBatch();
    bool inBatch() const { return _batchDepth > 0; }

    // Internal: activation bookkeeping, called by GameObject.
    void ApplyActivation(GameObject* go);
    void RefreshHierarchy(GameObject* go);
    void OnComponentAdded(Component* c);
    void RemoveRoot(GameObject* go);
    void AddRoot(GameObject* go);
    void SetEnableApplied(Component* c, bool on);

  private:
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);

    Engine& _engine;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Ref<Object>> _pendingDestroy;
    int _batchDepth = 0;
    std::vector<Ref<GameObject>> _batchObjects;
};

// Shorthands on the current engine's scene.
void Destroy(Object* o);
void Destroy(Object* o, float delaySeconds);
void DestroyImmediate(Object* o);
void DontDestroyOnLoad(GameObject* go);

}  // namespace platform
