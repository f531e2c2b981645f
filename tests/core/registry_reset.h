#pragma once
// The game's registry and the framework root are process-wide; a test that builds its own scene starts
// them empty so entries from an earlier test's scene cannot leak in.
#include "core/vhbehaviour.h"
#include "framework/vhmanager.h"

namespace game_test {

inline void ResetGameRegistry() {
    using Varnholt::VHBehaviour;
    VHBehaviour::GAME.reset();
    VHBehaviour::DATAMANAGER.reset();
    VHBehaviour::RESOURCESMANAGER.reset();
    VHBehaviour::VHMANAGER.reset();
    VHBehaviour::PLAYER.reset();
    VHBehaviour::CAM.reset();
    Varnholt::GameUtils::VHManager::instance.reset();
}

}  // namespace game_test
