#pragma once
// Field codecs: how a value of a registered field reads from and writes to JSON, and how references in it
// follow a copied hierarchy. Specialise platform::Codec<T> to make a new type usable as a field.
//
// A codec is a struct with static members:
//
//   template <> struct platform::Codec<SpriteHandle> {
//       // A bad value: false, with ctx.error set.
//       static bool Read(const Json& j, SpriteHandle& out, ReadContext& ctx);
//       static void Write(const SpriteHandle& v, Json& out, WriteContext& ctx);
//       // Only for values that point at scene objects (they are resolved per instance, remapped by clones):
//       static constexpr bool kHasRefs = true;
//       static void Remap(SpriteHandle& v, const RemapContext& ctx);
//   };
//
// Built in: bool, integers, float, double, std::string, enums (int, or by name once PLATFORM_REGISTER_ENUM
// gave names), glm::vec2/3/4, glm::quat (Euler degrees [x, y, z]), Color ([r, g, b(, a)] or "#RRGGBB(AA)"),
// std::vector<V>, std::map<std::string, V>, Ref<T> to a GameObject, Transform or component of the same file
// ({"ref": "Child/Grandchild", "component": "TypeName"}), std::shared_ptr<T> to a loaded asset
// ({"asset": "Prefabs/Bomb"}, see registry.h), and plain structs that nlohmann-json converts
// (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE).
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/gameobject.h"
#include "platform/core/mathutil.h"
#include "platform/core/object.h"
#include "platform/data/json.h"

namespace platform {

// The objects that references of one file instance point into.
class RefScope {
  public:
    virtual ~RefScope() = default;
    // The object at `path`: "" is the file's root, "A/B" names objects below it. Null when none.
    virtual GameObject* FindObject(std::string_view path) const = 0;
    // True while a file is parsed: no objects exist yet, references are only checked.
    virtual bool parsing() const { return false; }
    // Parse-time check that `path` (and, when named, a component of that type on it) exists in the file.
    virtual bool Check(std::string_view /*path*/, std::string_view /*component*/,
                       std::string& /*why*/) const {
        return true;
    }
};

struct ReadContext {
    explicit ReadContext(std::string_view file_ = {}, const RefScope* refs_ = nullptr)
        : file(file_), refs(refs_) {}
    std::string_view file;           // for log lines
    const RefScope* refs = nullptr;  // null: references read as empty
    std::string error;               // why a codec refused a value
};

struct WriteContext {
    // References are written as paths below `root`; references elsewhere are written as null.
    const GameObject* root = nullptr;
    // With no root: paths start with the name of a scene root object (a scene file).
    bool sceneRoots = false;
    // The path of `target` from the root as a file writes it, or false when it lies outside.
    bool PathTo(const GameObject* target, std::string& path) const;
};

// Maps objects of a copied hierarchy to their copies.
class RemapContext {
  public:
    virtual ~RemapContext() = default;
    // The copy of `o`, or `o` itself when it lies outside the copied hierarchy.
    virtual Object* Map(Object* o) const = 0;
};

template <class T>
struct Codec;

// True when values of T point at scene objects.
template <class T>
constexpr bool CodecHasRefs() {
    if constexpr (requires { Codec<T>::kHasRefs; }) return Codec<T>::kHasRefs;
    return false;
}

namespace detail {
std::string NameFromSpelling(std::string_view spelled);  // "ns::Type" -> "Type"
double FloatForJson(float v);                            // the shortest decimal that reads back as v
bool ReadNumber(const Json& j, double& out, ReadContext& ctx);
// A whole number within [lo, hi]; anything else (a fraction, a number out of range) is refused.
bool ReadWholeNumber(const Json& j, double lo, double hi, long long& out, ReadContext& ctx);
bool ReadFloats(const Json& j, float* out, int n, ReadContext& ctx);
void WriteFloats(const float* v, int n, Json& out);
bool ParseHexColor(std::string_view s, Color& out);
Component* FindComponentByTypeName(GameObject* go, std::string_view typeName);
std::string_view JsonKind(const Json& j);
// The JSON side of the templated codecs, kept out of line so that each field type a component registers
// does not compile the JSON library's machinery again.
// {"ref": "A/B", "component": "T"}: false with ctx.error on another shape; null reads as an empty path
// with `isNull` set.
bool ReadRefSpec(const Json& j, std::string& path, std::string& component, bool& isNull, ReadContext& ctx);
void WriteRefSpec(const std::string& path, std::string_view component, Json& out);
// {"asset": "Folder/Name"}; null reads as isNull.
bool ReadAssetSpec(const Json& j, std::string& path, bool& isNull, ReadContext& ctx);
void WriteAssetSpec(const std::string& path, Json& out);
// True, with `out` set, when `j` is a string (an enum value by name); false for anything else.
bool ReadIfString(const Json& j, std::string& out);
void WriteString(const std::string& s, Json& out);
void WriteInteger(long long v, Json& out);
void WriteNull(Json& out);
}  // namespace detail

template <>
struct Codec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx) {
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
    static void Write(bool v, Json& out, WriteContext&) { out = v; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Codec<T> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        long long v;
        if (!detail::ReadWholeNumber(j, double(std::numeric_limits<T>::min()),
                                     double(std::numeric_limits<T>::max()), v, ctx))
            return false;
        out = static_cast<T>(v);
        return true;
    }
    static void Write(T v, Json& out, WriteContext&) { out = v; }
};

template <class T>
requires std::is_floating_point_v<T>
struct Codec<T> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        double d;
        if (!detail::ReadNumber(j, d, ctx)) return false;
        out = static_cast<T>(d);
        return true;
    }
    static void Write(T v, Json& out, WriteContext&) {
        if constexpr (std::is_same_v<T, float>)
            out = detail::FloatForJson(v);
        else
            out = v;
    }
};

template <>
struct Codec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.error = "expected a string";
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static void Write(const std::string& v, Json& out, WriteContext&) { out = v; }
};

// Names of an enum's values; filled once by PLATFORM_REGISTER_ENUM.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& names() {
        static std::vector<std::pair<std::string, E>> n;
        return n;
    }
    static bool Set(std::vector<std::pair<std::string, E>> n) {
        names() = std::move(n);
        return true;
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        std::string s;
        if (detail::ReadIfString(j, s)) {
            for (auto& [name, value] : EnumNames<E>::names())
                if (name == s) {
                    out = value;
                    return true;
                }
            ctx.error = "no enum value named '" + s + "'";
            return false;
        }
        using U = std::underlying_type_t<E>;
        long long v;
        if (!detail::ReadWholeNumber(j, double(std::numeric_limits<U>::min()),
                                     double(std::numeric_limits<U>::max()), v, ctx))
            return false;
        out = static_cast<E>(static_cast<U>(v));
        return true;
    }
    static void Write(E v, Json& out, WriteContext&) {
        for (auto& [name, value] : EnumNames<E>::names())
            if (value == v) {
                detail::WriteString(name, out);
                return;
            }
        detail::WriteInteger(static_cast<long long>(v), out);
    }
};

template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const Json& j, V& out, ReadContext& ctx) {
        float f[N];
        if (!detail::ReadFloats(j, f, N, ctx)) return false;
        for (int i = 0; i < N; ++i) out[i] = f[i];
        return true;
    }
    static void Write(const V& v, Json& out, WriteContext&) {
        float f[N];
        for (int i = 0; i < N; ++i) f[i] = v[i];
        detail::WriteFloats(f, N, out);
    }
};
template <>
struct Codec<glm::vec2> : VecCodec<2> {};
template <>
struct Codec<glm::vec3> : VecCodec<3> {};
template <>
struct Codec<glm::vec4> : VecCodec<4> {};

// Rotations are written as Euler degrees [x, y, z] in the engine's convention (z, then x, then y).
template <>
struct Codec<glm::quat> {
    static bool Read(const Json& j, glm::quat& out, ReadContext& ctx) {
        float f[3];
        if (!detail::ReadFloats(j, f, 3, ctx)) {
            ctx.error = "expected Euler angles [x, y, z] in degrees";
            return false;
        }
        out = EulerToQuat({f[0], f[1], f[2]});
        return true;
    }
    static void Write(const glm::quat& q, Json& out, WriteContext&) {
        glm::vec3 e = QuatToEuler(q);
        detail::WriteFloats(&e.x, 3, out);
    }
};

template <>
struct Codec<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx) {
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
    static void Write(const Color& c, Json& out, WriteContext&) {
        float f[4] = {c.r, c.g, c.b, c.a};
        detail::WriteFloats(f, 4, out);
    }
};

template <class V>
struct Codec<std::vector<V>> {
    static constexpr bool kHasRefs = CodecHasRefs<V>();
    static bool Read(const Json& j, std::vector<V>& out, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.error = "expected an array";
            return false;
        }
        std::vector<V> result;
        result.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            V v{};
            if (!Codec<V>::Read(j[i], v, ctx)) {
                ctx.error = "[" + std::to_string(i) + "]: " + ctx.error;
                return false;
            }
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    }
    static void Write(const std::vector<V>& v, Json& out, WriteContext& ctx) {
        out = Json::array();
        for (const V& e : v) {
            Json je;
            Codec<V>::Write(e, je, ctx);
            out.push_back(std::move(je));
        }
    }
    static void Remap(std::vector<V>& v, const RemapContext& ctx) {
        for (V& e : v) Codec<V>::Remap(e, ctx);
    }
};

template <class M>
struct StringMapCodec {
    using V = typename M::mapped_type;
    static constexpr bool kHasRefs = CodecHasRefs<V>();
    static bool Read(const Json& j, M& out, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.error = "expected an object";
            return false;
        }
        M result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            V v{};
            if (!Codec<V>::Read(it.value(), v, ctx)) {
                ctx.error = "[\"" + it.key() + "\"]: " + ctx.error;
                return false;
            }
            result.emplace(it.key(), std::move(v));
        }
        out = std::move(result);
        return true;
    }
    static void Write(const M& m, Json& out, WriteContext& ctx) {
        out = Json::object();
        for (auto& [k, v] : m) Codec<V>::Write(v, out[k], ctx);
    }
    static void Remap(M& m, const RemapContext& ctx) {
        for (auto& [k, v] : m) Codec<V>::Remap(v, ctx);
    }
};
template <class V>
struct Codec<std::map<std::string, V>> : StringMapCodec<std::map<std::string, V>> {};
template <class V>
struct Codec<std::unordered_map<std::string, V>> : StringMapCodec<std::unordered_map<std::string, V>> {};

// A reference to an object of the same file: {"ref": "Child/Grandchild"} from the file's root ("" is the
// root itself), with "component": "TypeName" to pick one component among several; null is empty.
template <class T>
struct Codec<Ref<T>> {
    static constexpr bool kHasRefs = true;
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        out.reset();
        std::string path, component;
        bool isNull = false;
        if (!detail::ReadRefSpec(j, path, component, isNull, ctx)) return false;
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
        T* target = nullptr;
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
            target = go;
        } else if constexpr (std::is_base_of_v<Component, T>) {
            if (!component.empty())
                target = dynamic_cast<T*>(detail::FindComponentByTypeName(go, component));
            else
                target = go->GetComponent<T>();
        } else {
            static_assert(std::is_base_of_v<Component, T>, "Ref fields point at game objects or components");
        }
        if (!target) {
            ctx.error =
                "'" + path + "' has no component " + (component.empty() ? "of the field's type" : component);
            return false;
        }
        out = Ref<T>(target);
        return true;
    }
    static void Write(const Ref<T>& r, Json& out, WriteContext& ctx) {
        T* p = r.get();
        const GameObject* go = nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            go = p;
        else if constexpr (std::is_same_v<T, Object>)
            go = dynamic_cast<const GameObject*>(p);
        else
            go = p ? p->gameObject() : nullptr;
        std::string path;
        if (!go || !ctx.PathTo(go, path)) {
            detail::WriteNull(out);
            return;
        }
        std::string_view component;
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>)
            component = p->typeName();
        detail::WriteRefSpec(path, component, out);
    }
    static void Remap(Ref<T>& r, const RemapContext& ctx) {
        if (T* p = r.get()) r = Ref<T>(dynamic_cast<T*>(ctx.Map(p)));
    }
};

// Plain structs that nlohmann-json converts (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE next to the struct).
template <class T>
requires(std::is_class_v<T>&& nlohmann::detail::has_from_json<Json, T>::value&&
             nlohmann::detail::has_to_json<Json, T>::value) struct Codec<T> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        try {
            T v = j.get<T>();
            out = std::move(v);
            return true;
        } catch (const std::exception& e) {
            ctx.error = e.what();
            return false;
        }
    }
    static void Write(const T& v, Json& out, WriteContext&) { out = v; }
};

}  // namespace platform

// Names an enum's values for JSON (by name, ints still accepted). At namespace scope of any .cpp:
//   PLATFORM_REGISTER_ENUM(ParticleSpace,
//                          {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
#define PLATFORM_DATA_CAT2(a, b) a##b
#define PLATFORM_DATA_CAT(a, b) PLATFORM_DATA_CAT2(a, b)
#define PLATFORM_REGISTER_ENUM(E, ...)                                                         \
    [[maybe_unused]] static const bool PLATFORM_DATA_CAT(_platform_enum_names_, __COUNTER__) = \
        ::platform::EnumNames<E>::Set(__VA_ARGS__)
