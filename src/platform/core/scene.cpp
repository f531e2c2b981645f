/*
 * Creates, activates and destroys game objects and runs their components' hooks in order: Awake,
 * OnEnable, then the queueing of Start; on the way out OnDisable, then OnDestroy. Hooks may
 * destroy or deactivate things themselves, so the activation code holds Refs and looks at the
 * state again between calls. Destroy only marks and queues; FlushDestroyed later removes through
 * the same two functions that DestroyImmediate uses. While a batch is open, activation waits for
 * the outermost EndBatch.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

Scene::Scene(Engine& engine) : _engine(engine) {}

Scene::HookScope::HookScope(Scene& scene, const GameObject* go)
    : _scene(scene), _saved(scene._hookGeneration) {
    scene._hookGeneration = go ? go->_generation : -1;
}
Scene::~Scene() {
    Clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->_name = std::move(name);
    go->_scene = this;
    go->_generation = spawnGeneration();
    auto t = std::make_unique<Transform>();
    go->_transform = t.get();
    t->_gameObject = go;
    // Born awake and enabled, so ApplyActivation finds neither Awake nor OnEnable left to run on
    // it.
    t->_awoken = true;
    t->_enableApplied = true;
    go->_components.push_back(std::move(t));
    _objects.emplace(go, std::move(owned));
    if (parent) {
        go->_transform->_parent = parent;
        parent->_children.push_back(go->_transform);
        go->_activeInHierarchy = parent->gameObject()->activeInHierarchy();
    } else {
        _roots.push_back(go);
        go->_activeInHierarchy = true;
    }
    // Held as a Ref, since the object may be gone by the time the batch ends.
    if (_batchDepth > 0) _batchObjects.emplace_back(go);
    return go;
}

void Scene::AddRoot(GameObject* go) {
    _roots.push_back(go);
}
void Scene::RemoveRoot(GameObject* go) {
    std::erase(_roots, go);
}

void Scene::SetEnableApplied(Component* c, bool on) {
    // Written before the hook runs, so code reached from inside the hook already sees the new
    // state. Callers test this flag first, which keeps OnEnable and OnDisable alternating.
    c->_enableApplied = on;
    if (on) {
        c->OnEnable();
        if (c->isBehaviour()) {
            auto* b = static_cast<Behaviour*>(c);
            // OnEnable may have switched the behaviour off again, hence the second look at
            // _enableApplied. The other two flags keep a later re-enable from queueing Start
            // again.
            if (!b->_started && !b->_startQueued && b->_enableApplied) _engine.QueueStart(b);
        }
    } else {
        c->OnDisable();
    }
}

// Walks a snapshot of Refs because Awake and OnEnable may add or remove components. Calling it
// again for the same object repeats nothing: _awoken and _enableApplied skip what has already run,
// so the batch list may hold an object twice.
void Scene::ApplyActivation(GameObject* go) {
    std::vector<Ref<Component>> comps;
    comps.reserve(go->_components.size());
    for (auto& c : go->_components) comps.emplace_back(c.get());
    Ref<GameObject> self(go);
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || !self || !go->_activeInHierarchy) continue;
        if (!c->_awoken) {
            // Set ahead of Awake, so a nested activation of the same object does not run it a
            // second time.
            c->_awoken = true;
            if (c->isBehaviour()) _engine.RegisterBehaviour(static_cast<Behaviour*>(c));
            HookScope hook(*this, go);
            c->Awake();
        }
        // Awake may have destroyed the component or its object, or switched the object off;
        // OnEnable must then not follow.
        if (!ref || !self || !go->_activeInHierarchy) continue;
        if (c->_enabled && !c->_enableApplied && !c->destroyPending()) SetEnableApplied(c, true);
    }
}

void Scene::OnComponentAdded(Component* c) {
    GameObject* go = c->_gameObject;
    if (_batchDepth > 0) {
        // The object is queued, not the component: ApplyActivation later picks up whatever on it
        // has not woken yet.
        _batchObjects.emplace_back(go);
        return;
    }
    // On an inactive object the component stays asleep until RefreshHierarchy turns the object on.
    if (!go->_activeInHierarchy) return;
    Ref<Component> ref(c);
    c->_awoken = true;
    if (c->isBehaviour()) _engine.RegisterBehaviour(static_cast<Behaviour*>(c));
    {
        HookScope hook(*this, go);
        c->Awake();
    }
    if (ref && go->_activeInHierarchy && c->_enabled && !c->_enableApplied && !c->destroyPending())
        SetEnableApplied(c, true);
}

void Scene::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    // Parents go in before their children. RefreshHierarchy needs that order going forward,
    // DestroyNow going backward.
    out.push_back(go);
    for (Transform* c : go->_transform->_children) CollectSubtree(c->gameObject(), out);
}

// Settles the active flags of the whole subtree before running any hook, then handles the objects
// turned off ahead of those turned on. The first hook therefore already sees the new flags
// everywhere below top.
void Scene::RefreshHierarchy(GameObject* top) {
    std::vector<GameObject*> sub;
    CollectSubtree(top, sub);
    std::vector<Ref<GameObject>> turnedOn, turnedOff;
    for (GameObject* g : sub) {
        Transform* p = g->_transform->_parent;
        // The parent's flag is already up to date here, as it comes earlier in sub. A child with
        // _activeSelf true under a parent just switched off gets false; one whose value does not
        // change gets no hooks.
        bool now = g->_activeSelf && (!p || p->gameObject()->_activeInHierarchy);
        if (now == g->_activeInHierarchy) continue;
        g->_activeInHierarchy = now;
        (now ? turnedOn : turnedOff).emplace_back(g);
    }
    for (auto& ref : turnedOff) {
        GameObject* g = ref.get();
        if (!g) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : g->_components) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (c && c->_enableApplied) SetEnableApplied(c.get(), false);
        for (auto& c : comps)
            if (c && c->_awoken) c->OnHierarchyActiveChanged(false);
    }
    for (auto& ref : turnedOn) {
        GameObject* g = ref.get();
        // A hook run since the flags were settled may have destroyed this object or switched it
        // off again.
        if (!g || !g->_activeInHierarchy) continue;
        if (_batchDepth > 0) {
            _batchObjects.emplace_back(g);
            continue;
        }
        ApplyActivation(g);
        for (auto& c : g->_components)
            if (c->_awoken) c->OnHierarchyActiveChanged(true);
    }
}

void Scene::BeginBatch() {
    ++_batchDepth;
}
void Scene::EndBatch() {
    // An EndBatch without a matching BeginBatch is ignored.
    if (_batchDepth == 0) return;
    if (--_batchDepth > 0) return;
    // Taken out before any hook runs, so a hook that opens a batch of its own fills a fresh list.
    auto list = std::move(_batchObjects);
    _batchObjects.clear();
    for (auto& ref : list) {
        GameObject* g = ref.get();
        if (g && g->_activeInHierarchy) ApplyActivation(g);
    }
}

void Scene::Destroy(Object* o) {
    // Null, dead and already marked objects are ignored, so an object is queued here at most once.
    if (!o || o->_destroyPending || !o->handle()->alive) return;
    if (auto* t = dynamic_cast<Transform*>(o)) {
        PLOG_ERROR("core", "Destroy: a transform cannot be destroyed; destroy its game object ('" << t->name()
                                                                                                  << "')");
        return;
    }
    o->MarkDestroyPending();
    if (auto* c = dynamic_cast<Component*>(o); c && c->_gameObject) ++c->_gameObject->_componentsVersion;
    // The whole subtree reads as going: searches and tweens skip children of a destroyed object too.
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        std::vector<GameObject*> sub;
        CollectSubtree(go, sub);
        for (GameObject* g : sub) g->MarkDestroyPending();
    }
    // Only the top object is queued. DestroyNow gathers the subtree afresh, so children attached
    // in the meantime go too.
    _pendingDestroy.emplace_back(o);
}

void Scene::DestroyImmediate(Object* o) {
    // Pending objects are let through on purpose: one queued by Destroy can still go at once, and
    // its queued Ref then reads empty.
    if (!o || !o->handle()->alive) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->MarkDestroyPending();
        DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (dynamic_cast<Transform*>(c)) {
            PLOG_ERROR("core", "DestroyImmediate: a transform cannot be destroyed");
            return;
        }
        c->MarkDestroyPending();
        ++c->_gameObject->_componentsVersion;
        DestroyComponentNow(c);
    }
}

void Scene::FlushDestroyed() {
    // Hooks may destroy more; keep flushing until nothing is left.
    while (!_pendingDestroy.empty()) {
        auto list = std::move(_pendingDestroy);
        _pendingDestroy.clear();
        for (auto& ref : list) {
            Object* o = ref.get();
            // Empty when an earlier entry already took this one along, as with a child queued
            // after its parent.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

void Scene::DestroyComponentNow(Component* c) {
    if (!c->handle()->alive) return;
    // OnDisable or OnDestroy may destroy this same component through a nested call, so ref is
    // tested before going on.
    Ref<Component> ref(c);
    if (c->_enableApplied) SetEnableApplied(c, false);
    // A component that never woke gets no OnDestroy.
    if (ref && c->_awoken) c->OnDestroy();
    if (!ref) return;
    if (c->isBehaviour()) _engine.UnregisterBehaviour(static_cast<Behaviour*>(c));
    GameObject* go = c->_gameObject;
    // Flagged before the erase frees it, so Refs read empty even while the derived destructor
    // runs.
    c->MarkDead();
    auto& v = go->_components;
    auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
    if (it != v.end()) v.erase(it);
    ++go->_componentsVersion;
}

void Scene::DestroyNow(GameObject* go) {
    if (!go->handle()->alive) return;
    std::vector<GameObject*> sub;
    CollectSubtree(go, sub);
    for (GameObject* g : sub) g->MarkDestroyPending();
    // Disable, then destroy hooks: every object of the subtree still exists while they run.
    for (GameObject* g : sub)
        for (size_t i = 0; i < g->_components.size(); ++i) {
            // Indexed because a hook may add a component and reallocate the vector; the size is
            // read again on each turn.
            Component* c = g->_components[i].get();
            if (c->_enableApplied) SetEnableApplied(c, false);
        }
    for (GameObject* g : sub)
        for (size_t i = 0; i < g->_components.size(); ++i) {
            Component* c = g->_components[i].get();
            if (c->_awoken && c->handle()->alive && !dynamic_cast<Transform*>(c)) c->OnDestroy();
        }
    // Only the top is unlinked from outside; links within the subtree go away with their objects.
    Transform* t = go->_transform;
    if (t->_parent)
        std::erase(t->_parent->_children, t);
    else
        RemoveRoot(go);
    t->_parent = nullptr;
    for (GameObject* g : sub) {
        // All handles in the subtree are dead and its behaviours unregistered before the first
        // object is freed, so a destructor finds Refs to its relatives empty.
        for (auto& c : g->_components) {
            if (c->isBehaviour()) _engine.UnregisterBehaviour(static_cast<Behaviour*>(c.get()));
            c->MarkDead();
        }
        g->MarkDead();
    }
    // Children first, so no transform outlives its parent's children list.
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) _objects.erase(*it);
}

void Scene::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The flag goes on the root, the only place UnloadObjects looks: keeping a child keeps its
    // whole tree.
    go->transform()->root()->gameObject()->_dontDestroyOnLoad = true;
}

void Scene::UnloadObjects() {
    // A copy, because DestroyImmediate removes entries from _roots during the loop.
    auto roots = _roots;
    for (GameObject* r : roots)
        if (!r->_dontDestroyOnLoad) DestroyImmediate(r);
}

// Reads _roots again on each turn, so a root created by a hook during the teardown is destroyed as
// well.
void Scene::Clear() {
    while (!_roots.empty()) DestroyImmediate(_roots.back());
    _objects.clear();
    _pendingDestroy.clear();
}

void Destroy(Object* o) {
    Engine::current().scene().Destroy(o);
}
void Destroy(Object* o, float delaySeconds) {
    // Zero or negative delays become an ordinary end-of-frame destruction.
    if (delaySeconds <= 0) {
        Destroy(o);
        return;
    }
    // A timed destruction owned by the engine: harmless if the object went first.
    Ref<Object> ref(o);
    Engine::current().AddDelay(
        nullptr, delaySeconds,
        [ref]() {
            if (ref) Engine::current().scene().Destroy(ref.get());
        },
        false, "", -1.f);
}
void DestroyImmediate(Object* o) {
    Engine::current().scene().DestroyImmediate(o);
}
void DontDestroyOnLoad(GameObject* go) {
    Engine::current().scene().DontDestroyOnLoad(go);
}

}  // namespace platform
