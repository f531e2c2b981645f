#pragma once
// The JSON type by name, for headers that only pass it along; json.h brings the library, the helpers and
// the integer conversion every user of the library must see (so no file includes the library's own header).
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;

// Why text did not become a value: bad text, or text of another shape; `reason` is the library's.
struct JsonFailure {
    bool badText = false;
    std::string reason;
};

// Text to and from T for the templates of light headers (ADataManager::GetObject, AResourcesManager::
// LoadJson): declared here, defined in json.h, so that a file instantiating one of them without json.h
// stops the compiler at "incomplete type JsonText<T>" rather than the linker.
template <class T>
struct JsonText;

}  // namespace platform
