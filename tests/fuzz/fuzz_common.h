#pragma once
// What every fuzz target shares: quiet logs (bad input is expected to log), and the input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"

namespace fuzz {
inline void Quiet() {
    platform::Log::SetQuiet(true);
}
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
}  // namespace fuzz
