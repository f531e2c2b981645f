#include "platform/data/json.h"

namespace platform {

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    Json j =
        Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (j.is_discarded()) {
        // Parse again with exceptions only to get the position and reason for the log line.
        std::string reason = "not valid JSON";
        try {
            Json again = Json::parse(text.begin(), text.end(), nullptr, true, true);
            (void)again;
        } catch (const std::exception& e) {
            reason = e.what();
        }
        PLOG_WARN("data", what << ": " << reason);
        return std::nullopt;
    }
    return j;
}

std::string DumpJson(const Json& j, int indent) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
