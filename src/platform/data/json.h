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
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/json_fwd.h"

namespace platform {

// Parses text; on bad text logs one line ("data" category, naming `what`) and returns nullopt.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);
// Compact text; invalid UTF-8 in strings is replaced rather than failing.
std::string DumpJson(const Json& j, int indent = -1);

template <class T>
std::string ToJsonText(const T& value) {
    return DumpJson(Json(value));
}

// Text to T; bad text or text of another shape logs one line and returns `fallback`.
template <class T>
T FromJsonText(std::string_view text, T fallback = T{}, std::string_view what = "json") {
    std::optional<Json> j = ParseJson(text, what);
    if (!j) return fallback;
    try {
        return j->get<T>();
    } catch (const std::exception& e) {
        PLOG_WARN("data", what << ": JSON does not fit the expected shape (" << e.what() << ")");
        return fallback;
    }
}

}  // namespace platform
