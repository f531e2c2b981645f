/*
 * Sets a level up when its map starts and ends it when the mecha reaches the win volume. Start
 * picks the view by whether PlatformBoss is set, swaps the player's mecha before calling
 * SetCharacter, and shows the progress strip unless isBoss is set. Each global is tested first, so
 * a missing one skips only its own part.
 */
#include "levels/map.h"

#include "core/game.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "menus/uibossprogress.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/anim/animator.h"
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
    if (PLAYER) {
        // Destroyed at once, because a deferred Destroy would leave the old mecha alive beside the
        // new one while SetCharacter runs.
        if (Mecha* old = PLAYER->mecha()) DestroyImmediate(old->gameObject());
        if (mecha) Instantiate(mecha, PLAYER->transform());
        PLAYER->SetCharacter();
    }
    if (Items) Items->SetActive(false);
    if (auto* strip = UI_BossProgress::Instance()) strip->ShowProgress(!isBoss);
}

void Map::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Mecha")) return;
    glm::vec3 p = transform()->position();
    // Only z is reset: a map at (1, 0, -37) goes to (1, 0, 0).
    transform()->SetPosition({p.x, p.y, 0});
}

void WinZone::OnTriggerEnter(Collider* other) {
    // The layer decides here, while Map goes by the tag, so the mecha's collider needs both.
    if (other->gameObject()->layer() != Layers::NameToLayer("Mecha")) return;
    if (VHMANAGER && VHMANAGER->soundManager) VHMANAGER->soundManager->PauseEffect("Flyloop");
    if (PLAYER && PLAYER->mecha() && PLAYER->mecha()->animator) PLAYER->mecha()->animator->SetTrigger("End");
    if (GAME) GAME->SetState(Game::States::Win);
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
        .Field("isBoss", &Map::isBoss);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::WinZone) {}
