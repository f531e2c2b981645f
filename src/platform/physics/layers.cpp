/*
 * Keeps one table of layer names for the whole process and searches it to turn names into layer
 * numbers and bit masks.
 */
#include "platform/physics/layers.h"

#include <array>

#include "platform/core/log.h"

namespace platform {
namespace {

std::array<std::string, Layers::kCount> DefaultNames() {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    return n;
}

// Built on the first call, so static initialisers elsewhere can use it too.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = DefaultNames();
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers store an empty string, so without this test an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    auto& names = Names();
    // When two layers share a name, the lowest number wins.
    for (int i = 0; i < kCount; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[size_t(layer)];
}

void Layers::SetLayerName(int layer, std::string name) {
    PLOG_FAIL_COND(layer < 0 || layer >= kCount, "physics",
                   "SetLayerName: layer " << layer << " is outside 0..31");
    Names()[size_t(layer)] = std::move(name);
}

void Layers::ResetNames() {
    Names() = DefaultNames();
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            PLOG_WARN("physics", "GetMask: no layer is named '" << n << "'");
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9.
        mask |= Mask(layer);
    }
    return mask;
}

}  // namespace platform
