// The JSON side of the field codecs (codec.h): the one place that reads and writes JSON values for them, so
// that the codec templates a component instantiates compile none of the JSON library.
#include "platform/data/codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "platform/core/gameobject.h"
#include "platform/core/mathutil.h"
#include "platform/data/assetcodec.h"
#include "platform/data/json.h"
#include "platform/data/resources.h"

namespace platform {

namespace detail {

// Widening a float straight to double shows its binary error in the file: 0.1f would be written as
// 0.10000000149011612. Going through the shortest decimal text and parsing that as a double gives
// 0.1 instead, and the value still narrows back to the same float.
double FloatForJson(float v) {
    // NaN and the infinities have no decimal digits to shorten, so they pass through as they are.
    if (!std::isfinite(v)) return double(v);
    char buf[32];
#ifdef __EMSCRIPTEN__
    // Its C++ library has no floating-point to_chars: the fewest digits that read back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough for a float to survive the round trip, so the loop
        // leaves matching text in buf at the latest on its last pass; 0.1f already matches at one
        // digit.
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
#else
    // to_chars writes no terminator, and the strtod below needs one.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    *res.ptr = '\0';
#endif
    return std::strtod(buf, nullptr);
}

// The words carry their own article, so they drop straight into a message such as "expected a
// number, got a string".
std::string_view JsonKind(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

// Integers pass too and are converted to double. On failure `out` keeps its old value.
bool ReadNumber(const Json& j, double& out, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.error = "expected a number, got " + std::string(JsonKind(j));
        return false;
    }
    out = j.get<double>();
    return true;
}

// Three paths, because the library stores non-negative integers from a file as unsigned, negative
// ones as signed, and 3.0 or 1e3 as floating point. The bounds are doubles so that one function
// serves every integer type, but the 64-bit limits get rounded: the largest long long becomes
// 2^63.
bool ReadWholeNumber(const Json& j, double lo, double hi, long long& out, ReadContext& ctx) {
    auto outOfRange = [&] {
        ctx.error = "the number " + j.dump() + " is out of range (" +
                    std::to_string(static_cast<long long>(lo)) + " to " +
                    std::to_string(static_cast<unsigned long long>(hi)) + ")";
        return false;
    };
    // Must come before the is_number_integer test, which is true for unsigned values as well. `lo`
    // is not checked here because the codecs pass a type's minimum, which is zero or below. The
    // result travels in a long long, so a larger value is refused whatever `hi` says.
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
    // 3.0 is taken as 3, while 2.5 is refused.
    if (!std::isfinite(d) || std::trunc(d) != d) {
        ctx.error = "expected a whole number";
        return false;
    }
    // 2^63 itself is out of reach of long long; `hi` may have rounded up to it.
    if (d < lo || d > hi || d >= 9223372036854775808.0) return outOfRange();
    out = static_cast<long long>(d);
    return true;
}

// Elements are stored as they are checked, so a bad third element leaves the first two already
// written. The codecs therefore read into a local array and copy it to the field only on success.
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

// For "#FF8000" the loop reads FF, 80 and 00 at i = 0, 2 and 4, giving 1, 0.502 and 0; alpha keeps
// its initial 1. With nine characters a fourth pass at i = 6 fills alpha. `out` is set only when
// all pairs parse.
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + 1 + i, s.data() + 3 + i, v, 16);
        // The end pointer matters as well as the error code: for "1G" from_chars succeeds after
        // one digit and stops short of the pair's end.
        if (r.ec != std::errc() || r.ptr != s.data() + 3 + i) return false;
        ch[i / 2] = float(v) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// On null only `isNull` is set, so callers must test it before using `path` or `component`.
bool ReadRefSpec(const Json& j, std::string& path, std::string& component, bool& isNull, ReadContext& ctx) {
    isNull = j.is_null();
    if (isNull) return true;
    // The order of the tests matters: indexing a const object by a key it lacks is not allowed, so
    // contains comes first.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.error = "expected a reference {\"ref\": \"Child/Path\"}";
        return false;
    }
    path = j["ref"].get_ref<const std::string&>();
    // An empty name means that no component was named, so nothing left in the caller's string may
    // survive.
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
    // The library turns a braced pair that starts with a string into an object member, so this
    // makes {"ref": path} and not an array.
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

// Sets no error, since for ReadEnum a value that is no string is only the cue to read a number.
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
// Kept apart from WriteInteger because an unsigned value above the long long range would turn
// negative there.
void WriteUnsigned(unsigned long long v, Json& out) {
    out = v;
}
void WriteNumber(double v, Json& out) {
    out = v;
}
void WriteBool(bool v, Json& out) {
    out = v;
}

// `out` is null on every return but the last, so a true result with a null `out` means an empty
// reference, no scope to resolve in, or a parse-time check that passed.
bool ReadRef(const Json& j, RefKind kind, bool (*isType)(const Component*), Object*& out, ReadContext& ctx) {
    out = nullptr;
    std::string path, component;
    bool isNull = false;
    if (!ReadRefSpec(j, path, component, isNull, ctx)) return false;
    if (isNull || !ctx.refs) return true;
    if (ctx.refs->parsing()) {
        std::string why;
        if (!ctx.refs->Check(path, component, why)) {
            ctx.error = why;
            return false;
        }
        return true;
    }
    GameObject* go = ctx.refs->FindObject(path);
    if (!go) {
        ctx.error = "no object at '" + path + "'";
        return false;
    }
    Object* target = nullptr;
    // For the other kinds the object itself is the target and a component name is ignored.
    // `isType` is null for them, so it may be called only in the branches below.
    if (kind != RefKind::Component) {
        target = go;
    } else if (!component.empty()) {
        Component* c = FindComponentByTypeName(go, component);
        // A component found by name must also fit the field's type; otherwise the target stays
        // null and the error below reports it.
        if (c && isType(c)) target = c;
    } else {
        // The first live component of the field's type, as GameObject::GetComponent finds it.
        for (auto& c : go->components())
            if (!c->destroyPending() && isType(c.get())) {
                target = c.get();
                break;
            }
    }
    if (!target) {
        ctx.error =
            "'" + path + "' has no component " + (component.empty() ? "of the field's type" : component);
        return false;
    }
    out = target;
    return true;
}

void WriteRef(const Object* target, RefKind kind, bool named, Json& out, WriteContext& ctx) {
    const GameObject* go = nullptr;
    const Component* c = nullptr;
    if (kind == RefKind::Component) {
        c = static_cast<const Component*>(target);
        go = c ? c->gameObject() : nullptr;
    } else {
        // An Object field can hold something other than a game object; the cast then gives null
        // and null is written, matching ReadRef, which resolves such fields to game objects only.
        go = dynamic_cast<const GameObject*>(target);
    }
    std::string path;
    // Also guards the use of `c` below: for a component, a non-null `go` implies a non-null `c`.
    if (!go || !ctx.PathTo(go, path)) {
        WriteNull(out);
        return;
    }
    WriteRefSpec(path, named ? std::string_view(c->typeName()) : std::string_view(), out);
}

bool ReadAsset(const Json& j, std::type_index type, std::shared_ptr<void>& out, ReadContext& ctx) {
    out.reset();
    std::string path;
    bool isNull = false;
    if (!ReadAssetSpec(j, path, isNull, ctx)) return false;
    if (isNull) return true;
    // Said here, so the one line the caller writes names the field and the whole loop.
    if (std::string chain = Resources::CycleThrough(type, path); !chain.empty()) {
        ctx.error = "a cycle of asset references: " + chain;
        return false;
    }
    out = Resources::LoadErased(type, path, false);
    if (!out) {
        std::string typeName = Resources::TypeName(type);
        ctx.error = "no asset '" + path + "'" +
                    (typeName.empty() ? " (no loader for the field's type)" : " (" + typeName + ")");
        return false;
    }
    return true;
}

// The path is looked up by the asset's address; an asset for which Resources gives no path is
// written as null, like an empty field.
void WriteAsset(const void* asset, Json& out) {
    std::string path = asset ? Resources::PathOf(asset) : std::string();
    if (path.empty())
        WriteNull(out);
    else
        WriteAssetSpec(path, out);
}

namespace {
// The table is a local static, built on first use, because PLATFORM_REGISTER_ENUM runs during
// static initialisation, in no fixed order between .cpp files.
std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>>& EnumTables() {
    static std::unordered_map<std::type_index, std::vector<std::pair<std::string, long long>>> tables;
    return tables;
}
const std::vector<std::pair<std::string, long long>>* EnumNamesOf(std::type_index type) {
    auto& tables = EnumTables();
    auto it = tables.find(type);
    return it == tables.end() ? nullptr : &it->second;
}
}  // namespace

// The names are copied into strings because the caller's list lives only for the call. Registering
// the same enum again replaces its table.
void SetEnumNames(std::type_index type, const void* names, size_t n,
                  std::string_view (*nameAt)(const void*, size_t),
                  long long (*valueAt)(const void*, size_t)) {
    std::vector<std::pair<std::string, long long>> table;
    table.reserve(n);
    for (size_t i = 0; i < n; ++i) table.emplace_back(std::string(nameAt(names, i)), valueAt(names, i));
    EnumTables()[type] = std::move(table);
}

// A string must match a registered name exactly: "3" in quotes is refused unless a value has that
// name. A number is checked only against the range of the underlying type, so it may be a value
// without a name.
bool ReadEnum(const Json& j, std::type_index type, double lo, double hi, long long& out, ReadContext& ctx) {
    std::string s;
    if (ReadIfString(j, s)) {
        if (auto* names = EnumNamesOf(type))
            for (auto& [name, value] : *names)
                if (name == s) {
                    out = value;
                    return true;
                }
        ctx.error = "no enum value named '" + s + "'";
        return false;
    }
    return ReadWholeNumber(j, lo, hi, out, ctx);
}

// When two names share a value, the one registered first is written. A value without a name
// becomes a number, which ReadEnum accepts.
void WriteEnum(std::type_index type, long long v, Json& out) {
    if (auto* names = EnumNamesOf(type))
        for (auto& [name, value] : *names)
            if (value == v) {
                WriteString(name, out);
                return;
            }
    WriteInteger(v, out);
}

// The pointers lead into `j`, so they hold only while it lives unchanged.
bool ReadArray(const Json& j, std::vector<const Json*>& out, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.error = "expected an array";
        return false;
    }
    out.clear();
    out.reserve(j.size());
    for (const Json& e : j) out.push_back(&e);
    return true;
}
void WriteArray(Json& out) {
    out = Json::array();
}
// The next Append may move the elements, so finish writing through the returned reference first,
// as the vector codec does.
Json& Append(Json& array) {
    array.push_back(nullptr);
    return array.back();
}

// Both the key views and the value pointers belong to `j` and must not outlive it.
bool ReadObject(const Json& j, std::vector<std::pair<std::string_view, const Json*>>& out, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected an object";
        return false;
    }
    out.clear();
    out.reserve(j.size());
    for (auto it = j.begin(); it != j.end(); ++it) out.emplace_back(it.key(), &it.value());
    return true;
}
void WriteObject(Json& out) {
    out = Json::object();
}
Json& Member(Json& object, const std::string& key) {
    return object[key];
}

}  // namespace detail

// Among integers 0 is false and others, such as 2 or -1, are true; 1.0 is refused because it is
// stored as floating point.
bool Codec<bool>::Read(const Json& j, bool& out, ReadContext& ctx) {
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = j.get<long long>() != 0;
    else {
        ctx.error = "expected true or false";
        return false;
    }
    return true;
}

bool Codec<std::string>::Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.error = "expected a string";
        return false;
    }
    out = j.get<std::string>();
    return true;
}

bool Codec<glm::quat>::Read(const Json& j, glm::quat& out, ReadContext& ctx) {
    float f[3];
    if (!detail::ReadFloats(j, f, 3, ctx)) {
        // Replaces the message from ReadFloats with one that names the unit and the order.
        ctx.error = "expected Euler angles [x, y, z] in degrees";
        return false;
    }
    out = EulerToQuat({f[0], f[1], f[2]});
    return true;
}
// A quaternion does not remember the angles it was made from, so the angles written may differ
// from those read while meaning the same rotation.
void Codec<glm::quat>::Write(const glm::quat& q, Json& out, WriteContext&) {
    glm::vec3 e = QuatToEuler(q);
    detail::WriteFloats(&e.x, 3, out);
}

// Array components are taken as given, without clamping to 0..1, and a missing fourth one leaves
// alpha at 1. A string is judged as hex only.
bool Codec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        if (detail::ParseHexColor(j.get_ref<const std::string&>(), out)) return true;
        ctx.error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float f[4] = {1, 1, 1, 1};
        if (!detail::ReadFloats(j, f, int(j.size()), ctx)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    ctx.error = "expected a colour [r, g, b, a] or \"#RRGGBB(AA)\"";
    return false;
}
// Writes four numbers whatever form was read, so "#FF0000" comes back as [1, 0, 0, 1].
void Codec<Color>::Write(const Color& c, Json& out, WriteContext&) {
    float f[4] = {c.r, c.g, c.b, c.a};
    detail::WriteFloats(f, 4, out);
}

}  // namespace platform
