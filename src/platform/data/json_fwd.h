#pragma once
// The JSON type by name, for headers that only pass it along; json.h brings the library and the helpers.
//
// Every file that uses the library includes this header (or json.h) rather than the library's own, so
// that each sees the integer conversion below.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;

}  // namespace platform

namespace nlohmann {
// Integers read from JSON: the library casts a number with a fraction straight to the integer type, which
// is undefined for one the type cannot hold (1e40 in a stored value, an edited save). Such a number is
// refused with the library's out_of_range error, which every reader already treats as text of the wrong
// shape; numbers that fit convert exactly as the library converts them.
template <class T>
struct adl_serializer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    using Library = adl_serializer<T, int>;  // another second argument: the library's own template

    template <class J>
    static void from_json(const J& j, T& out) {
        if (j.is_number_float()) {
            double d = std::trunc(j.template get_ref<const typename J::number_float_t&>());
            double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
            double start = std::is_signed_v<T> ? -end : 0.0;
            if (!(d >= start && d < end)) {
                char text[96];
                std::snprintf(text, sizeof text, "number %g does not fit a %d-bit integer",
                              j.template get_ref<const typename J::number_float_t&>(),
                              std::numeric_limits<T>::digits + int(std::is_signed_v<T>));
                throw J::out_of_range::create(406, text, &j);
            }
        }
        Library::from_json(j, out);
    }
    template <class J, class V>
    static void to_json(J& j, V&& v) noexcept(noexcept(Library::to_json(j, std::forward<V>(v)))) {
        Library::to_json(j, std::forward<V>(v));
    }
};
}  // namespace nlohmann
