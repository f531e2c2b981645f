#pragma once
// Small reads of the game's state that the pilot, the stations and the mecha all make.
#include "core/game.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "levels/map.h"
#include "pilot/player.h"

namespace Varnholt {

inline bool IsPlaying() {
    return VHBehaviour::GAME && VHBehaviour::GAME->state() == Game::States::Playing;
}
inline Map* CurrentMap() {
    return VHBehaviour::GAME ? VHBehaviour::GAME->map() : nullptr;
}
inline platform::Transform* MapTransform() {
    Map* m = CurrentMap();
    return m ? m->transform() : nullptr;
}
inline Mecha* PilotMecha() {
    return VHBehaviour::PLAYER ? VHBehaviour::PLAYER->mecha() : nullptr;
}
// The camera the player looks through (the game's main camera), or null.
inline platform::Camera* ViewCamera() {
    return VHBehaviour::CAM ? VHBehaviour::CAM->vhCamera.get() : nullptr;
}
inline GameUtils::SoundManager* Sound() {
    auto* vh = VHBehaviour::VHMANAGER.get();
    return vh ? vh->soundManager.get() : nullptr;
}

}  // namespace Varnholt
