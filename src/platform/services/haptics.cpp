/*
 * Records each played preset in a process-wide list and writes a debug line for it. Play adds to
 * the list, played() exposes it and ClearPlayed empties it, so a test should clear it first to see
 * only its own presets.
 */
#include "platform/services/haptics.h"

#include "platform/core/log.h"

namespace platform {
namespace {
std::vector<HapticPreset> g_played;
}

const char* Haptics::Name(HapticPreset p) {
    switch (p) {
        case HapticPreset::Selection:
            return "selection";
        case HapticPreset::Success:
            return "success";
        case HapticPreset::Warning:
            return "warning";
        case HapticPreset::Failure:
            return "failure";
        case HapticPreset::LightImpact:
            return "light impact";
        case HapticPreset::MediumImpact:
            return "medium impact";
        case HapticPreset::HeavyImpact:
            return "heavy impact";
        case HapticPreset::RigidImpact:
            return "rigid impact";
        case HapticPreset::SoftImpact:
            return "soft impact";
    }
    return "?";
}

void Haptics::Play(HapticPreset preset) {
    g_played.push_back(preset);
    PLOG_DEBUG("haptics", "play " << Name(preset));
}

// Returns the live list, not a copy: later Play and ClearPlayed calls change what the caller
// holds.
const std::vector<HapticPreset>& Haptics::played() {
    return g_played;
}
void Haptics::ClearPlayed() {
    g_played.clear();
}

}  // namespace platform
