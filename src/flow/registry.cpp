// The registry's filling: the game flow is the one folder that knows the types of all its entries.
#include "core/datamanager.h"
#include "core/vhbehaviour.h"
#include "flow/game.h"
#include "levels/cam.h"
#include "levels/resourcesmanager.h"
#include "pilot/player.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/scene.h"

namespace Varnholt {
namespace {

void FillGameEntries() {
    using V = VHBehaviour;
    if (V::IsInit()) return;
    for (platform::GameObject* root : platform::Engine::current().scene().rootGameObjects()) {
        if (!V::GAME) V::GAME = root->GetComponentInChildren<Game>(true);
        if (!V::DATAMANAGER) V::DATAMANAGER = root->GetComponentInChildren<DataManager>(true);
        if (!V::RESOURCESMANAGER) V::RESOURCESMANAGER = root->GetComponentInChildren<ResourcesManager>(true);
        if (!V::PLAYER) V::PLAYER = root->GetComponentInChildren<Player>(true);
        if (!V::CAM) V::CAM = root->GetComponentInChildren<Cam>(true);
        if (V::IsInit()) return;
    }
}

const bool kInstalled = (VHBehaviour::AddRegistryFill(&FillGameEntries), true);

}  // namespace
}  // namespace Varnholt
