/*
 * Handles two separate kinds of skin: colour pairs, picked through SkinButton and kept in
 * DataManager under a number, and pilot models, kept by SkinModule under a string key. A press on
 * an unlocked entry applies it at once, while a locked colour or the random model first goes
 * through ForReward and carries on in its callback. The colour side moves its mark by hand through
 * the menu's currentSkinButton; model buttons repaint themselves whenever SkinModule reports a
 * selection.
 */
#include "modules/skinmenu.h"

#include "ads/adsmanager.h"
#include "core/datamanager.h"
#include "framework/vhmanager.h"
#include "modules/skinmodule.h"
#include "pilot/player.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

namespace Varnholt {

using namespace platform;

namespace {

// A rewarded ad; without the ad controller there is no reward.
void ForReward(std::function<void(bool)> action) {
    // Without the controller the action is called with false before this function returns, so a
    // caller can't count on its own later lines running first.
    auto* vh = VHBehaviour::VHMANAGER.get();
    if (vh && vh->adsManager)
        vh->adsManager->ShowRewarded(std::move(action));
    else
        action(false);
}

}  // namespace

// ---- SkinMenu -------------------------------------------------------------------------------------------

SkinButton* SkinMenu::FindStored() const {
    if (!DATAMANAGER) return nullptr;
    const int id = DATAMANAGER->GetSkin();
    for (SkinButton* b : GetComponentsInChildren<SkinButton>(true))
        if (b->iD == id) return b;
    return nullptr;
}

void SkinMenu::ApplyStoredColors() const {
    if (!DATAMANAGER || !DATAMANAGER->HasKey(DataManager::SKINUNLOCK)) return;  // never chosen: as built
    // The colours come from the button's own two images, so the pilot wears what the menu
    // displays. With no match or a missing image the pilot keeps its present colours.
    SkinButton* b = FindStored();
    if (b && PLAYER && b->iColorPlayer && b->iColorMecha)
        PLAYER->SetColors(b->iColorPlayer->color, b->iColorMecha->color);
}

void SkinMenu::Start() {
    // Without a store the id falls back to 0, so a button with iD 0 gets the mark. Only the mark
    // is set here; no colour is applied.
    const int id = DATAMANAGER ? DATAMANAGER->GetSkin() : 0;
    for (SkinButton* b : GetComponentsInChildren<SkinButton>(false))
        if (b->iD == id) {
            // SetSkin later clears the mark through this reference, so it must name the button
            // that is lit.
            currentSkinButton = b;
            b->Active(true);
            break;
        }
    if (bBack) {
        Ref<SkinMenu> self(this);
        bBack->onClick.AddListener([self] {
            ThroughInterstitial([self] {
                if (self) self->Hide();
            });
        });
    }
}

void SkinMenu::Update() {
    auto* vh = VHMANAGER.get();
    if (vh && vh->adsManager && vh->adsManager->IsInterstitialOrRewardedVisible()) return;
    // Escape fires the button's own event, so it passes through the interstitial just as a tap
    // does, and it does nothing while the button is not interactable.
    if (Input::GetKeyDown("Escape") && bBack && bBack->IsInteractable()) bBack->onClick.Invoke();
}

// ---- SkinButton -----------------------------------------------------------------------------------------

void SkinButton::Start() {
    // Unlock also writes to the store, and OnSelect asks only the store: without this step a
    // button with unlockByDefault would still ask for an ad.
    if ((DATAMANAGER && DATAMANAGER->IsSkinUnlock(iD)) || unlockByDefault) Unlock();
    if (bSelect) {
        Ref<SkinButton> self(this);
        bSelect->onClick.AddListener([self] {
            if (self) self->OnSelect();
        });
    }
}

void SkinButton::OnSelect() {
    if (DATAMANAGER && DATAMANAGER->IsSkinUnlock(iD)) {
        SetSkin();
        return;
    }
    Ref<SkinButton> self(this);
    // An ad that earns nothing leaves both the lock and the current choice as they were. The
    // button is tested again inside because it may be gone by the time the answer comes.
    ForReward([self](bool earned) {
        if (!earned || !self) return;
        self->Unlock();
        self->SetSkin();
    });
}

void SkinButton::Unlock() {
    if (iLock) iLock->SetActive(false);
    if (DATAMANAGER) DATAMANAGER->SetSkinUnlock(iD);
}

void SkinButton::SetSkin() {
    if (skinMenu) {
        // The old mark goes out before the new one is lit. When the current button is pressed
        // again both are the same object, and the reverse order would leave it unmarked.
        if (SkinButton* old = skinMenu->currentSkinButton.get()) old->Active(false);
        skinMenu->currentSkinButton = this;
    }
    Active(true);
    if (PLAYER && iColorPlayer && iColorMecha) PLAYER->SetColors(iColorPlayer->color, iColorMecha->color);
    if (DATAMANAGER) DATAMANAGER->SetSkin(iD);
}

void SkinButton::Active(bool active) {
    if (iSelect) iSelect->color = active ? colorActive : baseColor;
}

// ---- SMUnlockRandom -------------------------------------------------------------------------------------

void SMUnlockRandom::Start() {
    // The base start marks the stored colour and wires the back button; without this call the
    // override would lose both.
    SkinMenu::Start();
    Draw();
    SetupUnlockRandomSkin();
}

void SMUnlockRandom::Draw() {
    // The skin is drawn ahead of the press, so toUnlock already names what the next ad will give.
    _toUnlock = SkinModule::GetRandomLockedSkin();
    // With nothing left to give the button takes no press: no ad is watched for nothing.
    if (bUnlock) bUnlock->SetInteractable(_toUnlock != nullptr);
}

void SMUnlockRandom::SetupUnlockRandomSkin() {
    if (!bUnlock) return;
    Ref<SMUnlockRandom> self(this);
    // SetSkin unlocks as well as selects, so the Draw after it no longer finds this skin among the
    // locked ones; drawing first could offer it a second time.
    bUnlock->onClick.AddListener([self] {
        if (!self || !self->_toUnlock) return;
        ForReward([self](bool earned) {
            if (!earned || !self || !self->_toUnlock) return;
            SkinModule::SetSkin(self->_toUnlock->key);
            self->Draw();
        });
    });
}

// ---- SkinModelButton ------------------------------------------------------------------------------------

void SkinModelButton::Start() {
    Ref<SkinModelButton> self(this);
    // The id is kept for OnDestroy. It is -1 when there is no module, a value RemoveListener
    // ignores.
    _listener = SkinModule::AddListener([self](Skin*) {
        if (self) self->Refresh();
    });
    if (bSelect)
        bSelect->onClick.AddListener([self] {
            // A press on the model already worn is dropped, since SetSkin would have the module
            // destroy the body and build the same one again.
            if (self && SkinModule::IsSkinUnlocked(self->key) && SkinModule::GetCurrentSkinKey() != self->key)
                SkinModule::SetSkin(self->key);
        });
    Refresh();
}

void SkinModelButton::OnEnable() {
    // UnlockSkin raises no event, so a model unlocked that way shows its open lock only after a
    // refresh such as this one.
    Refresh();
}

void SkinModelButton::OnDestroy() {
    SkinModule::RemoveListener(_listener);
    VHBehaviour::OnDestroy();
}

void SkinModelButton::Refresh() {
    if (!SkinModule::Instance()) return;
    const bool unlocked = SkinModule::IsSkinUnlocked(key);
    if (iLock) iLock->SetActive(!unlocked);
    // GetSkin falls back to the first catalogue entry, so a stored key that matches nothing lights
    // the default model's button.
    Skin* worn = SkinModule::GetSkin();
    if (iSelect) iSelect->color = worn && worn->key == key ? colorActive : baseColor;
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::SkinMenu) {
    using Varnholt::SkinMenu;
    type.Field("bBack", &SkinMenu::bBack).Field("currentSkinButton", &SkinMenu::currentSkinButton);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::SMUnlockRandom) {
    using Varnholt::SMUnlockRandom;
    type.Base<Varnholt::SkinMenu>().Field("bUnlock", &SMUnlockRandom::bUnlock);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::SkinButton) {
    using Varnholt::SkinButton;
    type.Field("bSelect", &SkinButton::bSelect)
        .Field("iD", &SkinButton::iD)
        .Field("iSelect", &SkinButton::iSelect)
        .Field("iColorPlayer", &SkinButton::iColorPlayer)
        .Field("iColorMecha", &SkinButton::iColorMecha)
        .Field("iLock", &SkinButton::iLock)
        .Field("colorActive", &SkinButton::colorActive)
        .Field("baseColor", &SkinButton::baseColor)
        .Field("skinMenu", &SkinButton::skinMenu)
        .Field("unlockByDefault", &SkinButton::unlockByDefault);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::SkinModelButton) {
    using Varnholt::SkinModelButton;
    type.Field("key", &SkinModelButton::key)
        .Field("bSelect", &SkinModelButton::bSelect)
        .Field("iSelect", &SkinModelButton::iSelect)
        .Field("iLock", &SkinModelButton::iLock)
        .Field("colorActive", &SkinModelButton::colorActive)
        .Field("baseColor", &SkinModelButton::baseColor);
}
