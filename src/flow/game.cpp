/*
 * Carries out what entering each state means for the menus, map, pilot, sound and saved progress.
 * Start connects the pilot to the HUD and moves the machine to Home; from then on each accepted
 * SetState arrives in EnterState, which picks the matching Enter method. Home builds the map that
 * Playing uses, and a win saves the progress before the next Home asks for a map. Most
 * collaborators are tested before use, so a scene may lack a menu, the pilot or the sound manager.
 */
#include "flow/game.h"

#include "core/datamanager.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "menus/menugame.h"
#include "menus/menuhome.h"
#include "menus/menulose.h"
#include "menus/menuwin.h"
#include "modules/bonusmenu.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/scene.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"

namespace Varnholt {

using namespace platform;
using GameUtils::VHManager;

void Game::Start() {
    // The HUD and the pilot meet here: the pilot runs from the HUD's joystick, the HUD counts what the pilot
    // gains.
    if (PLAYER && menuGame) {
        PLAYER->SetJoystick(menuGame->uiJoystick.get());
        // The listener keeps its own reference to the menu and tests it on each call, because the
        // pilot may outlive the HUD.
        PLAYER->onItemGained.AddListener([menu = menuGame](Item::ItemType type) {
            if (!menu) return;
            if (type == Item::ItemType::Bomb)
                menu->IncrementBombFire(menu->CounterBomb.get(), true);
            else
                menu->IncrementBombFire(menu->CounterCharge.get(), false);
        });
    }
    // The state starts as None, so this write counts as a change and runs EnterHome.
    GAME->SetState(States::Home);
}

void Game::EnterState(States v) {
    switch (v) {
        case States::Home:
            EnterHome();
            break;
        case States::Playing:
            EnterPlaying();
            break;
        case States::Lose:
            EnterLose();
            break;
        case States::Win:
            EnterWin();
            break;
        case States::None:
            break;
    }
}

void Game::HideAllMenus() {
    if (menuHome) menuHome->Hide();
    if (menuGame) menuGame->Hide();
    if (menuLose) menuLose->Hide();
    if (menuWin) menuWin->Hide();
}

namespace {
// The pilot, its mecha or the canvas may be absent, in which case nothing is shown or hidden.
void ShowMechaCanvas(bool show) {
    if (!VHBehaviour::PLAYER) return;
    Mecha* m = VHBehaviour::PLAYER->mecha();
    if (m && m->MechaCanvas) m->MechaCanvas->SetActive(show);
}
}  // namespace

void Game::EnterHome() {
    HideAllMenus();
    if (menuHome) menuHome->Display();
    // Replaces the previous level's map, so each return to Home starts from a fresh copy.
    Reset();
    if (menuGame) {
        menuGame->SetBomb(0);
        menuGame->SetCharge(0);
    }
    if (menuHome && menuHome->bonusMenu) menuHome->bonusMenu->Display();
    PlayTheme();
}

void Game::EnterPlaying() {
    if (menuGame) {
        menuGame->AddSkillStart();
        menuGame->InteractableButton();
    }
    ShowMechaCanvas(true);
    if (VHMANAGER) VHMANAGER->OnGameStarted(DATAMANAGER->GetLevel());
    // This hides menuGame as well, so the HUD's Display has to come after it.
    HideAllMenus();
    if (PLAYER) PLAYER->StartPlay();
    if (menuGame) menuGame->Display();
    PlayTheme();
}

// Asked at Home and at every start, so that music the player switches on in the settings starts at the next
// screen (the framework only resumes a music source that exists). Playing or paused (by an ad, or by the
// player's switch), it is left alone.
void Game::PlayTheme() {
    VHManager* vh = VHMANAGER.get();
    if (!vh || !vh->soundManager) return;
    if (AudioSource* music = vh->soundManager->musicSource();
        music && (music->isPlaying() || music->isPaused()))
        return;
    vh->soundManager->PlayMusic("Theme", kThemeVolume);
}

// Saves no progress, unlike EnterWin: the stored level and boss cycle stay as they were.
void Game::EnterLose() {
    VHManager* vh = VHMANAGER.get();
    if (vh && vh->vibrationManager) vh->vibrationManager->MediumImpact(0.03f, "");
    ShowMechaCanvas(false);
    if (vh) vh->OnGameFinished(false, 0);
    HideAllMenus();
    if (vh && vh->soundManager) {
        vh->soundManager->PauseEffect("Flyloop");
        vh->soundManager->PlayEffect("Lose", 1, "", 0.03f);
    }
    if (menuLose) menuLose->Display();
}

// Progress is written last, so OnGameFinished and the win menu's Display still find the level just
// won if they read it from the data manager.
void Game::EnterWin() {
    VHManager* vh = VHMANAGER.get();
    if (vh && vh->vibrationManager) vh->vibrationManager->MediumImpact(0.03f, "");
    ShowMechaCanvas(false);
    if (RESOURCESMANAGER) RESOURCESMANAGER->SetMapLast(nullptr);
    if (vh && vh->soundManager) vh->soundManager->PauseEffect("Flyloop");
    if (vh) vh->OnGameFinished(true, 0);
    HideAllMenus();
    if (menuWin) menuWin->Display();
    if (vh && vh->soundManager) vh->soundManager->PlayEffect("Win", 1, "", 0.03f);
    // _map is still the map that was won, since only Reset replaces it. Winning a normal map at
    // level 4 stores level 5; winning a boss map leaves the level at 4, adds one to the boss cycle
    // and sets the boss-done flag.
    if (_map && _map->isBoss)
        DATAMANAGER->SetBossLevel();
    else
        DATAMANAGER->NextLevel();
}

void Game::Reset() {
    // Destroying the map takes its children along, so the character is moved back under the player
    // first in case it sits inside the map.
    if (PLAYER && PLAYER->character) PLAYER->character->transform()->SetParent(PLAYER->transform(), true);
    if (_map) Destroy(_map->gameObject());
    // Cleared at once, so that map() gives null rather than the old map if no template is found
    // below.
    _map.reset();
    PrefabRef tmpl = RESOURCESMANAGER ? RESOURCESMANAGER->GetMap() : nullptr;
    PLOG_FAIL_COND(!tmpl, "game",
                   "no map template for level " << (DATAMANAGER ? DATAMANAGER->GetLevel() : 0));
    GameObject* copy = Instantiate(tmpl, transform());
    // Map is looked for on the copy's root object, so a map prefab needs the component there.
    _map = copy ? copy->GetComponent<Map>() : nullptr;
}

void Game::DumpState(platform::Json& dump) {
    Game* game = Current();
    dump["state"] = game ? StateName(game->state()) : "None";
    dump["map"] = game && game->map() ? game->map()->gameObject()->name() : "";
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Game) {
    using Varnholt::Game;
    // The menu references are set from scene data by these names. The state is exposed for reading
    // only, so changes still go through SetState.
    type.Field("menuHome", &Game::menuHome)
        .Field("menuGame", &Game::menuGame)
        .Field("menuLose", &Game::menuLose)
        .Field("menuWin", &Game::menuWin)
        .ReadOnly("state", &Game::state);
}
