#pragma once
// The JSON type by name, for headers that only pass it along; json.h brings the library and the helpers.
#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;

}  // namespace platform
