#pragma once
// Layers: the 32 physics layers by number and name, and the masks built from them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class Layers {
  public:
    static constexpr int kCount = 32;
    static constexpr uint32_t kAll = 0xFFFFFFFFu;
    static constexpr uint32_t Mask(int layer) { return (layer >= 0 && layer < kCount) ? (1u << layer) : 0u; }

    // The layer with this name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The layer's name, or "" when it has none (or is outside 0..31).
    static std::string LayerToName(int layer);
    // Names are project data: the game sets its table at start-up. An empty name clears the layer's.
    static void SetLayerName(int layer, std::string name);
    // Back to the engine's table: only 0 "Default".
    static void ResetNames();
    // The mask of the named layers; an unknown name is logged and adds nothing.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace platform
