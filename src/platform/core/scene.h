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

    // Generations: an object made outside any creation hook is of generation 0; one made while the Awake
    // or Start of a generation-g object runs is of generation g + 1. A prefab that makes itself from its
    // own Awake or Start climbs without end; instantiation refuses past a limit (see prefab.cpp).
    int spawnGeneration() const { return _hookGeneration + 1; }
    // Marks the Awake or Start of `go` as running while it lives.
    class HookScope {
      public:
        HookScope(Scene& scene, const GameObject* go);
        ~HookScope() { _scene._hookGeneration = _saved; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

      private:
        Scene& _scene;
        int _saved;
    };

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
    int _hookGeneration = -1;  // generation of the object whose Awake or Start runs; -1 for none
};

// Shorthands on the current engine's scene.
void Destroy(Object* o);
void Destroy(Object* o, float delaySeconds);
void DestroyImmediate(Object* o);
void DontDestroyOnLoad(GameObject* go);

}  // namespace platform
