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
// (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE, with structcodec.h included where the field is registered).
//
// The codecs here never touch the JSON library themselves: every read and write of a JSON value goes
// through the functions of `detail` below, compiled once in codec.cpp, so that a component registering its
// fields compiles none of the library. A codec of one's own may use the library (include json.h).
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/json_fwd.h"

namespace platform {

class GameObject;
class Transform;
struct Color;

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
void WriteUnsigned(unsigned long long v, Json& out);
void WriteNumber(double v, Json& out);
void WriteBool(bool v, Json& out);
void WriteNull(Json& out);
// What a Ref field points at.
enum class RefKind { GameObject, Object, Component };
// Reads {"ref": ...} and resolves it against ctx.refs: `out` is the object (null for an empty reference, or
// while the file is parsed and the target was only checked). For RefKind::Component, `isType` says whether
// a component is of the field's type. False with ctx.error when the reference is bad or finds no target.
bool ReadRef(const Json& j, RefKind kind, bool (*isType)(const Component*), Object*& out, ReadContext& ctx);
// Writes a reference to `target` as a path from ctx's root (a component's with its type name when `named`);
// null when there is no target or it lies outside.
void WriteRef(const Object* target, RefKind kind, bool named, Json& out, WriteContext& ctx);
// The names of an enum's values, by the enum's type (PLATFORM_REGISTER_ENUM through EnumNames).
// Read from `n` entries at `names` through the two accessors, so that an enum instantiates no container.
void SetEnumNames(std::type_index type, const void* names, size_t n,
                  std::string_view (*nameAt)(const void*, size_t), long long (*valueAt)(const void*, size_t));
// An enum's value by name (a string) or as a whole number within [lo, hi]; false with ctx.error.
bool ReadEnum(const Json& j, std::type_index type, double lo, double hi, long long& out, ReadContext& ctx);
// The value's name when it has one, else the number.
void WriteEnum(std::type_index type, long long v, Json& out);
// The elements of an array; false with ctx.error on anything else.
bool ReadArray(const Json& j, std::vector<const Json*>& out, ReadContext& ctx);
// Makes `out` an empty array; Append adds a null element and returns it.
void WriteArray(Json& out);
Json& Append(Json& array);
// The members of an object in the library's order (by key); false with ctx.error on anything else.
bool ReadObject(const Json& j, std::vector<std::pair<std::string_view, const Json*>>& out, ReadContext& ctx);
// Makes `out` an empty object; Member returns the (new, null) value under `key`.
void WriteObject(Json& out);
Json& Member(Json& object, const std::string& key);
}  // namespace detail

template <>
struct Codec<bool> {
    // true or false; an integer reads as its truth.
    static bool Read(const Json& j, bool& out, ReadContext& ctx);
    static void Write(bool v, Json& out, WriteContext&) { detail::WriteBool(v, out); }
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
    static void Write(T v, Json& out, WriteContext&) {
        if constexpr (std::is_signed_v<T>)
            detail::WriteInteger(static_cast<long long>(v), out);
        else
            detail::WriteUnsigned(static_cast<unsigned long long>(v), out);
    }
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
            detail::WriteNumber(detail::FloatForJson(v), out);
        else
            detail::WriteNumber(double(v), out);
    }
};

template <>
struct Codec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx);
    static void Write(const std::string& v, Json& out, WriteContext&) { detail::WriteString(v, out); }
};

// Names of an enum's values; filled once by PLATFORM_REGISTER_ENUM. Kept by the enum's type in codec.cpp,
// so that an enum field compiles no table of its own.
template <class E>
struct EnumNames {
    using Name = std::pair<std::string_view, E>;
    static bool Set(std::initializer_list<Name> names) {
        detail::SetEnumNames(typeid(E), names.begin(), names.size(), &NameAt, &ValueAt);
        return true;
    }
    static std::string_view NameAt(const void* names, size_t i) {
        return static_cast<const Name*>(names)[i].first;
    }
    static long long ValueAt(const void* names, size_t i) {
        return static_cast<long long>(static_cast<const Name*>(names)[i].second);
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        using U = std::underlying_type_t<E>;
        long long v;
        if (!detail::ReadEnum(j, typeid(E), double(std::numeric_limits<U>::min()),
                              double(std::numeric_limits<U>::max()), v, ctx))
            return false;
        out = static_cast<E>(static_cast<U>(v));
        return true;
    }
    static void Write(E v, Json& out, WriteContext&) {
        detail::WriteEnum(typeid(E), static_cast<long long>(v), out);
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
    static bool Read(const Json& j, glm::quat& out, ReadContext& ctx);
    static void Write(const glm::quat& q, Json& out, WriteContext&);
};

// [r, g, b(, a)] or "#RRGGBB(AA)".
template <>
struct Codec<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx);
    static void Write(const Color& c, Json& out, WriteContext&);
};

template <class V>
struct Codec<std::vector<V>> {
    static constexpr bool kHasRefs = CodecHasRefs<V>();
    static bool Read(const Json& j, std::vector<V>& out, ReadContext& ctx) {
        std::vector<const Json*> elements;
        if (!detail::ReadArray(j, elements, ctx)) return false;
        std::vector<V> result;
        result.reserve(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            V v{};
            if (!Codec<V>::Read(*elements[i], v, ctx)) {
                ctx.error = "[" + std::to_string(i) + "]: " + ctx.error;
                return false;
            }
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    }
    static void Write(const std::vector<V>& v, Json& out, WriteContext& ctx) {
        detail::WriteArray(out);
        for (const V& e : v) Codec<V>::Write(e, detail::Append(out), ctx);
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
        std::vector<std::pair<std::string_view, const Json*>> members;
        if (!detail::ReadObject(j, members, ctx)) return false;
        M result;
        for (auto& [key, value] : members) {
            V v{};
            if (!Codec<V>::Read(*value, v, ctx)) {
                ctx.error = "[\"" + std::string(key) + "\"]: " + ctx.error;
                return false;
            }
            result.emplace(std::string(key), std::move(v));
        }
        out = std::move(result);
        return true;
    }
    static void Write(const M& m, Json& out, WriteContext& ctx) {
        detail::WriteObject(out);
        for (auto& [k, v] : m) Codec<V>::Write(v, detail::Member(out, k), ctx);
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
    static constexpr detail::RefKind kKind = std::is_same_v<T, GameObject> ? detail::RefKind::GameObject
                                             : std::is_same_v<T, Object>   ? detail::RefKind::Object
                                                                           : detail::RefKind::Component;
    static bool IsType(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }

    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        static_assert(std::disjunction_v<std::is_same<T, GameObject>, std::is_same<T, Object>,
                                         std::is_base_of<Component, T>>,
                      "Ref fields point at game objects or components");
        out.reset();
        Object* target = nullptr;
        if (!detail::ReadRef(j, kKind, kKind == detail::RefKind::Component ? &IsType : nullptr, target, ctx))
            return false;
        if (target) out = Ref<T>(dynamic_cast<T*>(target));
        return true;
    }
    static void Write(const Ref<T>& r, Json& out, WriteContext& ctx) {
        const Object* target = r.get();
        detail::WriteRef(target, kKind, kKind == detail::RefKind::Component && !std::is_same_v<T, Transform>,
                         out, ctx);
    }
    static void Remap(Ref<T>& r, const RemapContext& ctx) {
        if (T* p = r.get()) r = Ref<T>(dynamic_cast<T*>(ctx.Map(p)));
    }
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
