#pragma once
// Private to platform/data: the parsed description of a prefab, shared by its parser and its
// instantiation. Never include it from elsewhere.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/data/prefab.h"
#include "platform/data/registry.h"

namespace platform {
namespace prefab_detail {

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
    bool inert = false;             // its type says so of these values, and none points at an object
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
    // Every component below it (its template's included) is inert: it may be built later than the rest.
    bool inert = false;
    // A reference of its file points at it or below it: it is built with the rest.
    bool referenced = false;
};

}  // namespace prefab_detail

struct Prefab::Data {
    std::string source;  // the file, for log lines
    bool scene = false;
    std::vector<prefab_detail::Node> roots;
    size_t objectCount = 0;
};

namespace prefab_detail {

inline const Node& RootOf(const Prefab& p) {
    return p.data().roots.front();
}

inline std::string EffectiveName(const Node& n) {
    if (n.props.name) return *n.props.name;
    if (n.instanceOf) return EffectiveName(RootOf(*n.instanceOf));
    return "GameObject";
}

// Children as an instance has them: the nested prefab's, then the ones the file adds.
template <class F>
inline void ForEachChild(const Node& n, F&& f) {
    if (n.instanceOf) ForEachChild(RootOf(*n.instanceOf), f);
    for (const Node& c : n.children) f(c);
}

inline bool TypeMatches(const TypeInfo* t, std::string_view name) {
    if (!t) return false;
    if (t->name() == name) return true;
    const TypeInfo* wanted = Registry::Find(name);
    return wanted && t->IsA(*wanted);
}

inline bool HasComponent(const Node& n, std::string_view name) {
    for (const ComponentDesc& c : n.components)
        if (TypeMatches(c.type, name)) return true;
    return n.instanceOf && HasComponent(RootOf(*n.instanceOf), name);
}

inline std::vector<std::string_view> SplitPath(std::string_view path) {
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

inline const Node* FindChild(const Node& n, std::string_view name) {
    const Node* found = nullptr;
    ForEachChild(n, [&](const Node& c) {
        if (!found && EffectiveName(c) == name) found = &c;
    });
    return found;
}

inline const Node* WalkDesc(const Node* n, const std::vector<std::string_view>& segs, size_t from) {
    for (size_t i = from; n && i < segs.size(); ++i) n = FindChild(*n, segs[i]);
    return n;
}

}  // namespace prefab_detail
}  // namespace platform
