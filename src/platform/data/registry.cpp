/*
 * Keeps the process-wide table of component types and answers lookups by name or by C++ type.
 * Registration enters a type in both maps, then its fields are added one by one, and each step
 * raises a shared version number. A type's flattened field list is a cache stamped with that
 * number, so it is rebuilt on the first read after a registration. Base types are stored as type
 * indexes and looked up when needed, so a derived type may register before its base. The remaining
 * helpers turn object references into paths and find components by type name.
 */
#include "platform/data/registry.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/data/json.h"

namespace platform {

namespace {

struct Tables {
    // Owns the entries; byType only points at them. The transparent std::less<> lets Find search
    // with a string_view without building a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    uint64_t version = 1;  // grows with every registration, so flattened field lists refresh
};

// A function-local static is built on first use, so registrations running during static
// initialisation in other source files find it ready.
Tables& tables() {
    static Tables t;
    return t;
}

const std::string* NameOfComponent(const Component& c) {
    const TypeInfo* info = Registry::TypeOf(c);
    return info ? &info->name() : nullptr;
}

// The comma expression installs the namer during static initialisation, then yields true for the
// bool.
[[maybe_unused]] const bool g_namerInstalled = (Component::SetTypeNamer(&NameOfComponent), true);

}  // namespace

// ---- TypeInfo ----

const TypeInfo* TypeInfo::base() const {
    if (_baseType == std::type_index(typeid(void))) return nullptr;
    return Registry::Find(_baseType);
}

// The nearest type with a predicate decides: if a derived type's predicate returns false, its base
// is not asked.
bool TypeInfo::InertWith(const Json& fields) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t->_inert) return t->_inert(fields);
    return false;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    if (!_factory) return nullptr;
    std::unique_ptr<Component> c(_factory());
    c->SetTypeName(_name);
    return c;
}

// The duplicate check goes through fields(), so it also covers names inherited from a base that is
// already set and registered.
void TypeInfo::AddField(std::unique_ptr<FieldInfo> f) {
    assert(!FindField(f->name()) && "a field name is registered twice on one type");
    _own.push_back(std::move(f));
    ++tables().version;
}

// The returned reference is to the cache itself, so a later registration followed by another call
// changes its contents. Versions start at 1 and _allVersion at 0, so the first call always builds.
const std::vector<const FieldInfo*>& TypeInfo::fields() const {
    uint64_t v = tables().version;
    if (_allVersion != v) {
        _all.clear();
        // Bases first; a registered base that registers later still joins here.
        std::vector<const TypeInfo*> chain;
        // The limit of 64 ends the walk even if the base links form a loop.
        for (const TypeInfo* t = this; t && chain.size() < 64; t = t->base()) chain.push_back(t);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (auto& f : (*it)->_own) _all.push_back(f.get());
        _allVersion = v;
    }
    return _all;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const FieldInfo* f : fields())
        if (f->name() == name) return f;
    return nullptr;
}

// ---- Registry ----

const TypeInfo* Registry::Find(std::string_view name) {
    auto& t = tables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto& t = tables();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : tables().byName) out.push_back(info.get());
    return out;
}

TypeInfo* Registry::Add(std::string name, std::type_index type, TypeInfo::Factory factory) {
    auto info = std::make_unique<TypeInfo>(std::move(name), type, factory);
    auto& t = tables();
    // Either clash refuses the entry, so one C++ type cannot be registered under two names.
    if (t.byName.count(info->name()) || t.byType.count(info->type())) {
        PLOG_ERROR("data", "type registry: '" << info->name() << "' is registered twice; keeping the first");
        return nullptr;
    }
    // Taken before info is moved into byName; the object's address stays the same after the move.
    TypeInfo* raw = info.get();
    t.byType.emplace(raw->type(), raw);
    t.byName.emplace(raw->name(), std::move(info));
    ++t.version;
    return raw;
}

std::string Registry::NameFromSpelling(std::string_view spelled) {
    return detail::NameFromSpelling(spelled);
}

namespace detail {
std::string NameFromSpelling(std::string_view spelled) {
    size_t p = spelled.rfind("::");
    if (p != std::string_view::npos) spelled.remove_prefix(p + 2);
    while (!spelled.empty() && spelled.front() == ' ') spelled.remove_prefix(1);
    return std::string(spelled);
}
}  // namespace detail

// ---- codec helpers ----

bool WriteContext::PathTo(const GameObject* target, std::string& path) const {
    std::vector<const GameObject*> chain;
    const GameObject* g = target;
    for (; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
        if (g == root) break;
        chain.push_back(g);
    }
    // With a root, the climb must have ended on it. For A/B/C with root A, the path is "B/C"; the
    // root itself gives an empty path. On failure, path is left untouched.
    if (root ? g != root : !sceneRoots) return false;
    path.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return true;
}

namespace detail {

namespace {
class DeferredValue final : public FieldValue {
  public:
    DeferredValue(const FieldInfo& field, Json j) : _field(field), _json(std::move(j)) {}
    bool Apply(Component& c, ReadContext& ctx) const override { return _field.Read(c, _json, ctx); }

  private:
    // Held by reference, so the field must outlive this value; the JSON is an own copy, decoded
    // again at each Apply.
    const FieldInfo& _field;
    Json _json;
};
}  // namespace

std::unique_ptr<FieldValue> DeferValue(const FieldInfo& field, const Json& j) {
    return std::make_unique<DeferredValue>(field, j);
}

Component* FindComponentByTypeName(GameObject* go, std::string_view typeName) {
    if (!go) return nullptr;
    if (typeName == "Transform") return go->transform();
    for (auto& c : go->components())
        if (!c->destroyPending() && c->typeName() == typeName) return c.get();
    // A base type's name picks the first component derived from it.
    if (const TypeInfo* wanted = Registry::Find(typeName))
        for (auto& c : go->components())
            if (const TypeInfo* t = Registry::TypeOf(*c); t && !c->destroyPending() && t->IsA(*wanted))
                return c.get();
    return nullptr;
}

}  // namespace detail

}  // namespace platform
