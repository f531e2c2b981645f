/*
 * Reads and writes materials and mesh parts as JSON objects through Codec specialisations. Both
 * readers first refuse unknown keys, then read member by member and stop at the first failure,
 * leaving the reason in ctx.error. The helpers in detail pass each member to the codec of its own
 * type, so nested values are handled by their own codecs.
 */
#pragma once
// JSON forms of the renderer's value types, for prefab fields: a material {"name", "color"} and a skinned
// mesh part {"bone", "mesh", "material", "position", "rotation", "scale"}; members left out keep defaults.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/data/codec.h"
#include "platform/data/json.h"
#include "platform/render/meshrenderer.h"

namespace platform {

namespace detail {
// Refuses members outside `known` (a misspelt key would otherwise be dropped quietly).
inline bool OnlyMembers(const Json& j, std::initializer_list<std::string_view> known, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected an object, got " + std::string(JsonKind(j));
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) {
            ctx.error = "unknown member '" + it.key() + "'";
            return false;
        }
    }
    return true;
}
template <class V>
bool ReadMember(const Json& j, const char* key, V& out, ReadContext& ctx) {
    // An absent key counts as success and leaves out as it was, which is how defaults survive.
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (Codec<V>::Read(*it, out, ctx)) return true;
    // Each level puts its key in front, so a nested failure reads as a path from the outer member
    // inwards.
    ctx.error = std::string(key) + ": " + ctx.error;
    return false;
}
template <class V>
void WriteMember(Json& out, const char* key, const V& v, WriteContext& ctx) {
    Codec<V>::Write(v, out[key], ctx);
}
}  // namespace detail

template <>
struct Codec<Material> {
    static bool Read(const Json& j, Material& out, ReadContext& ctx) {
        // Filled aside and moved out only at the end, so a failed read leaves out untouched.
        Material m;
        if (!detail::OnlyMembers(j, {"name", "color"}, ctx) || !detail::ReadMember(j, "name", m.name, ctx) ||
            !detail::ReadMember(j, "color", m.color, ctx))
            return false;
        out = std::move(m);
        return true;
    }
    static void Write(const Material& m, Json& out, WriteContext& ctx) {
        out = Json::object();
        detail::WriteMember(out, "name", m.name, ctx);
        detail::WriteMember(out, "color", m.color, ctx);
    }
};

template <>
struct Codec<MeshPart> {
    static bool Read(const Json& j, MeshPart& out, ReadContext& ctx) {
        MeshPart p;
        // The chain runs left to right, so the object check comes before any lookup. A new member
        // needs its key here as well as a ReadMember and a WriteMember: a key written but not
        // listed would make Read refuse what Write produced.
        if (!detail::OnlyMembers(j, {"bone", "mesh", "material", "position", "rotation", "scale"}, ctx) ||
            !detail::ReadMember(j, "bone", p.bone, ctx) || !detail::ReadMember(j, "mesh", p.mesh, ctx) ||
            !detail::ReadMember(j, "material", p.material, ctx) ||
            !detail::ReadMember(j, "position", p.position, ctx) ||
            !detail::ReadMember(j, "rotation", p.rotation, ctx) ||
            !detail::ReadMember(j, "scale", p.scale, ctx))
            return false;
        out = std::move(p);
        return true;
    }
    static void Write(const MeshPart& p, Json& out, WriteContext& ctx) {
        // Replaces whatever out held. Members equal to their defaults are written too.
        out = Json::object();
        detail::WriteMember(out, "bone", p.bone, ctx);
        detail::WriteMember(out, "mesh", p.mesh, ctx);
        detail::WriteMember(out, "material", p.material, ctx);
        detail::WriteMember(out, "position", p.position, ctx);
        detail::WriteMember(out, "rotation", p.rotation, ctx);
        detail::WriteMember(out, "scale", p.scale, ctx);
    }
};

}  // namespace platform
