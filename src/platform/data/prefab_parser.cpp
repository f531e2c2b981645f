// The prefab parser: JSON into descriptions, checked against the registry while the file is read, so
// instantiating never re-reads JSON.
#include <algorithm>
#include <optional>
#include <set>

#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/prefab_internal.h"
#include "platform/data/resources.h"

namespace platform {

using namespace prefab_detail;

namespace {

// Checks references against the description while the file is parsed (nothing exists yet).
class DescScope final : public RefScope {
  public:
    explicit DescScope(const Prefab::Data& d) : _d(d) {}
    GameObject* FindObject(std::string_view) const override { return nullptr; }
    bool parsing() const override { return true; }
    // Walks the description as Scope::FindObject later walks the live objects. In a scene,
    // "Map/Door" splits into two segments: the first picks a root and the walk goes on from index
    // 1. In a prefab it starts at index 0 below the root, so an empty path is the root; in a scene
    // an empty path fails.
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
        // Transform is let through by name because components listed in a file are what
        // HasComponent searches, and an object has its transform without listing it. For the
        // others a subtype is enough.
        if (!component.empty() && component != "Transform" && !HasComponent(*n, component)) {
            why = "'" + std::string(path) + "' has no component " + std::string(component);
            return false;
        }
        return true;
    }

  private:
    const Prefab::Data& _d;
};

// Makes the different spellings of a path equal: "/Prefabs/Bomb.json" and "Prefabs/Bomb" both give
// "Prefabs/Bomb". A path that is nothing but ".json" is kept, as the size must be above 5.
std::string BarePath(std::string_view p) {
    while (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p.size() > 5 && p.substr(p.size() - 5) == ".json") p.remove_suffix(5);
    return std::string(p);
}

// Works in two passes. ParseNode builds the tree of objects and leaves each component's fields as
// a pointer to its JSON; DecodeNode then reads those fields with the whole tree in place. The JSON
// given to ParseFile must therefore stay alive and unchanged until it returns.
class Parser {
  public:
    explicit Parser(Prefab::Data& d) : _d(d) {}

    // The "objects" key alone decides between scene and prefab. A bad entry in a scene is dropped
    // and the rest is kept, but a prefab has one root, so a bad one fails the file. A scene left
    // with no roots still returns true; Parse turns it down.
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
        // ParseNode's false only drops the one child that was too deep, and its ancestors still
        // succeed. This flag is what turns that into a refusal of the whole file.
        if (_tooDeep) return false;
        // Field values last: references are checked against the whole file.
        DescScope scope(_d);
        for (Node& r : _d.roots) DecodeNode(r, scope);
        // The paths were collected by DecodeNode, so this has to follow it. Scenes are left out
        // because only a prefab instance passes its file to Builder as the outer one, and without
        // that no child is put off.
        if (!_d.scene)
            for (const std::string& path : _refPaths) MarkReferenced(_d.roots.front(), SplitPath(path));
        for (const Node& r : _d.roots) _d.objectCount += CountObjects(r);
        return true;
    }

  private:
    // Counts levels within one file. With 99 levels open the hundredth object is still read; with
    // 100 open the next is refused. A nested prefab is parsed by its own Parser and starts again
    // from 0.
    static constexpr int kMaxObjectDepth = 100;
    int _depth = 0;
    bool _tooDeep = false;

    void Warn(const std::string& where, const std::string& what) {
        PLOG_WARN("data", _d.source << ": " << (where.empty() ? "" : where + ": ") << what);
    }

    // An instance adds no object for itself, since its root is the template's root. A template of
    // 3 objects with 2 plain children added gives 5.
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
            // The type test has to come first, because get<int> throws on a string. A number such
            // as 1.5 is refused by it as well.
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
            // One number scales all three axes: 2 becomes (2, 2, 2).
            if (j["scale"].is_number())
                p.scale = glm::vec3(j["scale"].get<float>());
            else
                vec("scale", p.scale);
        }
    }

    // False tells the caller to drop this node with everything below it; `n` may be half filled by
    // then and must not be used. Most bad keys only cost a log line, but a bad "prefab" drops the
    // node.
    bool ParseNode(const Json& j, Node& n, const std::string& parentWhere) {
        // Every later walk of the tree (building, copying, destroying) recurses too: a file nested
        // deeper than any real content is refused whole, with one line, before it can exhaust the stack.
        if (_depth >= kMaxObjectDepth) {
            // Logged for the first such object only, however many siblings are as deep. The path
            // may hold a hundred names, so it is cut to 200 characters.
            if (!_tooDeep)
                Warn(parentWhere.substr(0, 200) + (parentWhere.size() > 200 ? "..." : ""),
                     "objects nested more than " + std::to_string(kMaxObjectDepth) +
                         " deep; the file is not loaded");
            _tooDeep = true;
            return false;
        }
        // Counts down in a destructor because this function returns from several places. One
        // missed decrement would make later siblings look deeper than they are.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(d) { ++depth; }
            ~Level() { --depth; }
        } level(_depth);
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
        // Read before the other properties because an instance without a name of its own takes the
        // template's, and the log lines below need that name.
        if (auto it = j.find("prefab"); it != j.end()) {
            if (!it->is_string()) {
                Warn(parentWhere, "prefab: expected a resource path; skipped");
                return false;
            }
            std::string path = BarePath(it->get<std::string>());
            // Asked before the load. If A uses B and B uses A, loading A again from inside its own
            // load would recurse without end; a non-empty chain means the path is already part of
            // one.
            if (std::string chain = Resources::CycleThrough(typeid(Prefab), path); !chain.empty()) {
                Warn(parentWhere, "prefab '" + path + "' contains itself (a cycle of asset references: " +
                                      chain + "); skipped");
                return false;
            }
            n.instanceOf = Resources::TryLoad<Prefab>(path);
            // RootOf takes roots.front() without a check. This test is what makes that valid for
            // the template of each node that is kept.
            if (!n.instanceOf || n.instanceOf->isScene() || n.instanceOf->rootCount() != 1) {
                Warn(parentWhere, "prefab '" + path + "' " +
                                      (n.instanceOf ? "is a scene" : "could not be loaded") + "; skipped");
                return false;
            }
        } else if (j.contains("overrides")) {
            Warn(parentWhere, "overrides without a prefab ignored");
        }
        // Grows into a path such as "Map/Door" for log lines. EffectiveName needs the name and the
        // template, so both are read above.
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
                    // Filled apart from the list and moved in only on success, so a failed child
                    // leaves no half-read entry behind.
                    Node child;
                    if (ParseNode(c, child, where)) n.children.push_back(std::move(child));
                }
        }
        return true;
    }

    // Settles the type only and leaves the fields to Decode. A component skipped here is missing
    // from the description, so a reference that asks for it on this object fails its check later.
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

    // A value that is not a boolean drops the flag alone. `enabled` stays empty, and ApplyValues
    // then leaves the component's state as it is.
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
            // Searches the template, nested templates included, not the children this node adds;
            // those are set directly where they are written. The key "" has no segments, so the
            // walk stays at the template's root.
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
            // A name is not accepted here. Override paths are looked up by live names, one
            // override after another, so a rename could hide an object from a later path.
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
        // For "Light[1]" the bracket is at 5: atoi reads from the 1 and stops at "]", giving index
        // 1, and the key is cut to "Light". A key without brackets keeps index 0.
        if (size_t b = key.find('['); b != std::string::npos && key.back() == ']') {
            co.index = std::atoi(key.c_str() + b + 1);
            key.resize(b);
        }
        co.typeName = key;
        // Unlike ParseComponent this allows an abstract type. Nothing is created from it; it only
        // has to match a component that the target already has.
        const TypeInfo* t = Registry::Find(key);
        if (!t) {
            Warn(o.where, "unknown component type '" + key + "' in overrides; skipped");
            return;
        }
        // Makes sure there is at least one match but does not check the index. One that is too
        // high is reported when the override is applied to a live object.
        if (!HasComponent(target, key)) {
            Warn(o.where, "overrides: no component " + key + " to override; skipped");
            return;
        }
        if (!ci.value().is_object()) {
            Warn(o.where, "override of " + key + ": expected an object of fields; skipped");
            return;
        }
        // This is the type named in the key, which may be a base of the component's real type.
        // Decode looks fields up on it, so a field known only to the subtype is reported as
        // unknown.
        co.desc.type = t;
        co.desc.where = o.where;
        ReadEnabled(ci.value(), co.desc);
        co.desc.pending = &ci.value();
        o.components.push_back(std::move(co));
    }

    // Works out `inert` from the bottom up while it decodes. A node starts from its template's
    // result, or from true without one, and any component, override or child that is not inert
    // turns it false. A plain object with no components is therefore inert.
    void DecodeNode(Node& n, const DescScope& scope) {
        n.inert = !n.instanceOf || RootOf(*n.instanceOf).inert;
        for (ComponentDesc& c : n.components) {
            Decode(c, scope);
            n.inert &= c.inert;
        }
        for (Override& o : n.overrides)
            for (ComponentOverride& c : o.components) {
                Decode(c.desc, scope);
                n.inert &= c.desc.inert;
            }
        for (Node& c : n.children) {
            DecodeNode(c, scope);
            n.inert &= c.inert;
        }
    }

    // The file's own objects along a reference's path (an instance's insides are its template's).
    static void MarkReferenced(Node& root, const std::vector<std::string_view>& segs) {
        Node* n = &root;
        n->referenced = true;
        for (std::string_view seg : segs) {
            auto it = std::find_if(n->children.begin(), n->children.end(),
                                   [&](const Node& c) { return EffectiveName(c) == seg; });
            if (it == n->children.end()) return;
            n = &*it;
            n->referenced = true;
        }
    }

    // Goes down through objects and arrays because a field may hold its references in a list or a
    // nested value. It only gathers the paths; ParseFile marks the nodes once the whole file is
    // decoded.
    void CollectRefPaths(const Json& j) {
        if (j.is_object()) {
            if (auto it = j.find("ref"); it != j.end() && it->is_string()) _refPaths.push_back(*it);
            for (const Json& v : j) CollectRefPaths(v);
        } else if (j.is_array()) {
            for (const Json& v : j) CollectRefPaths(v);
        }
    }

    // Turns a component's JSON into typed values. A field that is unknown, read-only or unreadable
    // is dropped with a log line and the component keeps the rest.
    void Decode(ComponentDesc& d, const DescScope& scope) {
        const Json& j = *d.pending;
        // Cleared because the JSON belongs to the caller and may be gone after Parse, while this
        // description lives on.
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
            // The scope goes along so that a reference can be checked against the finished tree.
            // That is why no field is decoded before all roots are in place.
            ReadContext ctx(_d.source, &scope);
            std::unique_ptr<FieldValue> v = f->Decode(it.value(), ctx);
            if (!v) {
                Warn(d.where, field + ": " + ctx.error + "; skipped");
                continue;
            }
            if (f->hasRefs()) CollectRefPaths(it.value());
            d.values.push_back({f, std::move(v)});
        }
        // One field with references is enough to make the component not inert, whatever its type
        // answers.
        d.inert = d.type->InertWith(j) && std::none_of(d.values.begin(), d.values.end(),
                                                       [](const auto& v) { return v.field->hasRefs(); });
        // Apply in registration order, whatever the order in the file.
        const auto& all = d.type->fields();
        // Rank is the position in the type's field list. With fields a, b, c and a file that gives
        // c before a, the ranks are 2 and 0, so a is applied first. Setters can then rely on one
        // order, except that Builder still leaves fields with references to the end.
        auto rank = [&](const FieldInfo* f) { return std::find(all.begin(), all.end(), f) - all.begin(); };
        std::sort(d.values.begin(), d.values.end(),
                  [&](const ComponentDesc::Value& a, const ComponentDesc::Value& b) {
                      return rank(a.field) < rank(b.field);
                  });
    }

    Prefab::Data& _d;
    std::vector<std::string> _refPaths;  // every object reference of the file
};

std::shared_ptr<Prefab> LoadPrefabFile(const AssetFile& f) {
    std::string text;
    // The extension is added for the log lines, which then name the file and not just the resource
    // path.
    std::string source = f.path + f.file.extension().string();
    if (!ReadWholeFile(f.file, text)) {
        PLOG_WARN("data", source << ": cannot read the file");
        return nullptr;
    }
    return Prefab::ParseText(text, source);
}

}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(Prefab, &LoadPrefabFile, ".json");

PrefabRef Prefab::Parse(const Json& j, std::string_view source) {
    // Uses new and not make_shared, which could not reach the private constructor.
    PrefabRef p(new Prefab());
    p->_data->source = std::string(source);
    Parser parser(*p->_data);
    // A scene that is empty, or whose entries were all skipped, passes ParseFile with no roots.
    // Turning it down here means that a Prefab returned by Parse has a first root, which RootOf
    // depends on.
    if (!parser.ParseFile(j) || p->_data->roots.empty()) {
        if (p->_data->roots.empty() && j.is_object())
            PLOG_WARN("data", source << ": no objects to instantiate");
        return nullptr;
    }
    return p;
}

PrefabRef Prefab::ParseText(std::string_view text, std::string_view source) {
    // `j` lives until Parse has returned, which the pointers kept between the parser's two passes
    // need.
    std::optional<Json> j = ParseJson(text, source);
    if (!j) return nullptr;
    return Parse(*j, source);
}

}  // namespace platform
