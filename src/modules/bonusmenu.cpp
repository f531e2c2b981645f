/*
 * Offers up to two bonuses that are not yet active, to be unlocked by a rewarded ad, in place of
 * the home screen's play button. BMReward::Display hides play and opens the offer; its SetupUI
 * binds BonusButtons to random picks, and a press leads through OnPress, the ad's result and
 * UnlockBonus to OnClickBonus, which fades the decline button and brings play back. Declining goes
 * through ThroughInterstitial, closes the offer and starts playing. Whether a bonus is active is
 * known to BonusModule, which a button asks again after an unlock, while bonusBtn lists the
 * buttons on offer.
 */
#include "modules/bonusmenu.h"

#include <string>

#include "ads/adsmanager.h"
#include "core/agame.h"
#include "core/datamanager.h"
#include "framework/i18nmanager.h"
#include "framework/vhmanager.h"
#include "menus/menuhome.h"
#include "menus/textfit.h"
#include "modules/bonusmodule.h"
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

// Null without a game, a home menu or a play button; ShowPlay then does nothing.
Button* PlayButton() {
    AGame* g = VHBehaviour::GAME.get();
    return g && g->menuHome ? g->menuHome->bPlay.get() : nullptr;
}
void ShowPlay(bool shown) {
    if (Button* b = PlayButton()) b->gameObject()->SetActive(shown);
}
Image* ImageOf(Button* b) {
    return b ? b->GetComponent<Image>() : nullptr;
}

}  // namespace

// ---- BonusMenu ------------------------------------------------------------------------------------------

void BonusMenu::Start() {
    if (!bNoThanks) return;
    bNoThanks->onClick.AddListener([self = Ref<BonusMenu>(this)] {
        ThroughInterstitial([self] {
            if (self) self->Hide();
            if (GAME) GAME->SetState(AGame::States::Playing);
        });
    });
}

void BonusMenu::Display() {
    gameObject()->SetActive(true);
    SetupUI();
}

void BonusMenu::Hide() {
    gameObject()->SetActive(false);
    CleanOldBonuses();
}

void BonusMenu::SetupUI() {
    BonusModule::Reset();
}

BonusButton* BonusMenu::AddBonusBtn(Bonus* bonus) {
    if (!_pfBonusButton || !_content) return nullptr;
    GameObject* copy = Instantiate(_pfBonusButton, _content.get());
    BonusButton* button = copy ? copy->GetComponent<BonusButton>() : nullptr;
    // A copy without the component would stay in the container as a dead entry, so it is destroyed
    // before the failure is reported.
    if (!button && copy) Destroy(copy);
    PLOG_FAIL_COND_V(!button, nullptr, "bonus", "the offer button template carries no BonusButton");
    copy->SetActive(true);
    button->Setup(bonus);
    bonusBtn.emplace_back(button);
    return button;
}

void BonusMenu::CleanOldBonuses() {
    if (_content) {
        // Removes everything under _content, not just the buttons in bonusBtn, looping over its
        // own copy of the child list while objects are destroyed.
        std::vector<Transform*> kids = _content->children();
        for (Transform* child : kids) Destroy(child->gameObject());
    }
    bonusBtn.clear();
}

// ---- UI_ChestButton -------------------------------------------------------------------------------------

void UI_ChestButton::Awake() {
    VHBehaviour::Awake();
    _button = GetComponentInChildren<Button>(true);
    if (_button)
        _button->onClick.AddListener([self = Ref<UI_ChestButton>(this)] {
            if (self) self->OnClick.Invoke();
        });
}

void UI_ChestButton::ShowVideoIcon(bool show) {
    if (_videoImage) _videoImage->SetEnabled(show);
}

void UI_ChestButton::Enable(bool enable) {
    auto kids = transform()->children();
    // Only the first child is switched, so this component's own object stays active.
    if (!kids.empty()) kids.front()->gameObject()->SetActive(enable);
}

// ---- BonusButton ----------------------------------------------------------------------------------------

void BonusButton::Setup(Bonus* bonus) {
    data = bonus;
    SetupUI();
}

void BonusButton::SetupUI() {
    if (!data) return;
    auto* vh = VHMANAGER.get();
    if (tName) {
        // The offer's buttons are narrow: a long name comes down in size rather than break in a word.
        if (_nameSize == 0) _nameSize = tName->fontSize;
        tName->SetText(vh && vh->i18nManager ? vh->i18nManager->GetString(data->key) : data->key);
        // FitText overwrites fontSize, so the size seen on the first setup is kept; starting from
        // the current one could shrink the name for good after one long text.
        FitText(*tName, _nameSize);
    }
    if (iIcon) iIcon->sprite = data->sprite;
    UpdateUI();
}

void BonusButton::UpdateUI() {
    // An active bonus blocks the button and takes away the video icon; a button without data
    // counts as not active.
    bool active = data && BonusModule::IsBonusActive(data->key);
    if (bActivate) bActivate->SetInteractable(!active);
    if (chest) chest->ShowVideoIcon(!active);
}

void BonusButton::UnlockBonus(int persistence) {
    if (data) BonusModule::UnlockBonus(data->key, persistence);
    UpdateUI();
}

// ---- BMReward -------------------------------------------------------------------------------------------

void BMReward::Display() {
    ShowPlay(false);
    if (bNoThanks) {
        // A fade from an earlier visit left the decline button see-through: it starts whole again.
        if (Image* im = ImageOf(bNoThanks.get())) {
            Tween::KillTweensOf(im, false);
            im->color.a = 1;
        }
        bNoThanks->gameObject()->SetActive(true);
    }
    // If a fade was cut short, a flag left set would make OnClickBonus return at once on this
    // visit.
    _fading = false;
    BonusMenu::Display();
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    // No offer on level 1 or while a bonus is active: the menu just opened closes again, which
    // also brings the play button back.
    if (level == 1 || !BonusModule::GetActiveBonuses().empty()) Hide();
}

void BMReward::Hide() {
    BonusMenu::Hide();
    ShowPlay(true);
}

void BMReward::SetupUI() {
    CleanOldBonuses();  // what an earlier visit offered
    BonusMenu::SetupUI();
    std::vector<Bonus*> locked = BonusModule::GetInactiveBonuses();
    if (locked.empty()) {
        Hide();
        return;
    }
    // Each pick leaves the list, so the two offers differ: with three locked, the second draw is
    // among the two left. A single locked bonus gives one button.
    for (int i = 0; i < 2 && !locked.empty(); ++i) {
        size_t pick = size_t(Random::Range(0, int(locked.size())));
        BonusButton* button = AddBonusBtn(locked[pick]);
        if (button && button->bActivate)
            button->bActivate->onClick.AddListener(
                [self = Ref<BMReward>(this), b = Ref<BonusButton>(button)] {
                    if (self && b) self->OnPress(b.get());
                });
        locked.erase(locked.begin() + long(pick));
    }
}

void BMReward::OnPress(BonusButton* button) {
    auto* vh = VHMANAGER.get();
    // The references are checked when the ad reports back, since the menu or the button may be
    // gone by then; without an earned reward nothing changes.
    auto reward = [self = Ref<BMReward>(this), b = Ref<BonusButton>(button)](bool earned) {
        if (!earned || !self || !b) return;
        b->UnlockBonus(self->persistence);
        if (Image* im = ImageOf(b->bActivate.get())) im->color = {0, 1, 0, 1};
        self->OnClickBonus();
    };
    if (vh && vh->adsManager)
        vh->adsManager->ShowRewarded(reward);
    else
        reward(false);  // no ad service: no reward
}

void BMReward::OnClickBonus() {
    // Only the first earned bonus fades the decline button; a second one finds it gone or going.
    if (!bNoThanks || !bNoThanks->gameObject()->activeInHierarchy() || _fading) return;
    Image* im = ImageOf(bNoThanks.get());
    if (!im) {
        // Without an image there is nothing to fade, so the swap to the play button happens at
        // once.
        bNoThanks->gameObject()->SetActive(false);
        ShowPlay(true);
        return;
    }
    _fading = true;
    // The play button returns only when the half-second fade is over and the decline button is
    // hidden.
    Tween::Fade(im, 0.f, 0.5f).SetEase(Ease::Linear).OnComplete([self = Ref<BMReward>(this)] {
        if (!self) return;
        self->_fading = false;
        if (self->bNoThanks) self->bNoThanks->gameObject()->SetActive(false);
        ShowPlay(true);
    });
}

void BMReward::DumpState(Json& dump) const {
    Json keys = Json::array();
    // Destroyed buttons may still be around for a while, so those with a pending destroy are left
    // out.
    for (const auto& b : bonusBtn)
        if (b && b->data && !b->gameObject()->destroyPending()) keys.push_back(b->data->key);
    dump["offer"] = {{"shown", gameObject()->activeInHierarchy()},
                     {"bonuses", keys},
                     {"noThanksShown", bNoThanks && bNoThanks->gameObject()->activeInHierarchy()}};
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::BonusMenu) {
    using M = Varnholt::BonusMenu;
    type.Field("bNoThanks", &M::bNoThanks)
        .Field("_content", &M::_content)
        .Field("_pfBonusButton", &M::_pfBonusButton);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::BMReward) {
    // Base adds BonusMenu's registered fields, so BMReward names only its own.
    type.Base<Varnholt::BonusMenu>().Field("persistence", &Varnholt::BMReward::persistence);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::BonusButton) {
    using B = Varnholt::BonusButton;
    type.Field("bActivate", &B::bActivate)
        .Field("tName", &B::tName)
        .Field("iIcon", &B::iIcon)
        .Field("chest", &B::chest);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::UI_ChestButton) {
    type.Field("_videoImage", &Varnholt::UI_ChestButton::_videoImage);
}
