#include "levels/map.h"
#include "core/gamelayers.h"

#include "core/agame.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "platform/data/prefab.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"

namespace Varnholt {

using namespace platform;

void Map::Start() {
    if (CAM) {
        CAM->ShowChestCamera(false);
        if (PlatformBoss)
            CAM->CamBoss();
        else
            CAM->CamInit();
    }
    onStarted.Invoke(this);
    if (Items) Items->SetActive(false);
}

void Map::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag(GameTags::kMecha)) return;
    glm::vec3 p = transform()->position();
    transform()->SetPosition({p.x, p.y, 0});
}

void WinZone::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->layer() != Layers::NameToLayer("Mecha")) return;
    if (VHMANAGER && VHMANAGER->soundManager) VHMANAGER->soundManager->PauseEffect("Flyloop");
    onReached.Invoke();
    if (GAME) GAME->SetState(AGame::States::Win);
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Map) {
    using Varnholt::Map;
    type.Field("mecha", &Map::mecha)
        .Field("Items", &Map::Items)
        .Field("PlatformBoss", &Map::PlatformBoss)
        .Field("speedMecha", &Map::speedMecha)
        .Field("chase", &Map::chase)
        .Field("isBoss", &Map::isBoss)
        .Field("hintStation", &Varnholt::Map::hintStation);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::WinZone) {}
