/*
 * Turns JSON text into a Json value without letting a parse error escape as an exception, and
 * turns values back into text; ParseJson is ParseJsonQuiet plus one log line.
 */
#include "platform/data/json.h"

namespace platform {

std::optional<Json> ParseJsonQuiet(std::string_view text, JsonFailure* failure) {
    Json j =
        Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!j.is_discarded()) return j;
    // This generic reason stands unless the second parse throws a more precise one.
    if (failure) {
        // Parse again with exceptions only to get the position and reason for the log line.
        *failure = {true, "not valid JSON"};
        try {
            Json again = Json::parse(text.begin(), text.end(), nullptr, true, true);
            (void)again;
        } catch (const std::exception& e) {
            failure->reason = e.what();
        }
    }
    return std::nullopt;
}

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    JsonFailure failure;
    std::optional<Json> j = ParseJsonQuiet(text, &failure);
    if (!j) PLOG_WARN("data", what << ": " << failure.reason);
    return j;
}

// The replace handler matters because the library's default throws on invalid UTF-8. A negative
// indent gives one line.
std::string DumpJson(const Json& j, int indent) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
