#include "pilot/player.h"

#include "ads/adsmanager.h"
#include "core/game.h"
#include "framework/vhmanager.h"
#include "levels/map.h"
#include "pilot/mecha.h"
#include "platform/anim/animator.h"

namespace Varnholt {

using namespace platform;

void Player::SetCharacter() {
    _canMove = false;
    Map* map = GAME ? GAME->map() : nullptr;
    if (map) _speedMecha = _speedMap = map->speedMecha;
    _mecha = GetComponentInChildren<Mecha>();
    if (_mecha && character && _mecha->Departure) {
        character->transform()->SetPosition(_mecha->Departure->position());
        character->transform()->SetParent(_mecha->Departure.get(), true);
    }
    if (_mecha && _mecha->MechaCanvas) _mecha->MechaCanvas->SetActive(false);
}

void Player::StartPlay() {
    _canMove = true;
    if (_mecha && _mecha->animator) _mecha->animator->SetBool("Walk", true);
}

void Player::FixedUpdate() {
    if (!_mecha || !GAME || GAME->state() != Game::States::Playing) return;
    if (VHMANAGER && VHMANAGER->adsManager &&
        (VHMANAGER->adsManager->rewardedVisible || VHMANAGER->adsManager->interstitialVisible))
        return;
    Map* map = GAME->map();
    if (!map) return;
    map->transform()->Translate({0, 0, -_speedMecha * Time::fixedDeltaTime()}, Space::World);
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Player) {
    type.Field("character", &Varnholt::Player::character);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Character) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::Mecha) {
    using Varnholt::Mecha;
    type.Field("animator", &Mecha::animator)
        .Field("Departure", &Mecha::Departure)
        .Field("MechaCanvas", &Mecha::MechaCanvas);
}
