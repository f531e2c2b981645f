/*
 * Turns parsed descriptions into live objects, copies live hierarchies, and writes live objects
 * back out as JSON. Builder walks a description's nodes, sets plain field values as it goes and
 * queues the fields that hold references until Finish, when their targets exist. Cloner makes the
 * same two passes over live objects, with a map from originals to copies in place of path lookups.
 * The entry points wrap either one in a Batch and call Finish before it closes, so creation hooks
 * meet complete objects. Those hooks may destroy what was just made, so results are held in a Ref
 * until the batch has closed.
 */
#include "platform/data/prefab.h"

#include <cxxabi.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/json.h"
#include "platform/data/prefab_internal.h"
#include "platform/data/resources.h"

namespace platform {

using namespace prefab_detail;

Prefab::Prefab() : _data(std::make_unique<Data>()) {}
Prefab::~Prefab() = default;

// LoadFresh returns a newly read prefab and hands back the cached one through `cached`. With
// nothing cached before, or when both are the same object, there is no older description to
// replace and the reload is already done.
bool Prefab::Reload(std::string_view path) {
    std::shared_ptr<void> cached;
    auto fresh = std::static_pointer_cast<Prefab>(Resources::LoadFresh(typeid(Prefab), path, &cached));
    if (!fresh) return false;
    auto old = std::static_pointer_cast<Prefab>(cached);
    if (!old || old == fresh) return true;
    // Only the Data pointers change places. Both Prefab objects stay where they are, so each
    // PrefabRef held elsewhere remains valid and reads the new content, while `fresh` is left with
    // the old description.
    std::swap(old->_data, fresh->_data);
    // The replaced description stays alive: what was instantiated from it may still point into it.
    static std::vector<PrefabRef> replaced;
    // A DeferredChild keeps a raw Node pointer into the description it was made from. Its
    // PrefabRef alone would not protect that pointer once the Data has been swapped out; this list
    // does.
    replaced.push_back(std::move(fresh));
    return true;
}
bool Prefab::isScene() const {
    return _data->scene;
}
size_t Prefab::rootCount() const {
    return _data->roots.size();
}
size_t Prefab::objectCount() const {
    return _data->objectCount;
}

std::string Prefab::rootName() const {
    return _data->roots.empty() ? "" : EffectiveName(_data->roots.front());
}

// A scene gives false even when its first root has the component. For a prefab the search goes on
// into the template its root is an instance of.
bool Prefab::RootHas(std::string_view typeName) const {
    return !isScene() && !_data->roots.empty() && prefab_detail::HasComponent(_data->roots.front(), typeName);
}

// ---- instantiation ----

namespace {

// The objects of one instance of one file, which its references point into.
class Scope final : public RefScope {
  public:
    GameObject* root = nullptr;      // a prefab's root
    std::vector<GameObject*> roots;  // a scene's roots
    bool scene = false;

    // Paths in a prefab start below the root, so "" is the root itself. Paths in a scene start
    // with the name of a root, so "" finds nothing there unless a root has an empty name.
    GameObject* FindObject(std::string_view path) const override {
        if (!scene) {
            if (!root) return nullptr;
            if (path.empty()) return root;
            Transform* t = root->transform()->Find(path);
            return t ? t->gameObject() : nullptr;
        }
        // For "Map/Door/Handle" slash is 3: "Map" picks the root and "Door/Handle" is looked up
        // below it. The first root of that name decides, even if the rest of the path fails under
        // it; DescScope::Check in the parser makes the same choice.
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* r : roots)
            if (r && r->name() == first) {
                if (slash == std::string_view::npos) return r;
                Transform* t = r->transform()->Find(path.substr(slash + 1));
                return t ? t->gameObject() : nullptr;
            }
        return nullptr;
    }
};

// The index drops only on a match, because && skips the decrement otherwise. With index 1, the
// first match lowers it to 0 and the second is returned. Subtypes count as matches, transforms and
// components about to be destroyed do not, and null means there were too few matches.
Component* FindNthComponent(GameObject* go, std::string_view typeName, int index) {
    for (auto& c : go->components()) {
        if (c->destroyPending() || dynamic_cast<Transform*>(c.get())) continue;
        if (TypeMatches(Registry::TypeOf(*c), typeName) && index-- == 0) return c.get();
    }
    return nullptr;
}

// Touches only the properties that were written down. On an instance the others keep what the
// template's build gave them, which lets a node or an override change one value and leave the
// rest.
void ApplyProps(const ObjectProps& p, GameObject* go) {
    if (p.name) go->SetName(*p.name);
    if (p.tag) go->SetTag(*p.tag);
    if (p.layer) go->SetLayer(*p.layer);
    Transform* t = go->transform();
    if (p.position) t->SetLocalPosition(*p.position);
    if (p.rotation) t->SetLocalRotation(*p.rotation);
    if (p.scale) t->SetLocalScale(*p.scale);
    if (p.active) go->SetActive(*p.active);
}

// Use one Builder per instantiation: build, then call Finish while the Builder and the
// descriptions are still alive. Until Finish runs, fields that hold references are unset.
class Builder {
  public:
    // The instance's own file: its root may take children to build later (ADeferChildren).
    explicit Builder(PrefabRef outer = nullptr) : _outer(std::move(outer)) {}

    // Each file instance gets a scope of its own, so a path written in a nested prefab is resolved
    // from that prefab's root and not from the file that uses it. BuildNode comes back here for
    // nested instances.
    GameObject* BuildPrefab(const Prefab& p, Transform* parent) {
        Scope& s = _scopes.emplace_back();
        return BuildNode(p.data(), RootOf(p), parent, s);
    }

    // One child of a file on its own (a deferred one).
    GameObject* BuildChild(const Prefab::Data& file, const Node& n, Transform* parent) {
        Scope& s = _scopes.emplace_back();
        return BuildNode(file, n, parent, s);
    }

    // Accepts a plain prefab too: `scene` is then false, BuildNode records the root, and paths
    // resolve from it. The scope gets its list of roots only after the loop, which is early enough
    // because queued references are looked up in Finish.
    std::vector<GameObject*> BuildScene(const Prefab& p) {
        Scope& s = _scopes.emplace_back();
        s.scene = p.isScene();
        std::vector<GameObject*> out;
        for (const Node& n : p.data().roots) {
            GameObject* go = BuildNode(p.data(), n, nullptr, s);
            if (go) out.push_back(go);
        }
        s.roots = out;
        return out;
    }

    // References last: every object of the instance exists now.
    void Finish() {
        // Queue order matters. A nested prefab queues its values while it is built, before the
        // outer file queues its overrides, so for a field set by both the override is applied last
        // and wins. A component that has gone since it was queued is skipped.
        for (const Deferred& d : _deferred) {
            Component* c = d.target.get();
            if (!c) continue;
            ReadContext ctx(d.file->source, d.scope);
            // The flag sits in the shared description, not in this Builder, so a bad reference in
            // a prefab that is spawned a hundred times still gives one line.
            if (!d.value->value->Apply(*c, ctx) && !d.value->reported) {
                d.value->reported = true;
                PLOG_WARN("data", d.file->source << ": " << d.where << ": " << c->typeName() << "."
                                                 << d.value->field->name() << ": " << ctx.error
                                                 << "; skipped");
            }
        }
        _deferred.clear();
    }

  private:
    // Apart from the Ref, these are pointers and a reference into the description and into
    // _scopes. Nothing is copied, so both must stay in place until Finish is done.
    struct Deferred {
        Ref<Component> target;
        const ComponentDesc::Value* value;
        const Scope* scope;
        const Prefab::Data* file;
        const std::string& where;
    };

    // Builds a node in layers: the template's whole build first if there is one, then this node's
    // properties, components, overrides and children. Each layer may change what the earlier ones
    // set, so the order decides which value wins.
    GameObject* BuildNode(const Prefab::Data& file, const Node& n, Transform* parent, Scope& scope) {
        GameObject* go;
        if (n.instanceOf) {
            go = BuildPrefab(*n.instanceOf, parent);
            if (!go) return nullptr;
        } else {
            // The fallback name is the one EffectiveName gives, which the parser uses to check
            // paths. The two must agree, or a path that passed the check would find nothing here.
            go = Engine::current().scene().CreateGameObject(n.props.name ? *n.props.name : "GameObject",
                                                            parent);
        }
        // The first object finished in a prefab's scope is its root, since children are built
        // further down. If the root is itself an instance, the template's root object serves as
        // root in both scopes.
        if (!scope.scene && !scope.root) scope.root = go;
        ApplyProps(n.props, go);
        for (const ComponentDesc& d : n.components) {
            std::unique_ptr<Component> c = d.type->Create();
            Component* raw = go->AddComponent(std::move(c));
            ApplyValues(file, d, raw, scope);
        }
        // Overrides run before this node's own children are added, so their paths are looked up
        // among the template's objects, which is also all the parser checked them against.
        for (const Override& o : n.overrides) ApplyOverride(file, o, go, scope);
        // Nested prefabs are built from another Data, so only nodes written in the outer file can
        // be put off. A Builder made without an outer file defers nothing.
        bool own = _outer && &file == &_outer->data();
        // The root's components exist by now, including those its template brought, and its
        // children have not been visited. Once found, the deferrer also serves deeper nodes of
        // this file.
        if (own && &n == &RootOf(*_outer))
            for (auto& c : go->components())
                if (auto* d = dynamic_cast<ADeferChildren*>(c.get())) _deferrer = d;
        for (const Node& c : n.children) {
            // When Defer returns true the child is left to the deferrer and no object is made
            // here; when it returns false the child is built at once like the others.
            if (own && _deferrer && MayWait(c) &&
                _deferrer->Defer(DeferredChild(_outer, &c, go->transform())))
                continue;
            BuildNode(file, c, go->transform(), scope);
        }
        return go;
    }

    // An inert instance of a template with nothing of its own but its object's properties.
    static bool MayWait(const Node& n) {
        // A child that is referenced must not wait: Finish would look for it and find no object at
        // its path. With components, overrides and children all empty, the template and the node's
        // properties are the whole description.
        return n.inert && !n.referenced && n.instanceOf && n.components.empty() && n.overrides.empty() &&
               n.children.empty();
    }

    // Plain values are applied in the order the parser sorted them. Fields with references come
    // after all plain ones, in Finish, whatever their place in that order.
    void ApplyValues(const Prefab::Data& file, const ComponentDesc& d, Component* c, Scope& scope) {
        if (d.enabled) c->SetEnabled(*d.enabled);
        for (const ComponentDesc::Value& v : d.values) {
            if (v.field->hasRefs()) {
                _deferred.push_back({Ref<Component>(c), &v, &scope, &file, d.where});
                continue;
            }
            ReadContext ctx(file.source, &scope);
            v.value->Apply(*c, ctx);
        }
    }

    // The parser checked this path against the template, but the template can be swapped by
    // Prefab::Reload afterwards, so the target may be missing at this point. The flag is shared by
    // the whole override, so several failures in it give one line.
    void ApplyOverride(const Prefab::Data& file, const Override& o, GameObject* instanceRoot, Scope& scope) {
        GameObject* target = instanceRoot;
        if (!o.path.empty()) {
            Transform* t = instanceRoot->transform()->Find(o.path);
            target = t ? t->gameObject() : nullptr;
        }
        if (!target) {
            if (!o.reported)
                PLOG_WARN("data", file.source << ": " << o.where << ": override target is missing");
            o.reported = true;
            return;
        }
        ApplyProps(o.props, target);
        for (const ComponentOverride& co : o.components) {
            // The parser only made sure that the target has some component of this type. An index
            // past the last one shows up here.
            if (Component* c = FindNthComponent(target, co.typeName, co.index)) {
                ApplyValues(file, co.desc, c, scope);
            } else if (!o.reported) {
                o.reported = true;
                PLOG_WARN("data", file.source << ": " << o.where << ": no component " << co.typeName << "["
                                              << co.index << "] to override");
            }
        }
    }

    // A deque because emplace_back leaves existing elements where they are. BuildNode holds a
    // Scope& while nested prefabs add more scopes, and queued values keep pointers to them; a
    // growing vector would move them.
    std::deque<Scope> _scopes;
    std::vector<Deferred> _deferred;
    PrefabRef _outer;
    ADeferChildren* _deferrer = nullptr;
};

// Opens a batch on the current scene and closes it when done, so creation hooks run after the build.
class Batch {
  public:
    Batch() : _scene(Engine::current().scene()) { _scene.BeginBatch(); }
    // Closing in the destructor also covers early returns, such as the one in
    // InstantiateComponent. A Builder declared after the Batch is destroyed first, so it is gone
    // when the hooks run.
    ~Batch() { _scene.EndBatch(); }

  private:
    Scene& _scene;
};

// Objects that make objects from their Awake or Start, which make more from theirs...: real content
// needs a handful of generations; a prefab that makes itself would go on until memory runs out (or, from
// Awake, the stack). Past this many, instantiation is refused with one line per file.
constexpr int kMaxSpawnGeneration = 32;

// Generation 32 is still allowed and 33 is refused. `what` is both the start of the log line and
// the key that limits it to one line.
bool SpawnTooDeep(std::string_view what) {
    if (Engine::current().scene().spawnGeneration() <= kMaxSpawnGeneration) return false;
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(what)).second)
        PLOG_ERROR("data", what << ": instantiated from the Awake or Start of objects made the same way, "
                                << kMaxSpawnGeneration
                                << " generations deep (an object that makes itself?); not instantiated");
    return true;
}

GameObject* InstantiatePrefab(const PrefabRef& prefab, const glm::vec3* position, const glm::quat* rotation,
                              Transform* parent) {
    if (!prefab) return nullptr;
    if (SpawnTooDeep(prefab->data().source)) return nullptr;
    if (prefab->isScene()) {
        PLOG_WARN("data", prefab->data().source << ": a scene is loaded with LoadScene, not instantiated");
        return nullptr;
    }
    Ref<GameObject> result;
    {
        Batch batch;
        Builder b(prefab);
        GameObject* go = b.BuildPrefab(*prefab, parent);
        // The pose is set inside the batch, so Awake already sees the final place. `rotation` is
        // not tested because callers pass both pointers or neither.
        if (go && position) go->transform()->SetPositionAndRotation(*position, *rotation);
        b.Finish();
        result = go;
    }
    return result.get();
}

}  // namespace

DeferredChild::DeferredChild(PrefabRef file, const prefab_detail::Node* node, Transform* parent)
    : _file(std::move(file)), _node(node), _parent(parent) {}

const PrefabRef& DeferredChild::prefab() const {
    return _node->instanceOf;
}

// The template's root pose, then the child's own.
glm::vec3 DeferredChild::localPosition() const {
    return _node->props.position.value_or(RootOf(*_node->instanceOf).props.position.value_or(glm::vec3(0)));
}
glm::quat DeferredChild::localRotation() const {
    return _node->props.rotation.value_or(
        RootOf(*_node->instanceOf).props.rotation.value_or(glm::quat(1, 0, 0, 0)));
}
glm::vec3 DeferredChild::localScale() const {
    return _node->props.scale.value_or(RootOf(*_node->instanceOf).props.scale.value_or(glm::vec3(1)));
}

// Gives null when the parent has been destroyed while the child waited. This Builder has no outer
// file, so the child cannot be put off a second time. References inside its template resolve in
// the scope that BuildPrefab opens for it.
GameObject* DeferredChild::Build() const {
    Transform* parent = _parent.get();
    if (!parent || !_node) return nullptr;
    Ref<GameObject> result;
    {
        Batch batch;
        Builder b;
        GameObject* go = b.BuildChild(_file->data(), *_node, parent);
        b.Finish();
        result = go;
    }
    return result.get();
}

namespace {

// __cxa_demangle allocates its result with malloc, hence free and not delete. On failure the raw
// name is used, and freeing null does nothing.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : name;
    std::free(d);
    return s;
}

// Copies a live hierarchy; references into it are remapped to the copy.
class Cloner final : public RemapContext {
  public:
    // Whatever was not copied maps to itself, null included. That is how references leading out of
    // the copied hierarchy stay as they are.
    Object* Map(Object* o) const override {
        auto it = _map.find(o);
        return it == _map.end() ? o : it->second;
    }

    // Enters the object, its transform and its components in the map, since a reference may point
    // at any of them. Finish has to wait for the outermost call to return, because a parent's
    // component may refer to a child that is copied after it.
    GameObject* CloneNode(const GameObject* src, Transform* parent) {
        GameObject* go = Engine::current().scene().CreateGameObject(src->name(), parent);
        _map[const_cast<GameObject*>(src)] = go;
        _map[src->transform()] = go->transform();
        go->SetTag(src->tag());
        go->SetLayer(src->layer());
        Transform* t = go->transform();
        t->SetLocalPositionAndRotation(src->transform()->localPosition(), src->transform()->localRotation());
        t->SetLocalScale(src->transform()->localScale());
        if (!src->activeSelf()) go->SetActive(false);
        for (auto& cp : src->components()) {
            const Component* c = cp.get();
            // CreateGameObject already gave the copy its transform, and its pose was set above.
            if (c->destroyPending() || c == src->transform()) continue;
            const TypeInfo* type = Registry::TypeOf(*c);
            if (!type || type->isAbstract()) {
                static std::set<std::string> reported;
                std::string n = Demangle(typeid(*c).name());
                if (reported.insert(n).second)
                    PLOG_WARN("data", "Instantiate: components of unregistered type "
                                          << n << " are not copied (on '" << src->name() << "')");
                continue;
            }
            Component* copy = go->AddComponent(type->Create());
            copy->SetEnabled(c->enabled());
            _map[const_cast<Component*>(c)] = copy;
            // Fields without references need no map, so they are copied straight away with a null
            // context; the others wait in _pending.
            for (const FieldInfo* f : type->fields())
                if (f->writable() && !f->hasRefs()) f->Copy(*c, *copy, nullptr);
            _pending.push_back({c, Ref<Component>(copy), type});
        }
        for (Transform* child : src->transform()->children())
            if (!child->gameObject()->destroyPending()) CloneNode(child->gameObject(), t);
        return go;
    }

    void Finish() {
        for (const Pending& p : _pending) {
            Component* dst = p.copy.get();
            if (!dst) continue;
            for (const FieldInfo* f : p.type->fields())
                if (f->writable() && f->hasRefs()) f->Copy(*p.src, *dst, this);
        }
    }

  private:
    struct Pending {
        const Component* src;
        Ref<Component> copy;
        const TypeInfo* type;
    };
    std::unordered_map<Object*, Object*> _map;
    std::vector<Pending> _pending;
};

// The caller owns the Cloner, so InstantiateComponent can still ask the map for one component
// after the copy is made.
GameObject* CloneLive(const GameObject* original, const glm::vec3* position, const glm::quat* rotation,
                      Transform* parent, Cloner& cloner) {
    if (!original || !original->handle()->alive) return nullptr;
    if (SpawnTooDeep("a copy of '" + original->name() + "'")) return nullptr;
    Ref<GameObject> result;
    {
        Batch batch;
        GameObject* go = cloner.CloneNode(original, parent);
        if (position) go->transform()->SetPositionAndRotation(*position, *rotation);
        cloner.Finish();
        result = go;
    }
    return result.get();
}

// Name is written for each object; tag, layer, active flag and pose only when they differ from the
// values tested here, which keeps dumps short.
void WriteNode(const GameObject* go, Json& out, WriteContext& ctx, bool withReadOnly) {
    out = Json::object();
    out["name"] = go->name();
    if (go->tag() != "Untagged") out["tag"] = go->tag();
    if (go->layer() != 0) out["layer"] = go->layer();
    if (!go->activeSelf()) out["active"] = false;
    const Transform* t = go->transform();
    if (t->localPosition() != glm::vec3(0)) Codec<glm::vec3>::Write(t->localPosition(), out["position"], ctx);
    // The comparison is exact and per number, so (-1, 0, 0, 0) is written out although it is the
    // same rotation as the identity.
    if (t->localRotation() != glm::quat(1, 0, 0, 0))
        Codec<glm::quat>::Write(t->localRotation(), out["rotation"], ctx);
    if (t->localScale() != glm::vec3(1)) Codec<glm::vec3>::Write(t->localScale(), out["scale"], ctx);
    Json comps = Json::array();
    for (auto& cp : go->components()) {
        const Component* c = cp.get();
        const TypeInfo* type = Registry::TypeOf(*c);
        if (c == t || !type || c->destroyPending()) continue;
        Json jc = {{"type", type->name()}};
        if (!c->enabled()) jc["enabled"] = false;
        for (const FieldInfo* f : type->fields())
            if (f->writable() || withReadOnly) f->Write(*c, jc[f->name()], ctx);
        comps.push_back(std::move(jc));
    }
    if (!comps.empty()) out["components"] = std::move(comps);
    if (t->childCount() > 0) {
        Json& children = out["children"] = Json::array();
        // emplace_back returns a reference into the array. The recursive call is finished with it
        // before the next child is added, so growth of the array cannot invalidate it in use.
        for (Transform* ch : t->children())
            WriteNode(ch->gameObject(), children.emplace_back(), ctx, withReadOnly);
    }
}

}  // namespace

GameObject* Instantiate(const PrefabRef& prefab, Transform* parent) {
    return InstantiatePrefab(prefab, nullptr, nullptr, parent);
}
GameObject* Instantiate(const PrefabRef& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return InstantiatePrefab(prefab, &position, &rotation, parent);
}
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    Cloner c;
    return CloneLive(original, nullptr, nullptr, parent, c);
}
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Cloner c;
    return CloneLive(original, &position, &rotation, parent, c);
}

Component* detail::InstantiateComponent(const Component* component, const glm::vec3* position,
                                        const glm::quat* rotation, Transform* parent) {
    if (!component || !component->handle()->alive) return nullptr;
    Cloner c;
    Ref<Component> copy;
    {
        // The copy's components exist once CloneLive's batch closes; map inside the same batch.
        Batch batch;
        if (!CloneLive(component->gameObject(), position, rotation, parent, c)) return nullptr;
        // CloneNode maps transforms as well, so a Transform can be passed as the component. Map
        // returns a plain Object*, hence the cast.
        copy = dynamic_cast<Component*>(c.Map(const_cast<Component*>(component)));
    }
    return copy.get();
}

// The objects go into Refs before the batch closes, because an Awake may destroy any of them.
// Those are dropped, so the result can be shorter than the scene's list of roots.
std::vector<GameObject*> InstantiateScene(const PrefabRef& scene) {
    if (!scene) return {};
    std::vector<Ref<GameObject>> refs;
    {
        Batch batch;
        Builder b;
        for (GameObject* go : b.BuildScene(*scene)) refs.emplace_back(go);
        b.Finish();
    }
    std::vector<GameObject*> out;
    for (auto& r : refs)
        if (r) out.push_back(r.get());
    return out;
}

bool LoadScene(std::string_view path) {
    PrefabRef scene = Resources::Load<Prefab>(path);
    if (!scene) return false;
    // Must stay below the load: once the objects are gone there is nothing to fall back on if the
    // path is bad.
    Engine::current().scene().UnloadObjects();
    InstantiateScene(scene);
    return true;
}

Json SerializeObject(const GameObject* object, bool withReadOnly) {
    Json out;
    if (!object) return out;
    WriteContext ctx{object};
    WriteNode(object, out, ctx, withReadOnly);
    return out;
}

}  // namespace platform
