#pragma once
// The codec of asset fields: a std::shared_ptr<T> field reads {"asset": "Folder/Name"} through Resources.
// Kept apart from resources.h so that loading assets does not need the JSON library; registry.h brings it.
#include <memory>
#include <string>
#include <type_traits>

#include "platform/data/codec.h"
#include "platform/data/resources.h"

namespace platform {

// A field holding a loaded asset: {"asset": "Prefabs/Bomb"}; null is empty.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static bool Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        out.reset();
        std::string path;
        bool isNull = false;
        if (!detail::ReadAssetSpec(j, path, isNull, ctx)) return false;
        if (isNull) return true;
        // Said here, so the one line the caller writes names the field and the whole loop.
        if (std::string chain = Resources::CycleThrough(typeid(std::remove_const_t<T>), path);
            !chain.empty()) {
            ctx.error = "a cycle of asset references: " + chain;
            return false;
        }
        out = Resources::TryLoad<std::remove_const_t<T>>(path);
        if (!out) {
            std::string type = Resources::TypeName(typeid(std::remove_const_t<T>));
            ctx.error = "no asset '" + path + "'" +
                        (type.empty() ? " (no loader for the field's type)" : " (" + type + ")");
            return false;
        }
        return true;
    }
    static void Write(const std::shared_ptr<T>& v, Json& out, WriteContext&) {
        std::string path = v ? Resources::PathOf(v.get()) : std::string();
        if (path.empty())
            detail::WriteNull(out);
        else
            detail::WriteAssetSpec(path, out);
    }
};

}  // namespace platform
