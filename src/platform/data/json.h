#pragma once
// JSON helpers over nlohmann-json: parse that logs and falls back instead of throwing, compact writing of
// plain structs.
//
// Plain structs convert with nlohmann's macros, next to the struct:
//
//   struct Session { std::string id; int games = 0; std::map<std::string, double> values; };
//   NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Session, id, games, values)
//
//   std::string text = platform::ToJsonText(session);  // compact: {"games":0,"id":"",...}
//   // Bad text: one log line, and the fallback.
//   Session s = platform::FromJsonText<Session>(text, Session{}, "session");
//
// The _WITH_DEFAULT form keeps a member's default when the text lacks it; the plain form treats a missing
// member as bad text. Maps of string to V, vectors and the standard scalars convert without macros.
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/data/json_fwd.h"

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

// After the conversion above, so that every use of the library sees it.
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace platform {

// Parses text (comments allowed) without a log line; nullopt with `failure` filled on bad text.
std::optional<Json> ParseJsonQuiet(std::string_view text, JsonFailure* failure = nullptr);
// Parses text; on bad text logs one line ("data" category, naming `what`) and returns nullopt.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);

// Text to T without a log line: the one path every JSON-with-fallback reader takes, so each caller only
// words its own log line. Nullopt, with `failure` filled, on bad text or text of another shape.
template <class T>
std::optional<T> JsonTextTo(std::string_view text, JsonFailure* failure = nullptr) {
    std::optional<Json> j = ParseJsonQuiet(text, failure);
    if (!j) return std::nullopt;
    try {
        return j->get<T>();
    } catch (const std::exception& e) {
        if (failure) *failure = {false, e.what()};
        return std::nullopt;
    }
}
// Compact text; invalid UTF-8 in strings is replaced rather than failing.
std::string DumpJson(const Json& j, int indent = -1);

template <class T>
std::string ToJsonText(const T& value) {
    return DumpJson(Json(value));
}

template <class T>
struct JsonText {
    static std::optional<T> To(std::string_view text, JsonFailure* failure = nullptr) {
        return JsonTextTo<T>(text, failure);
    }
    static std::string From(const T& value) { return ToJsonText(value); }
};

// Text to T; bad text or text of another shape logs one line and returns `fallback`.
template <class T>
T FromJsonText(std::string_view text, T fallback = T{}, std::string_view what = "json") {
    JsonFailure failure;
    if (std::optional<T> v = JsonTextTo<T>(text, &failure)) return std::move(*v);
    if (failure.badText)
        PLOG_WARN("data", what << ": " << failure.reason);
    else
        PLOG_WARN("data", what << ": JSON does not fit the expected shape (" << failure.reason << ")");
    return fallback;
}

}  // namespace platform
