#pragma once
// Small reads of the game's state that the pilot, the stations and the mecha all make.
#include "levels/cam.h"
#include "levels/game_reads.h"
#include "pilot/player.h"

namespace Varnholt {

inline Mecha* PilotMecha() {
    return VHBehaviour::PLAYER ? VHBehaviour::PLAYER->mecha() : nullptr;
}
// The camera the player looks through (the game's main camera), or null.
inline platform::Camera* ViewCamera() {
    return VHBehaviour::CAM ? VHBehaviour::CAM->vhCamera.get() : nullptr;
}

}  // namespace Varnholt
