#include "platform/data/prefab.h"

#include <cxxabi.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace platform {

// ---- descriptions ----

namespace {

struct ObjectProps {
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<glm::vec3> position, scale;
    std::optional<glm::quat> rotation;
};

struct ComponentDesc {
    struct Value {
        const FieldInfo* field;
        std::unique_ptr<FieldValue> value;
        mutable bool reported = false;  // a failure at instantiation is logged once
    };
    const TypeInfo* type = nullptr;
    std::optional<bool> enabled;
    std::vector<Value> values;
    std::string where;              // object path for log lines
    const Json* pending = nullptr;  // the field values, while the file is parsed
};

struct ComponentOverride {
    std::string typeName;
    int index = 0;  // "Type[1]" is the second component of that type
    ComponentDesc desc;
};

struct Override {
    std::string path;  // below the instance root; "" is the root
    ObjectProps props;
    std::vector<ComponentOverride> components;
    std::string where;
    mutable bool reported = false;
};

struct Node {
    ObjectProps props;
    std::vector<ComponentDesc> components;
    std::vector<Node> children;
    PrefabRef instanceOf;
    std::vector<Override> overrides;
};

}  // namespace

struct Prefab::Data {
    std::string source;  // the file, for log lines
    bool scene = false;
    std::vector<Node> roots;
    size_t objectCount = 0;
};

Prefab::Prefab() : _data(std::make_unique<Data>()) {}
Prefab::~Prefab() = default;
bool Prefab::isScene() const {
    return _data->scene;
}
size_t Prefab::rootCount() const {
    return _data->roots.size();
}
size_t Prefab::objectCount() const {
    return _data->objectCount;
}

namespace {

const Node& RootOf(const Prefab& p) {
    return p.data().roots.front();
}

std::string EffectiveName(const Node& n) {
    if (n.props.name) return *n.props.name;
    if (n.instanceOf) return EffectiveName(RootOf(*n.instanceOf));
    return "GameObject";
}

// Children as an instance has them: the nested prefab's, then the ones the file adds.
template <class F>
void ForEachChild(const Node& n, F&& f) {
    if (n.instanceOf) ForEachChild(RootOf(*n.instanceOf), f);
    for (const Node& c : n.children) f(c);
}

bool TypeMatches(const TypeInfo* t, std::string_view name) {
    if (!t) return false;
    if (t->name() == name) return true;
    const TypeInfo* wanted = Registry::Find(name);
    return wanted && t->IsA(*wanted);
}

bool HasComponent(const Node& n, std::string_view name) {
    for (const ComponentDesc& c : n.components)
        if (TypeMatches(c.type, name)) return true;
    return n.instanceOf && HasComponent(RootOf(*n.instanceOf), name);
}

std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        size_t p = path.find('/');
        std::string_view seg = path.substr(0, p);
        if (!seg.empty()) out.push_back(seg);
        if (p == std::string_view::npos) break;
        path.remove_prefix(p + 1);
    }
    return out;
}

const Node* FindChild(const Node& n, std::string_view name) {
    const Node* found = nullptr;
    ForEachChild(n, [&](const Node& c) {
        if (!found && EffectiveName(c) == name) found = &c;
    });
    return found;
}

const Node* WalkDesc(const Node* n, const std::vector<std::string_view>& segs, size_t from) {
    for (size_t i = from; n && i < segs.size(); ++i) n = FindChild(*n, segs[i]);
    return n;
}

// Checks references against the description while the file is parsed (nothing exists yet).
class DescScope final : public RefScope {
  public:
    explicit DescScope(const Prefab::Data& d) : _d(d) {}
    GameObject* FindObject(std::string_view) const override { return nullptr; }
    bool parsing() const override { return true; }
    bool Check(std::string_view path, std::string_view component, std::string& why) const override {
        std::vector<std::string_view> segs = SplitPath(path);
        const Node* n = nullptr;
        if (_d.scene) {
            for (const Node& r : _d.roots)
                if (!segs.empty() && EffectiveName(r) == segs[0]) {
                    n = WalkDesc(&r, segs, 1);
                    break;
                }
        } else if (!_d.roots.empty()) {
            n = WalkDesc(&_d.roots.front(), segs, 0);
        }
        if (!n) {
            why = "no object at '" + std::string(path) + "'";
            return false;
        }
        if (!component.empty() && component != "Transform" && !HasComponent(*n, component)) {
            why = "'" + std::string(path) + "' has no component " + std::string(component);
            return false;
        }
        return true;
    }

  private:
    const Prefab::Data& _d;
};

// Prefabs being parsed, innermost last: a prefab that contains itself is refused.
std::vector<std::string>& LoadingStack() {
    static std::vector<std::string> s;
    return s;
}

std::string BarePath(std::string_view p) {
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p.size() > 5 && p.substr(p.size() - 5) == ".json") p.remove_suffix(5);
    return std::string(p);
}

class Parser {
  public:
    explicit Parser(Prefab::Data& d) : _d(d) {}

    bool ParseFile(const Json& j) {
        if (!j.is_object()) {
            Warn("", "the file must hold a JSON object");
            return false;
        }
        if (auto it = j.find("objects"); it != j.end()) {
            _d.scene = true;
            if (!it->is_array()) {
                Warn("", "\"objects\" must be an array");
                return false;
            }
            for (auto k = j.begin(); k != j.end(); ++k)
                if (k.key() != "objects") Warn("", "unknown key '" + k.key() + "' ignored");
            for (const Json& r : *it) {
                Node n;
                if (ParseNode(r, n, "")) _d.roots.push_back(std::move(n));
            }
        } else {
            Node n;
            if (!ParseNode(j, n, "")) return false;
            _d.roots.push_back(std::move(n));
        }
        // Field values last: references are checked against the whole file.
        DescScope scope(_d);
        for (Node& r : _d.roots) DecodeNode(r, scope);
        for (const Node& r : _d.roots) _d.objectCount += CountObjects(r);
        return true;
    }

  private:
    void Warn(const std::string& where, const std::string& what) {
        PLOG_WARN("data", _d.source << ": " << (where.empty() ? "" : where + ": ") << what);
    }

    static size_t CountObjects(const Node& n) {
        size_t c = n.instanceOf ? n.instanceOf->objectCount() : 1;
        for (const Node& ch : n.children) c += CountObjects(ch);
        return c;
    }

    // Everything but the name, which the caller reads first (it names the object in log lines).
    void ParseProps(const Json& j, ObjectProps& p, const std::string& where) {
        ReadContext ctx(_d.source);
        auto vec = [&](const char* key, std::optional<glm::vec3>& out) {
            glm::vec3 v;
            if (Codec<glm::vec3>::Read(j[key], v, ctx))
                out = v;
            else
                Warn(where, std::string(key) + ": " + ctx.error + "; ignored");
        };
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                p.tag = j["tag"].get<std::string>();
            else
                Warn(where, "tag: expected a string; ignored");
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31)
                p.layer = l.get<int>();
            else
                Warn(where, "layer: expected a whole number from 0 to 31; ignored");
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                p.active = j["active"].get<bool>();
            else
                Warn(where, "active: expected true or false; ignored");
        }
        if (j.contains("position")) vec("position", p.position);
        if (j.contains("rotation")) {
            glm::quat q;
            if (Codec<glm::quat>::Read(j["rotation"], q, ctx))
                p.rotation = q;
            else
                Warn(where, "rotation: " + ctx.error + "; ignored");
        }
        if (j.contains("scale")) {
            if (j["scale"].is_number())
                p.scale = glm::vec3(j["scale"].get<float>());
            else
                vec("scale", p.scale);
        }
    }

    bool ParseNode(const Json& j, Node& n, const std::string& parentWhere) {
        if (!j.is_object()) {
            Warn(parentWhere, "an object entry must be a JSON object; skipped");
            return false;
        }
        static const std::set<std::string, std::less<>> kKeys = {
            "name",  "tag",        "layer",    "active", "position", "rotation",
            "scale", "components", "children", "prefab", "overrides"};
        if (j.contains("name")) {
            if (j["name"].is_string())
                n.props.name = j["name"].get<std::string>();
            else
                Warn(parentWhere, "name: expected a string; ignored");
        }
        if (auto it = j.find("prefab"); it != j.end()) {
            if (!it->is_string()) {
                Warn(parentWhere, "prefab: expected a resource path; skipped");
                return false;
            }
            std::string path = BarePath(it->get<std::string>());
            auto& stack = LoadingStack();
            if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
                Warn(parentWhere, "prefab '" + path + "' contains itself; skipped");
                return false;
            }
            n.instanceOf = Resources::TryLoad<Prefab>(path);
            if (!n.instanceOf || n.instanceOf->isScene() || n.instanceOf->rootCount() != 1) {
                Warn(parentWhere, "prefab '" + path + "' " +
                                      (n.instanceOf ? "is a scene" : "could not be loaded") + "; skipped");
                return false;
            }
        } else if (j.contains("overrides")) {
            Warn(parentWhere, "overrides without a prefab ignored");
        }
        std::string where = (parentWhere.empty() ? "" : parentWhere + "/") + EffectiveName(n);
        ParseProps(j, n.props, where);
        for (auto k = j.begin(); k != j.end(); ++k)
            if (!kKeys.count(k.key())) Warn(where, "unknown key '" + k.key() + "' ignored");

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array())
                Warn(where, "components: expected an array; ignored");
            else
                for (const Json& c : *it) ParseComponent(c, n.components, where);
        }
        if (n.instanceOf)
            if (auto it = j.find("overrides"); it != j.end()) ParseOverrides(*it, n, where);
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array())
                Warn(where, "children: expected an array; ignored");
            else
                for (const Json& c : *it) {
                    Node child;
                    if (ParseNode(c, child, where)) n.children.push_back(std::move(child));
                }
        }
        return true;
    }

    void ParseComponent(const Json& j, std::vector<ComponentDesc>& out, const std::string& where) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            Warn(where, "a component needs {\"type\": \"TypeName\", ...}; skipped");
            return;
        }
        const std::string& name = j["type"].get_ref<const std::string&>();
        const TypeInfo* t = Registry::Find(name);
        if (!t || t->isAbstract()) {
            Warn(where, (t ? "abstract component type '" : "unknown component type '") + name + "'; skipped");
            return;
        }
        ComponentDesc d;
        d.type = t;
        d.where = where;
        if (!ReadEnabled(j, d)) return;
        d.pending = &j;
        out.push_back(std::move(d));
    }

    bool ReadEnabled(const Json& j, ComponentDesc& d) {
        if (auto it = j.find("enabled"); it != j.end()) {
            if (!it->is_boolean())
                Warn(d.where, d.type->name() + ".enabled: expected true or false; ignored");
            else
                d.enabled = it->get<bool>();
        }
        return true;
    }

    void ParseOverrides(const Json& j, Node& n, const std::string& where) {
        if (!j.is_object()) {
            Warn(where, "overrides: expected an object of paths; ignored");
            return;
        }
        const Node& nestedRoot = RootOf(*n.instanceOf);
        for (auto it = j.begin(); it != j.end(); ++it) {
            Override o;
            o.path = it.key();
            o.where = where + (o.path.empty() ? "" : "/" + o.path);
            const Node* target = WalkDesc(&nestedRoot, SplitPath(o.path), 0);
            if (!target) {
                Warn(where, "overrides: no object at '" + o.path + "'; skipped");
                continue;
            }
            const Json& body = it.value();
            if (!body.is_object()) {
                Warn(o.where, "an override must be a JSON object; skipped");
                continue;
            }
            static const std::set<std::string, std::less<>> kKeys = {
                "tag", "layer", "active", "position", "rotation", "scale", "components"};
            for (auto k = body.begin(); k != body.end(); ++k)
                if (!kKeys.count(k.key()))
                    Warn(o.where,
                         "unknown override key '" + k.key() + "' ignored" +
                             (k.key() == "name" ? " (an instance is renamed by its own \"name\")" : ""));
            ParseProps(body, o.props, o.where);
            if (auto c = body.find("components"); c != body.end()) {
                if (!c->is_object())
                    Warn(o.where, "override components: expected {\"Type\": {fields}}; ignored");
                else
                    for (auto ci = c->begin(); ci != c->end(); ++ci) ParseComponentOverride(ci, *target, o);
            }
            n.overrides.push_back(std::move(o));
        }
    }

    void ParseComponentOverride(Json::const_iterator ci, const Node& target, Override& o) {
        ComponentOverride co;
        std::string key = ci.key();
        if (size_t b = key.find('['); b != std::string::npos && key.back() == ']') {
            co.index = std::atoi(key.c_str() + b + 1);
            key.resize(b);
        }
        co.typeName = key;
        const TypeInfo* t = Registry::Find(key);
        if (!t) {
            Warn(o.where, "unknown component type '" + key + "' in overrides; skipped");
            return;
        }
        if (!HasComponent(target, key)) {
            Warn(o.where, "overrides: no component " + key + " to override; skipped");
            return;
        }
        if (!ci.value().is_object()) {
            Warn(o.where, "override of " + key + ": expected an object of fields; skipped");
            return;
        }
        co.desc.type = t;
        co.desc.where = o.where;
        ReadEnabled(ci.value(), co.desc);
        co.desc.pending = &ci.value();
        o.components.push_back(std::move(co));
    }

    void DecodeNode(Node& n, const DescScope& scope) {
        for (ComponentDesc& c : n.components) Decode(c, scope);
        for (Override& o : n.overrides)
            for (ComponentOverride& c : o.components) Decode(c.desc, scope);
        for (Node& c : n.children) DecodeNode(c, scope);
    }

    void Decode(ComponentDesc& d, const DescScope& scope) {
        const Json& j = *d.pending;
        d.pending = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = d.type->FindField(it.key());
            std::string field = d.type->name() + "." + it.key();
            if (!f) {
                Warn(d.where, "unknown field " + field + "; skipped");
                continue;
            }
            if (!f->writable()) {
                Warn(d.where, field + " is read-only; skipped");
                continue;
            }
            ReadContext ctx(_d.source, &scope);
            std::unique_ptr<FieldValue> v = f->Decode(it.value(), ctx);
            if (!v) {
                Warn(d.where, field + ": " + ctx.error + "; skipped");
                continue;
            }
            d.values.push_back({f, std::move(v)});
        }
        // Apply in registration order, whatever the order in the file.
        const auto& all = d.type->fields();
        auto rank = [&](const FieldInfo* f) { return std::find(all.begin(), all.end(), f) - all.begin(); };
        std::sort(d.values.begin(), d.values.end(),
                  [&](const ComponentDesc::Value& a, const ComponentDesc::Value& b) {
                      return rank(a.field) < rank(b.field);
                  });
    }

    Prefab::Data& _d;
};

std::shared_ptr<Prefab> LoadPrefabFile(const AssetFile& f) {
    std::string text;
    std::string source = f.path + f.file.extension().string();
    if (!ReadWholeFile(f.file, text)) {
        PLOG_WARN("data", source << ": cannot read the file");
        return nullptr;
    }
    LoadingStack().push_back(f.path);
    PrefabRef p = Prefab::ParseText(text, source);
    LoadingStack().pop_back();
    return p;
}

}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(Prefab, &LoadPrefabFile, ".json");

PrefabRef Prefab::Parse(const Json& j, std::string_view source) {
    PrefabRef p(new Prefab());
    p->_data->source = std::string(source);
    Parser parser(*p->_data);
    if (!parser.ParseFile(j) || p->_data->roots.empty()) {
        if (p->_data->roots.empty() && j.is_object())
            PLOG_WARN("data", source << ": no objects to instantiate");
        return nullptr;
    }
    return p;
}

PrefabRef Prefab::ParseText(std::string_view text, std::string_view source) {
    std::optional<Json> j = ParseJson(text, source);
    if (!j) return nullptr;
    return Parse(*j, source);
}

std::string Prefab::rootName() const {
    return _data->roots.empty() ? "" : EffectiveName(_data->roots.front());
}

// ---- instantiation ----

namespace {

// The objects of one instance of one file, which its references point into.
class Scope final : public RefScope {
  public:
    GameObject* root = nullptr;      // a prefab's root
    std::vector<GameObject*> roots;  // a scene's roots
    bool scene = false;

    GameObject* FindObject(std::string_view path) const override {
        if (!scene) {
            if (!root) return nullptr;
            if (path.empty()) return root;
            Transform* t = root->transform()->Find(path);
            return t ? t->gameObject() : nullptr;
        }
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

Component* FindNthComponent(GameObject* go, std::string_view typeName, int index) {
    for (auto& c : go->components()) {
        if (c->destroyPending() || dynamic_cast<Transform*>(c.get())) continue;
        if (TypeMatches(Registry::TypeOf(*c), typeName) && index-- == 0) return c.get();
    }
    return nullptr;
}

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

class Builder {
  public:
    GameObject* BuildPrefab(const Prefab& p, Transform* parent) {
        Scope& s = _scopes.emplace_back();
        return BuildNode(p.data(), RootOf(p), parent, s);
    }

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
        for (const Deferred& d : _deferred) {
            Component* c = d.target.get();
            if (!c) continue;
            ReadContext ctx(d.file->source, d.scope);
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
    struct Deferred {
        Ref<Component> target;
        const ComponentDesc::Value* value;
        const Scope* scope;
        const Prefab::Data* file;
        const std::string& where;
    };

    GameObject* BuildNode(const Prefab::Data& file, const Node& n, Transform* parent, Scope& scope) {
        GameObject* go;
        if (n.instanceOf) {
            go = BuildPrefab(*n.instanceOf, parent);
            if (!go) return nullptr;
        } else {
            go = Engine::current().scene().CreateGameObject(n.props.name ? *n.props.name : "GameObject",
                                                            parent);
        }
        if (!scope.scene && !scope.root) scope.root = go;
        ApplyProps(n.props, go);
        for (const ComponentDesc& d : n.components) {
            std::unique_ptr<Component> c = d.type->Create();
            Component* raw = go->AddComponent(std::move(c));
            ApplyValues(file, d, raw, scope);
        }
        for (const Override& o : n.overrides) ApplyOverride(file, o, go, scope);
        for (const Node& c : n.children) BuildNode(file, c, go->transform(), scope);
        return go;
    }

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
            if (Component* c = FindNthComponent(target, co.typeName, co.index)) {
                ApplyValues(file, co.desc, c, scope);
            } else if (!o.reported) {
                o.reported = true;
                PLOG_WARN("data", file.source << ": " << o.where << ": no component " << co.typeName << "["
                                              << co.index << "] to override");
            }
        }
    }

    std::deque<Scope> _scopes;
    std::vector<Deferred> _deferred;
};

// Opens a batch on the current scene and closes it when done, so creation hooks run after the build.
class Batch {
  public:
    Batch() : _scene(Engine::current().scene()) { _scene.BeginBatch(); }
    ~Batch() { _scene.EndBatch(); }

  private:
    Scene& _scene;
};

GameObject* InstantiatePrefab(const PrefabRef& prefab, const glm::vec3* position, const glm::quat* rotation,
                              Transform* parent) {
    if (!prefab) return nullptr;
    if (prefab->isScene()) {
        PLOG_WARN("data", prefab->data().source << ": a scene is loaded with LoadScene, not instantiated");
        return nullptr;
    }
    Ref<GameObject> result;
    {
        Batch batch;
        Builder b;
        GameObject* go = b.BuildPrefab(*prefab, parent);
        if (go && position) go->transform()->SetPositionAndRotation(*position, *rotation);
        b.Finish();
        result = go;
    }
    return result.get();
}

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
    Object* Map(Object* o) const override {
        auto it = _map.find(o);
        return it == _map.end() ? o : it->second;
    }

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

GameObject* CloneLive(const GameObject* original, const glm::vec3* position, const glm::quat* rotation,
                      Transform* parent, Cloner& cloner) {
    if (!original || !original->handle()->alive) return nullptr;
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

void WriteNode(const GameObject* go, Json& out, WriteContext& ctx, bool withReadOnly) {
    out = Json::object();
    out["name"] = go->name();
    if (go->tag() != "Untagged") out["tag"] = go->tag();
    if (go->layer() != 0) out["layer"] = go->layer();
    if (!go->activeSelf()) out["active"] = false;
    const Transform* t = go->transform();
    if (t->localPosition() != glm::vec3(0)) Codec<glm::vec3>::Write(t->localPosition(), out["position"], ctx);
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
        copy = dynamic_cast<Component*>(c.Map(const_cast<Component*>(component)));
    }
    return copy.get();
}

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
