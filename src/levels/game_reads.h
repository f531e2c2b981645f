#pragma once
// Small reads of the game's state that the folders from the levels up all make.
#include <string>

#include "core/agame.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/map.h"

namespace Varnholt {

inline bool IsPlaying() {
    return VHBehaviour::GAME && VHBehaviour::GAME->state() == AGame::States::Playing;
}
inline Map* CurrentMap() {
    return VHBehaviour::GAME ? VHBehaviour::GAME->map() : nullptr;
}
inline platform::Transform* MapTransform() {
    Map* m = CurrentMap();
    return m ? m->transform() : nullptr;
}
inline GameUtils::SoundManager* Sound() {
    auto* vh = VHBehaviour::VHMANAGER.get();
    return vh ? vh->soundManager.get() : nullptr;
}

// A sound effect as the pilot, the mecha and the hazards play them: pitch 0.8 to 1.2, empty key, delta 0.03.
void PlayPilotSound(const std::string& song, float volume);

}  // namespace Varnholt
