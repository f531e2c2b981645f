#include "menus/menugame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/adsmanager.h"
#include "core/agame.h"
#include "core/datamanager.h"
#include "framework/vhmanager.h"
#include "hazards/blast.h"
#include "hazards/boss.h"
#include "levels/game_reads.h"
#include "levels/map.h"
#include "levels/skill.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "pilot/uijoystick.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

namespace {

// What a skip takes from a boss: more than any boss has. Its death sequence wins after kBossDeathWin.
constexpr float kSkipBossDamage = 10000;
constexpr float kBossDeathWin = 3;

GameUtils::AdsManager* Ads() {
    auto* vh = VHBehaviour::VHMANAGER.get();
    return vh ? vh->adsManager.get() : nullptr;
}

// The bomb the pilot carries on its back (the station's), or null.
GameObject* CarriedBomb() {
    Player* p = VHBehaviour::PLAYER.get();
    if (!p || !p->character || !p->character->Spine) return nullptr;
    Varnholt::Bomb* bomb = p->character->Spine->GetComponentInChildren<Varnholt::Bomb>();
    return bomb ? bomb->gameObject() : nullptr;
}

}  // namespace

void MenuGame::Start() {
    if (bBack) bBack->onClick.AddListener([this] { PushBack(); });
    if (bSkip) bSkip->onClick.AddListener([this] { PushSkip(); });
    if (bCharge) bCharge->onClick.AddListener([this] { PushCharge(); });
    if (bBomb) bBomb->onClick.AddListener([this] { PushBomb(); });
    InteractableButton();
}

void MenuGame::Update() {
    UpdateHint();
    // A key is a tap on its button: nothing while the button takes no taps or an ad covers the screen.
    if (auto* ads = Ads(); ads && ads->IsInterstitialOrRewardedVisible()) return;
    auto tap = [](Button* b) {
        if (b && b->IsInteractable()) b->onClick.Invoke();
    };
    if (Input::GetKeyDown("Space")) tap(bBomb.get());
    if (Input::GetKeyDown("C")) tap(bCharge.get());
    if (Input::GetKeyDown("Escape")) tap(bBack.get());
}

// A new player sees a cockpit and no word on what to do, and does not connect a lever with a sidestep: on
// the first level, until the pad that avoids the first obstacle has been used once in this launch, a line
// says what it does and an arrow bobs over it.
void MenuGame::UpdateHint() {
    if (!tHint) return;
    Map* map = GAME ? GAME->map() : nullptr;
    Mecha* mecha = PLAYER ? PLAYER->mecha() : nullptr;
    Activator* station = nullptr;
    if (map && !map->hintStation.empty() && mecha && mecha->Activator)
        if (Transform* t = mecha->Activator->transform()->Find(map->hintStation))
            station = t->gameObject()->GetComponent<Activator>();
    if (station && station->timesOn() > 0 && GAME->state() == AGame::States::Playing) _hintDone = true;
    bool show = !_hintDone && station && GAME->state() == AGame::States::Playing && DATAMANAGER &&
                DATAMANAGER->GetLevel() == 1;
    if (tHint->gameObject()->activeSelf() != show) tHint->gameObject()->SetActive(show);
    if (!iHintArrow) return;
    if (iHintArrow->gameObject()->activeSelf() != show) iHintArrow->gameObject()->SetActive(show);
    if (!show) return;
    // The arrow's tip over the pad's top, bobbing: the HUD is in screen pixels, as the joystick's images.
    Activator::ScreenRect pad = station->PadScreenRect();
    float bob = (0.5f + 0.5f * std::sin(Time::unscaledTime() * 6.f)) * 30.f * ScreenScaleH();
    auto* rect = iHintArrow->GetComponent<RectTransform>();
    float half = rect ? 0.5f * rect->sizeDelta().y * ScreenScaleH() : 0.f;
    iHintArrow->transform()->SetPosition({0.5f * (pad.min.x + pad.max.x), pad.max.y + half + bob, 0});
}

void MenuGame::InteractableButton() {
    if (bBomb) {
        if (_bomb <= 0) {
            bBomb->SetInteractable(false);
            bBomb->gameObject()->SetActive(false);
        } else {
            bBomb->gameObject()->SetActive(true);
            bBomb->SetInteractable(true);
        }
    }
    if (bCharge) bCharge->SetInteractable(_charge > 0 || chargeInfini);
}

void MenuGame::IncrementBombFire(Text* text, bool isBomb) {
    PlayPilotSound("Pickup", 1);
    if (text) {
        Transform* t = text->transform();
        Tween::Scale(t, 2.f, 0.1f).OnComplete([ref = Ref<Transform>(t)] {
            if (ref) Tween::Scale(ref.get(), 1.f, 0.1f);
        });
    }
    int value = isBomb ? ++_bomb : ++_charge;
    if (text) text->SetText(std::to_string(value));
    InteractableButton();
}

void MenuGame::InitMenuGame() {
    _bomb = 0;
    _charge = 0;
}

void MenuGame::AddSkillStart() {
    int bombs = int(std::lround(Skill::Earned(Skill::Effect::StartingBomb)));
    int charges = int(std::lround(Skill::Earned(Skill::Effect::StartingCharge)));
    if (bombs > 0) {
        _bomb += bombs;
        if (CounterBomb) CounterBomb->SetText(std::to_string(_bomb));
    }
    if (charges > 0) {
        _charge += charges;
        if (CounterCharge) CounterCharge->SetText(std::to_string(_charge));
    }
}

float MenuGame::Cooldown() {
    return std::max(MIN_COOLDOWN, COOLDOWN - Skill::Earned(Skill::Effect::QuickCooldown));
}

void MenuGame::StartCooldown(Image* a, Image* b) {
    float seconds = Cooldown();
    for (Image* im : {a, b}) {
        if (!im) continue;
        Tween::KillTweensOf(im);
        im->SetFillAmount(0);
        Tween::FillAmount(im, 1.f, seconds).SetEase(Ease::Linear);
    }
}

void MenuGame::PushBack() {
    ThroughInterstitial([] {
        if (GAME) GAME->SetState(AGame::States::Home);
    });
}

void MenuGame::PushSkip() {
    auto reward = [ref = Ref<MenuGame>(this)](bool earned) {
        if (earned && ref) ref->SkipLevel();
    };
    if (auto* ads = Ads())
        ads->ShowRewarded(reward);
    else
        reward(false);  // no ad service: no reward
}

void MenuGame::SkipLevel() {
    Map* map = GAME ? GAME->map() : nullptr;
    if (!map) return;
    if (map->isBoss) {
        // The boss loses more life than it has; its death sequence then wins the level. A boss map
        // without a boss is won as that death would win it, so the reward is never lost.
        if (Boss* boss = map->GetComponentInChildren<Boss>())
            boss->LostLife(kSkipBossDamage);
        else
            GAME->Win(kBossDeathWin);
        return;
    }
    GAME->Win(0);
}

void MenuGame::PushCharge() {
    if (!bImageCharge || bImageCharge->fillAmount() != 1.f) return;  // cool-down running
    if (!chargeInfini) {
        --_charge;
        if (CounterCharge) CounterCharge->SetText(std::to_string(_charge));
        InteractableButton();
    }
    StartCooldown(bImageCharge.get(), ImageCharge.get());
    Mecha* mecha = PLAYER ? PLAYER->mecha() : nullptr;
    if (PLAYER && !(mecha && mecha->charge))
        PLAYER->ChargeSpeed(CHARGE_TIME + Skill::Earned(Skill::Effect::LongerCharge));
}

void MenuGame::PushBomb() {
    if (!bImageBomb || bImageBomb->fillAmount() != 1.f) return;  // cool-down running
    --_bomb;
    if (GameObject* carried = CarriedBomb()) Destroy(carried);
    if (CounterBomb) CounterBomb->SetText(std::to_string(_bomb));
    InteractableButton();
    for (Image* im : {bImageBomb.get(), ImageBomb.get()})
        if (im) im->SetFillAmount(0);
    if (PLAYER && PLAYER->animator()) PLAYER->animator()->SetTrigger("Throw");
    StartCooldown(bImageBomb.get(), ImageBomb.get());
    if (PLAYER) PLAYER->Target();
}

void MenuGame::DumpState(Json& dump) const {
    if (uiJoystick) dump["joystick"] = {{"shown", uiJoystick->shown()}};
    auto fill = [](const Image* im) { return im ? im->fillAmount() : 1.f; };
    auto text = [](const Text* t) { return t ? t->text() : std::string(); };
    dump["hud"] = {{"bomb", bomb()},
                   {"charge", charge()},
                   {"chargeInfini", chargeInfini},
                   {"counterBomb", text(CounterBomb.get())},
                   {"counterCharge", text(CounterCharge.get())},
                   {"bombShown", bBomb && bBomb->gameObject()->activeSelf()},
                   {"bombClickable", bBomb && bBomb->IsInteractable()},
                   {"chargeClickable", bCharge && bCharge->IsInteractable()},
                   {"bombCooldownFill", fill(bImageBomb.get())},
                   {"chargeCooldownFill", fill(bImageCharge.get())}};
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::MenuGame) {
    using Varnholt::MenuGame;
    type.Field("bBack", &MenuGame::bBack)
        .Field("bCharge", &MenuGame::bCharge)
        .Field("bBomb", &MenuGame::bBomb)
        .Field("bImageCharge", &MenuGame::bImageCharge)
        .Field("bImageBomb", &MenuGame::bImageBomb)
        .Field("ImageCharge", &MenuGame::ImageCharge)
        .Field("ImageBomb", &MenuGame::ImageBomb)
        .Field("ImageInfini", &MenuGame::ImageInfini)
        .Field("uiJoystick", &MenuGame::uiJoystick)
        .Field("CounterBomb", &MenuGame::CounterBomb)
        .Field("CounterCharge", &MenuGame::CounterCharge)
        .Field("chargeInfini", &MenuGame::chargeInfini)
        .Field("bSkip", &MenuGame::bSkip)
        .Field("tHint", &MenuGame::tHint)
        .Field("iHintArrow", &MenuGame::iHintArrow)
        .ReadOnly("bomb", &MenuGame::bomb)
        .ReadOnly("charge", &MenuGame::charge);
}
