#pragma once
// The codec of asset fields: a std::shared_ptr<T> field reads {"asset": "Folder/Name"} through Resources.
// Type-erased: the loading and the JSON live in codec.cpp, so that neither resources.h nor the JSON library
// comes with registry.h, which brings this header.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "platform/data/codec.h"

namespace platform {

namespace detail {
// {"asset": "Prefabs/Bomb"} loaded as an asset of `type`: true with `out` null for null; false (with
// ctx.error, and `out` null) for another shape, a missing asset or a cycle of asset references.
bool ReadAsset(const Json& j, std::type_index type, std::shared_ptr<void>& out, ReadContext& ctx);
// The path Resources loaded `asset` by, or null for none.
void WriteAsset(const void* asset, Json& out);
}  // namespace detail

// A field holding a loaded asset: {"asset": "Prefabs/Bomb"}; null is empty.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static bool Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        std::shared_ptr<void> asset;
        bool ok = detail::ReadAsset(j, typeid(std::remove_const_t<T>), asset, ctx);
        out = std::static_pointer_cast<T>(asset);
        return ok;
    }
    static void Write(const std::shared_ptr<T>& v, Json& out, WriteContext&) {
        detail::WriteAsset(v.get(), out);
    }
};

}  // namespace platform
