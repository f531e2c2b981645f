#pragma once
// Haptics: the platform's haptic patterns. On desktop a pattern is a debug line (category "haptics") and a
// record that tests read.
#include <vector>

namespace platform {

enum class HapticPreset {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};

class Haptics {
  public:
    // Plays one preset; never blocks.
    static void Play(HapticPreset preset);
    static const char* Name(HapticPreset preset);

    // Every preset played since the last clear, in order.
    static const std::vector<HapticPreset>& played();
    static void ClearPlayed();
};

}  // namespace platform
