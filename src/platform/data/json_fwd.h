#pragma once
// The JSON type by name, for headers that only pass it along; json.h brings the library, the helpers and
// the integer conversion every user of the library must see (so no file includes the library's own header).
#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;

}  // namespace platform
