#pragma once
// The codec of plain structs that nlohmann-json converts (NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE next to the
// struct): include it in the .cpp that registers a field of such a struct. Kept out of codec.h because it
// needs the whole JSON library, which the other codecs leave to codec.cpp.
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/data/codec.h"
#include "platform/data/json.h"

namespace platform {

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
