#pragma once
// The handle to a parsed prefab, for fields that name a template; prefab.h declares the rest.
#include <memory>

namespace platform {

class Prefab;
using PrefabRef = std::shared_ptr<Prefab>;

}  // namespace platform
