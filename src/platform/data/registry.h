#pragma once
// Type registry: component types by name with a factory, a base type and named fields, for loading
// prefabs and scenes, cloning live objects and dumping state. It knows components and their fields only.
//
// Register a type once, at namespace scope of any .cpp in platform/ or the game (executables link the
// libraries as whole archives, so these static registrations are kept):
//
//   #include "platform/data/registry.h"
//
//   PLATFORM_REGISTER_COMPONENT(Rigidbody) {
//       type.Field("mass", &Rigidbody::mass)                                          // a public member
//           .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)  // getter + setter
//           .ReadOnly("velocity", &Rigidbody::velocity);                             // dumped, never loaded
//   }
//
//   // A derived type lists its registered base: the base's fields come first and apply to it too.
//   PLATFORM_REGISTER_COMPONENT(BoxCollider) {
//       type.Base<Collider>().Property("size", &BoxCollider::size, &BoxCollider::SetSize);
//   }
//
//   // An abstract base registers its fields the same way (it gets no factory).
//   PLATFORM_REGISTER_COMPONENT(Collider) {
//       type.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
//   }
//
//   // Another name than the C++ name (by default the name after the last "::"):
//   PLATFORM_REGISTER_COMPONENT_AS(ui::Image, "UIImage") { ... }
//
//   // Enum values by name in JSON (ints are still accepted):
//   PLATFORM_REGISTER_ENUM(ParticleSpace,
//                          {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
//
// Field types are those with a platform::Codec (codec.h): scalars, strings, enums, glm vectors, quaternions
// (Euler degrees), Color, vectors and string maps of those, Ref<T> to objects of the same file and
// std::shared_ptr<T> to assets loaded by Resources ({"asset": "Prefabs/Bomb"}); specialise Codec<T> for more.
// Getters may be member functions or callables taking `const T&`; setters member functions or callables
// taking `(T&, value)`.
//
// Components created by the registry (prefabs, clones) and components added in code to a game object
// both carry their registered name in Component::typeName().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/assetcodec.h"
#include "platform/data/codec.h"

namespace platform {

// A decoded field value, ready to be applied to many components (prefab descriptions keep these).
class FieldValue {
  public:
    virtual ~FieldValue() = default;
    // False (with ctx.error set) when the value could not be applied, e.g. a reference found no target.
    virtual bool Apply(Component& c, ReadContext& ctx) const = 0;
};

class FieldInfo {
  public:
    virtual ~FieldInfo() = default;
    const std::string& name() const { return _name; }
    // Values point at scene objects: resolved per instance, remapped when a hierarchy is cloned.
    bool hasRefs() const { return _hasRefs; }
    // False for read-only properties: written by dumps, never loaded or copied.
    bool writable() const { return _writable; }

    // Sets the field from JSON; false with ctx.error set when the value does not fit (the field is
    // unchanged).
    virtual bool Read(Component& c, const Json& j, ReadContext& ctx) const = 0;
    virtual void Write(const Component& c, Json& out, WriteContext& ctx) const = 0;
    // Decodes once for later Apply calls; null with ctx.error set when the value does not fit. Fields with
    // references keep the JSON and resolve it at each Apply against ctx.refs.
    virtual std::unique_ptr<FieldValue> Decode(const Json& j, ReadContext& ctx) const = 0;
    // Copies the value between two components of the type; references go through `remap` when given.
    virtual void Copy(const Component& from, Component& to, const RemapContext* remap) const = 0;

  protected:
    FieldInfo(std::string name, bool hasRefs, bool writable)
        : _name(std::move(name)), _hasRefs(hasRefs), _writable(writable) {}

  private:
    std::string _name;
    bool _hasRefs;
    bool _writable;
};

class TypeInfo {
  public:
    const std::string& name() const { return _name; }
    std::type_index type() const { return _type; }
    // The registered base type, or null.
    const TypeInfo* base() const;
    bool isAbstract() const { return !_factory; }
    // True for this type and every type derived from it.
    bool IsA(const TypeInfo& other) const;

    // A new component of the type with its typeName set; null for abstract types.
    std::unique_ptr<Component> Create() const;
    // Fields of the base types first, then this type's own, in registration order.
    const std::vector<const FieldInfo*>& fields() const;
    const FieldInfo* FindField(std::string_view name) const;
    // Whether a component of the type with these fields (a file's) does nothing until something reaches
    // it: no code of its own runs, nothing moves it. Such objects far away may be built later.
    bool InertWith(const Json& fields) const;

    // Internal: used by TypeBuilder and Registry.
    using Factory = Component* (*)();
    TypeInfo(std::string name, std::type_index type, Factory factory)
        : _name(std::move(name)), _type(type), _factory(factory) {}
    void AddField(std::unique_ptr<FieldInfo> f);
    void SetBase(std::type_index base) { _baseType = base; }
    void SetInert(std::function<bool(const Json&)> inert) { _inert = std::move(inert); }

  private:
    std::string _name;
    std::type_index _type;
    std::type_index _baseType = typeid(void);
    Factory _factory;
    std::function<bool(const Json&)> _inert;  // null: never (a base's answer holds)
    std::vector<std::unique_ptr<FieldInfo>> _own;
    mutable std::vector<const FieldInfo*> _all;
    mutable uint64_t _allVersion = 0;
};

class Registry {
  public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registered type of a component's dynamic type, or null.
    static const TypeInfo* TypeOf(const Component& c) { return Find(std::type_index(typeid(c))); }
    // Every registered type, ordered by name.
    static std::vector<const TypeInfo*> All();

    // Internal: registration (use PLATFORM_REGISTER_COMPONENT). A second type under a taken name is
    // refused with a log line; returns null then.
    static TypeInfo* Add(std::string name, std::type_index type, TypeInfo::Factory factory);
    // The registration macro's default name: the C++ name after its last "::".
    static std::string NameFromSpelling(std::string_view spelled);
};

namespace detail {

template <class T, class V, class Get, class Set>
class FieldImpl;

// A decoded plain value: applied by copying it into the component.
template <class T, class V, class Set>
class StoredValue final : public FieldValue {
  public:
    StoredValue(V v, const Set& set) : _value(std::move(v)), _set(set) {}
    bool Apply(Component& c, ReadContext&) const override {
        std::invoke(_set, static_cast<T&>(c), _value);
        return true;
    }

  private:
    V _value;
    const Set& _set;  // owned by the field, which outlives every description
};

// A value with references, kept as JSON and decoded again against each instance's objects (made in
// registry.cpp, so that a field's template holds no JSON value).
std::unique_ptr<FieldValue> DeferValue(const FieldInfo& field, const Json& j);

// Access to a data member. One type per (T, V) rather than a lambda per field, so the fields of one value
// type share one FieldImpl: registering a component costs far less to compile.
template <class T, class V>
struct MemberGet {
    V T::*member;
    const V& operator()(const T& o) const { return o.*member; }
};
template <class T, class V>
struct MemberSet {
    V T::*member;
    void operator()(T& o, V v) const { o.*member = std::move(v); }
};

template <class T, class V, class Get, class Set>
class FieldImpl final : public FieldInfo {
  public:
    static constexpr bool kWritable = !std::is_same_v<Set, std::nullptr_t>;
    FieldImpl(std::string name, Get get, Set set)
        : FieldInfo(std::move(name), CodecHasRefs<V>(), kWritable),
          _get(std::move(get)),
          _set(std::move(set)) {}

    bool Read(Component& c, const Json& j, ReadContext& ctx) const override {
        if constexpr (kWritable) {
            V v{};
            if (!Codec<V>::Read(j, v, ctx)) return false;
            std::invoke(_set, static_cast<T&>(c), std::move(v));
            return true;
        } else {
            ctx.error = "read-only";
            return false;
        }
    }
    void Write(const Component& c, Json& out, WriteContext& ctx) const override {
        Codec<V>::Write(std::invoke(_get, static_cast<const T&>(c)), out, ctx);
    }
    std::unique_ptr<FieldValue> Decode(const Json& j, ReadContext& ctx) const override {
        if constexpr (!kWritable) {
            ctx.error = "read-only";
            return nullptr;
        } else if constexpr (CodecHasRefs<V>()) {
            // Check the syntax (and, while parsing, the targets) now; resolve per instance later.
            V v{};
            if (!Codec<V>::Read(j, v, ctx)) return nullptr;
            return DeferValue(*this, j);
        } else {
            V v{};
            if (!Codec<V>::Read(j, v, ctx)) return nullptr;
            return std::make_unique<StoredValue<T, V, Set>>(std::move(v), _set);
        }
    }
    void Copy(const Component& from, Component& to, const RemapContext* remap) const override {
        if constexpr (kWritable) {
            V v = std::invoke(_get, static_cast<const T&>(from));
            if constexpr (CodecHasRefs<V>()) {
                if (remap) Codec<V>::Remap(v, *remap);
            }
            std::invoke(_set, static_cast<T&>(to), std::move(v));
        }
    }

  private:
    Get _get;
    Set _set;
};

}  // namespace detail

// Collects one type's base and fields; the body of PLATFORM_REGISTER_COMPONENT receives it as `type`.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                      "Base<B>: B must be a base of the type");
        _info.SetBase(std::type_index(typeid(B)));
        return *this;
    }

    // A data member of the type (or of one of its bases).
    template <class C, class V>
    TypeBuilder& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "Field: the member must belong to the type or a base");
        V T::*m = member;
        return Add<V>(std::move(name), detail::MemberGet<T, V>{m}, detail::MemberSet<T, V>{m});
    }

    // A getter and a setter (member functions, or callables taking const T& / (T&, value)).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        static_assert(std::is_invocable_v<S, T&, V>,
                      "Property: the setter must take the getter's value type");
        return Add<V>(std::move(name), getter, setter);
    }

    // Components of the type are inert (see TypeInfo::InertWith), always or when `when` says so of their
    // fields.
    TypeBuilder& Inert() {
        _info.SetInert([](const Json&) { return true; });
        return *this;
    }
    TypeBuilder& InertWhen(bool (*when)(const Json& fields)) {
        _info.SetInert(when);
        return *this;
    }

    // Written by dumps only.
    template <class G>
    TypeBuilder& ReadOnly(std::string name, G getter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        return Add<V>(std::move(name), getter, nullptr);
    }

  private:
    template <class V, class G, class S>
    TypeBuilder& Add(std::string name, G get, S set) {
        _info.AddField(
            std::make_unique<detail::FieldImpl<T, V, G, S>>(std::move(name), std::move(get), std::move(set)));
        return *this;
    }
    TypeInfo& _info;
};

namespace detail {
template <class T>
bool RegisterType(std::string name, void (*fill)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    TypeInfo::Factory factory = nullptr;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        factory = []() -> Component* { return new T(); };
    }
    TypeInfo* info = Registry::Add(std::move(name), std::type_index(typeid(T)), factory);
    if (!info) return false;
    TypeBuilder<T> builder(*info);
    fill(builder);
    return true;
}
}  // namespace detail

}  // namespace platform

#define PLATFORM_REGISTER_COMPONENT_IMPL(T, NAME, ID)                                       \
    static void PLATFORM_DATA_CAT(_platform_fill_, ID)(::platform::TypeBuilder<T> & type);  \
    [[maybe_unused]] static const bool PLATFORM_DATA_CAT(_platform_registered_, ID) =       \
        ::platform::detail::RegisterType<T>(NAME, &PLATFORM_DATA_CAT(_platform_fill_, ID)); \
    static void PLATFORM_DATA_CAT(_platform_fill_, ID)([[maybe_unused]] ::platform::TypeBuilder<T> & type)

// Registers component type T under its C++ name (after the last "::"); the braces that follow fill `type`.
#define PLATFORM_REGISTER_COMPONENT(T) \
    PLATFORM_REGISTER_COMPONENT_IMPL(T, ::platform::Registry::NameFromSpelling(#T), __COUNTER__)
// The same under another name.
#define PLATFORM_REGISTER_COMPONENT_AS(T, NAME) PLATFORM_REGISTER_COMPONENT_IMPL(T, NAME, __COUNTER__)
