#include "platform/data/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace platform {

namespace {

struct Tables {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    uint64_t version = 1;  // grows with every registration, so flattened field lists refresh
};

Tables& tables() {
    static Tables t;
    return t;
}

const std::string* NameOfComponent(const Component& c) {
    const TypeInfo* info = Registry::TypeOf(c);
    return info ? &info->name() : nullptr;
}

[[maybe_unused]] const bool g_namerInstalled = (Component::SetTypeNamer(&NameOfComponent), true);

}  // namespace

// ---- TypeInfo ----

const TypeInfo* TypeInfo::base() const {
    if (_baseType == std::type_index(typeid(void))) return nullptr;
    return Registry::Find(_baseType);
}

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
    std::unique_ptr<Component> c = _factory();
    c->SetTypeName(_name);
    return c;
}

void TypeInfo::AddField(std::unique_ptr<FieldInfo> f) {
    assert(!FindField(f->name()) && "a field name is registered twice on one type");
    _own.push_back(std::move(f));
    ++tables().version;
}

const std::vector<const FieldInfo*>& TypeInfo::fields() const {
    uint64_t v = tables().version;
    if (_allVersion != v) {
        _all.clear();
        // Bases first; a registered base that registers later still joins here.
        std::vector<const TypeInfo*> chain;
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

TypeInfo* Registry::Add(std::unique_ptr<TypeInfo> info) {
    auto& t = tables();
    if (t.byName.count(info->name()) || t.byType.count(info->type())) {
        PLOG_ERROR("data", "type registry: '" << info->name() << "' is registered twice; keeping the first");
        return nullptr;
    }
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
    if (root ? g != root : !sceneRoots) return false;
    path.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return true;
}

namespace detail {

double FloatForJson(float v) {
    if (!std::isfinite(v)) return double(v);
    char buf[32];
#ifdef __EMSCRIPTEN__
    // Its C++ library has no floating-point to_chars: the fewest digits that read back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
#else
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
#endif
    return std::strtod(buf, nullptr);
}

std::string_view JsonKind(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

bool ReadNumber(const Json& j, double& out, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.error = "expected a number, got " + std::string(JsonKind(j));
        return false;
    }
    out = j.get<double>();
    return true;
}

bool ReadWholeNumber(const Json& j, double lo, double hi, long long& out, ReadContext& ctx) {
    auto outOfRange = [&] {
        ctx.error = "the number " + j.dump() + " is out of range (" +
                    std::to_string(static_cast<long long>(lo)) + " to " +
                    std::to_string(static_cast<unsigned long long>(hi)) + ")";
        return false;
    };
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) || double(u) > hi)
            return outOfRange();
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        if (double(v) < lo || double(v) > hi) return outOfRange();
        out = v;
        return true;
    }
    double d;
    if (!ReadNumber(j, d, ctx)) return false;
    if (!std::isfinite(d) || std::trunc(d) != d) {
        ctx.error = "expected a whole number";
        return false;
    }
    // 2^63 itself is out of reach of long long; `hi` may have rounded up to it.
    if (d < lo || d > hi || d >= 9223372036854775808.0) return outOfRange();
    out = static_cast<long long>(d);
    return true;
}

bool ReadFloats(const Json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || int(j.size()) != n) {
        ctx.error = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number()) {
            ctx.error = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = j[size_t(i)].get<float>();
    }
    return true;
}

void WriteFloats(const float* v, int n, Json& out) {
    out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back(FloatForJson(v[i]));
}

bool ParseHexColor(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + 3 + i) return false;
        ch[i / 2] = float(v) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool ReadRefSpec(const Json& j, std::string& path, std::string& component, bool& isNull, ReadContext& ctx) {
    isNull = j.is_null();
    if (isNull) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.error = "expected a reference {\"ref\": \"Child/Path\"}";
        return false;
    }
    path = j["ref"].get_ref<const std::string&>();
    component.clear();
    if (auto it = j.find("component"); it != j.end()) {
        if (!it->is_string()) {
            ctx.error = "\"component\" of a reference must be a type name";
            return false;
        }
        component = it->get<std::string>();
    }
    return true;
}

void WriteRefSpec(const std::string& path, std::string_view component, Json& out) {
    out = Json{{"ref", path}};
    if (!component.empty()) out["component"] = std::string(component);
}

bool ReadAssetSpec(const Json& j, std::string& path, bool& isNull, ReadContext& ctx) {
    isNull = j.is_null();
    if (isNull) return true;
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
        ctx.error = "expected an asset {\"asset\": \"Folder/Name\"}";
        return false;
    }
    path = j["asset"].get_ref<const std::string&>();
    return true;
}

void WriteAssetSpec(const std::string& path, Json& out) {
    out = Json{{"asset", path}};
}

bool ReadIfString(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

void WriteString(const std::string& s, Json& out) {
    out = s;
}
void WriteInteger(long long v, Json& out) {
    out = v;
}
void WriteNull(Json& out) {
    out = nullptr;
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
