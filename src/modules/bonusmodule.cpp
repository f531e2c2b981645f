/*
 * Turns a list of templates into live bonuses and runs them with the game's states. SetupBonuses
 * copies the templates into _live, and _Reset narrows that list to _nonExcludedBonuses, the offer
 * left after the current map's exclusions. On Playing, the offered bonuses whose persistence is
 * not 0 are activated and remembered in _switchedOn; Win, Lose and Home deactivate those, and Win
 * and Lose also lower the remaining games. Unlocking merely sets persistence, so an effect waits
 * for the next Playing. The effects set flags and spawn objects on the player, its mecha and the
 * HUD.
 */
#include "modules/bonusmodule.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "levels/game_reads.h"
#include "levels/map.h"
#include "menus/menugame.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/anim/particle_system.h"
#include "platform/core/random.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

namespace {

MenuGame* Hud() {
    return VHBehaviour::GAME ? VHBehaviour::GAME->menuGame.get() : nullptr;
}
Mecha* TheMecha() {
    return VHBehaviour::PLAYER ? VHBehaviour::PLAYER->mecha() : nullptr;
}
void Show(Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

}  // namespace

// ---- the six kinds ---------------------------------------------------------------------------------------

void CharacterFaster::Activate() {
    if (!PLAYER) return;
    PLAYER->characterFaster = true;
    PLAYER->FasterCharacter();
}

void CharacterFaster::Deactivate() {
    if (PLAYER) PLAYER->characterFaster = false;
}

// The HUD ring and the effect are independent: the ring shows even when there is no player, effect
// template or mecha to carry the effect.
void Charge::ChargeTrue() {
    MenuGame* hud = Hud();
    if (hud) Show(hud->bImageCharge.get(), true);
    Mecha* mecha = TheMecha();
    if (!PLAYER || !PLAYER->Speed || !mecha) return;
    GameObject* fx =
        Instantiate(PLAYER->Speed, transform()->position(), glm::quat(1, 0, 0, 0), mecha->transform());
    if (!fx) return;
    // Replaces the spawn position, which came from the bonus's own transform, with a fixed offset
    // relative to the mecha, now the effect's parent.
    fx->transform()->SetLocalPosition({0, 5, -3});
    fx->transform()->SetLocalEulerAngles({0, 0, 0});
    PLAYER->EffectFx = fx->GetComponent<ParticleSystem>();
}

void Charge::Activate() {
    ChargeTrue();
    MenuGame* hud = Hud();
    if (!hud) return;
    Show(hud->ImageInfini.get(), true);
    Show(hud->CounterCharge.get(), false);
    if (hud->bCharge) hud->bCharge->SetInteractable(true);
    hud->chargeInfini = true;
}

// Also runs for a bonus that was not on, since Playing deactivates the whole catalogue first; it
// therefore has to leave the HUD in its ordinary state, with the counter visible.
void Charge::Deactivate() {
    MenuGame* hud = Hud();
    if (!hud) return;
    hud->chargeInfini = false;
    Show(hud->bImageCharge.get(), false);
    Show(hud->ImageInfini.get(), false);
    // The counter goes on counting the charges picked up and used: it shows again once charges are
    // counted again.
    Show(hud->CounterCharge.get(), true);
}

void Drone::Activate() {
    if (_drone) Destroy(_drone.get());  // never a second drone beside the first
    _drone.reset();
    if (!PLAYER || !PLAYER->Drone || !PLAYER->character) return;
    Transform* model = PLAYER->character->transform();
    glm::quat turned = glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0));
    // Parented to the character's model so that it moves along with it; it starts 6 units above
    // and turned half way round the vertical axis.
    _drone = Instantiate(PLAYER->Drone, model->position() + glm::vec3(0, 6, 0), turned, model);
    PlayPilotSound("DroneVoice" + std::to_string(Random::Range(1, 3)), 1);
}

void Drone::Deactivate() {
    if (_drone) Destroy(_drone.get());
    // Emptying the reference makes a repeated call do nothing, which matters because Playing
    // deactivates bonuses that may already be off.
    _drone.reset();
}

void Invincible::Activate() {
    Mecha* mecha = TheMecha();
    if (!mecha) return;
    if (PLAYER && PLAYER->Invincible)
        Instantiate(PLAYER->Invincible, mecha->transform()->position() + glm::vec3(0, 10, 0),
                    glm::quat(1, 0, 0, 0), mecha->transform());
    // Set even when there is no effect template: the visual is optional, the flag is the bonus.
    mecha->invincible = true;
}

void Invincible::Deactivate() {
    if (Mecha* mecha = TheMecha()) mecha->invincible = false;
}

void Shield::Activate() {
    Mecha* mecha = TheMecha();
    if (!mecha) return;
    if (PLAYER && PLAYER->shield) {
        GameObject* bubble =
            Instantiate(PLAYER->shield, {0, 9, 0}, glm::quat(1, 0, 0, 0), mecha->transform());
        if (bubble) {
            // Endless swing between the bubble's starting scale and 16, half a second each way.
            Tween::Scale(bubble->transform(), 16.f, 0.5f).SetLoops(-1, LoopType::Yoyo);
            // Hands the bubble over to the mecha; this class keeps no reference and its Deactivate
            // is empty.
            mecha->ShieldObject = bubble;
        }
    }
    mecha->shield = true;
}

void Shockwave::Activate() {
    if (Mecha* mecha = TheMecha()) mecha->shockwave = true;
}

void Shockwave::Deactivate() {
    if (Mecha* mecha = TheMecha()) mecha->shockwave = false;
}

// ---- BonusModule ----------------------------------------------------------------------------------------

void BonusModule::Awake() {
    ISingleton<BonusModule>::Awake();
    // A duplicate must stop here: it would otherwise spawn a second set of bonuses and count every
    // finished game twice.
    if (isDuplicate()) return;
    SetupBonuses();
    _game = GAME;
    if (_game)
        _listener = _game->onStateChange.AddListener([this](AGame::States s) { UpdateBonusesOnState(s); });
}

void BonusModule::OnDestroy() {
    // Uses the game remembered in Awake, not GAME, so the listener leaves the object it was added
    // to. The callback holds a bare this and must not outlive the module. In a duplicate _game is
    // empty, so nothing is removed.
    if (_game) _game->onStateChange.RemoveListener(_listener);
    _game.reset();
    ISingleton<BonusModule>::OnDestroy();
}

void BonusModule::SetupBonuses() {
    _live.clear();
    Transform* parent = GAME ? GAME->transform() : transform();
    for (const PrefabRef& tmpl : bonuses) {
        GameObject* copy = tmpl ? Instantiate(tmpl, parent) : nullptr;
        Bonus* b = copy ? copy->GetComponent<Bonus>() : nullptr;
        // A copy without a Bonus component would stay in the scene unused, so it goes before the
        // entry is skipped.
        if (!b && copy) Destroy(copy);
        PLOG_FAIL_COND_CONTINUE(!b, "bonus", "a catalogue entry is not a bonus: skipped");
        // Only a bonus unlocked for good is stored; any other stored value is ignored.
        if (GetBonus(b->key) == FULLY_UNLOCK) b->persistence = FULLY_UNLOCK;
        _live.emplace_back(b);
    }
    // Until _Reset has looked at a map, the whole catalogue is on offer.
    _nonExcludedBonuses = _live;
}

int BonusModule::GetBonus(const std::string& key) const {
    // The default 0 equals "inactive", so a key that was never stored unlocks nothing.
    return GetInt(BONUS + key, 0);
}

void BonusModule::SetBonus(const std::string& key, int value) {
    SetInt(BONUS + key, value);
}

void BonusModule::UpdateBonusesOnState(AGame::States state) {
    switch (state) {
        case AGame::States::Lose:
        case AGame::States::Win:
            // Walks _live, so a bonus the map excludes uses up a game too. With persistence 2, the
            // first finished game leaves 1 and the second leaves 0, so the third starts without
            // it; -1 fails the test and stays.
            for (auto& b : _live)
                if (b && b->persistence >= 1) --b->persistence;
            // What this game switched on goes off with its end: a drone never throws over the menus or
            // the next level's start.
            for (auto& b : _switchedOn)
                if (b) b->Deactivate();
            _switchedOn.clear();
            break;
        case AGame::States::Playing:
            // Clears the whole catalogue, not just _switchedOn, so that play starts from a known
            // state. This must come before the activations below, or it would undo them.
            for (auto& b : _live)
                if (b) b->Deactivate();
            _switchedOn.clear();
            // The offer of the map being played (the same as Home's unless the map changed since).
            _Reset();
            for (auto& b : _nonExcludedBonuses)
                if (b && b->persistence != 0) {
                    b->Activate();
                    // Remembered because persistence can't tell later what is on: a bonus in its
                    // last game is already at 0 when it has to be switched off.
                    _switchedOn.push_back(b);
                }
            break;
        case AGame::States::Home:
            // Back from a game left through the back button: its effects end with it too.
            for (auto& b : _switchedOn)
                if (b) b->Deactivate();
            _switchedOn.clear();
            break;
        case AGame::States::None:
            break;
    }
}

// The value replaces what is left and is not added: 2 given to a bonus with 1 game left makes 2,
// not 3. Limited unlocks live in memory alone, so they end with the session.
void BonusModule::_UnlockBonus(const std::string& key, int persistence) {
    if (persistence == FULLY_UNLOCK) SetBonus(key, FULLY_UNLOCK);
    for (auto& b : _live)
        if (b && b->key == key) {
            b->persistence = persistence;
            return;
        }
}

// Looks through the offer, so even a bonus unlocked for good reads as inactive on a map that
// excludes it.
bool BonusModule::_IsBonusActive(const std::string& key) const {
    for (const auto& b : _nonExcludedBonuses)
        if (b && b->key == key) return b->persistence != 0;
    return false;
}

void BonusModule::_Reset() {
    Map* map = GAME ? GAME->map() : nullptr;
    ExcludeBonus* ex = map ? map->GetComponent<ExcludeBonus>() : nullptr;
    if (!ex) {
        _nonExcludedBonuses = _live;
        return;
    }
    // Rebuilt from _live, in catalogue order. Both lists refer to the same objects, so a change of
    // persistence shows in either.
    _nonExcludedBonuses.clear();
    for (const auto& b : _live)
        if (b && std::find(ex->bonuses.begin(), ex->bonuses.end(), b->key) == ex->bonuses.end())
            _nonExcludedBonuses.push_back(b);
}

// The pointers are borrowed from the module's own objects. A bonus the map excludes appears
// neither here nor in _GetInactiveBonuses.
std::vector<Bonus*> BonusModule::_GetActiveBonuses() const {
    std::vector<Bonus*> out;
    for (const auto& b : _nonExcludedBonuses)
        if (b && b->persistence != 0) out.push_back(b.get());
    return out;
}

std::vector<Bonus*> BonusModule::_GetInactiveBonuses() const {
    std::vector<Bonus*> out;
    for (const auto& b : _nonExcludedBonuses)
        if (b && b->persistence == 0) out.push_back(b.get());
    return out;
}

// The static calls forward to the registered module; without one they change nothing and return
// false or an empty list.
void BonusModule::UnlockBonus(const std::string& key, int persistence) {
    if (auto* m = Instance()) m->_UnlockBonus(key, persistence);
}
bool BonusModule::IsBonusActive(const std::string& key) {
    auto* m = Instance();
    return m && m->_IsBonusActive(key);
}
void BonusModule::Reset() {
    if (auto* m = Instance()) m->_Reset();
}
std::vector<Bonus*> BonusModule::GetActiveBonuses() {
    auto* m = Instance();
    return m ? m->_GetActiveBonuses() : std::vector<Bonus*>{};
}
std::vector<Bonus*> BonusModule::GetInactiveBonuses() {
    auto* m = Instance();
    return m ? m->_GetInactiveBonuses() : std::vector<Bonus*>{};
}

void BonusModule::DumpState(Json& dump) const {
    // The catalogue with each bonus's games left (-1: for good) and whether this level offers it.
    Json list = Json::array();
    for (const auto& b : _live) {
        if (!b) continue;
        // Compares objects, not keys, so two entries sharing a key would be reported separately.
        // An excluded bonus at -1 comes out with offered and active both false.
        bool offered = std::any_of(_nonExcludedBonuses.begin(), _nonExcludedBonuses.end(),
                                   [&](const auto& o) { return o.get() == b.get(); });
        list.push_back({{"key", b->key},
                        {"persistence", b->persistence},
                        {"offered", offered},
                        {"active", offered && b->persistence != 0}});
    }
    dump["bonuses"] = list;
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Bonus) {
    using B = Varnholt::Bonus;
    type.Field("key", &B::key)
        .Field("sprite", &B::sprite)
        .Field("cost", &B::cost)
        .Field("persistence", &B::persistence);
}
// The kinds add no fields of their own; naming Bonus as base gives them its four registered ones.
PLATFORM_REGISTER_COMPONENT(Varnholt::CharacterFaster) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Charge) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Drone) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Invincible) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Shield) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Shockwave) {
    type.Base<Varnholt::Bonus>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::ExcludeBonus) {
    type.Field("bonuses", &Varnholt::ExcludeBonus::bonuses);
}
// These are the templates; the live copies and the offer are rebuilt at run time and are not
// registered.
PLATFORM_REGISTER_COMPONENT(Varnholt::BonusModule) {
    type.Field("bonuses", &Varnholt::BonusModule::bonuses);
}
