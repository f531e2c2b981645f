#include "menus/menuwin.h"

#include <string>

#include "core/agame.h"
#include "core/datamanager.h"
#include "framework/i18nmanager.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "levels/skill.h"
#include "menus/textfit.h"
#include "platform/data/json.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

void MenuWin::Start() {
    if (!bNext) return;
    bNext->onClick.AddListener([ref = Ref<MenuWin>(this)] {
        ThroughInterstitial([ref] {
            if (ref) ref->PushButton();
        });
    });
}

void MenuWin::LateUpdate() {
    // Truncated toward zero: 0.576 shows 57%.
    if (tFill && iFill) tFill->SetText(std::to_string(int(iFill->fillAmount() * 100)) + "%");
}

void MenuWin::Display() {
    gameObject()->SetActive(true);
    if (!DATAMANAGER) return;
    // Progress of 1 or more here means a share completed the skill but the app quit before the fill
    // animation ended and recorded the unlock: the skill was earned, so the unlock is recorded now rather
    // than the finished progress being dropped.
    if (DATAMANAGER->GetSkillUnlock() >= 1) RecordUnlock();
    if (skillUnlocking) skillUnlocking->SetActive(true);
    UnlockSkill();
}

void MenuWin::UnlockSkill() {
    Skill* skill = RESOURCESMANAGER && DATAMANAGER ? RESOURCESMANAGER->GetSkillToload() : nullptr;
    if (bNext) bNext->gameObject()->SetActive(false);
    Map* map = GAME ? GAME->map() : nullptr;
    bool boss = map && map->isBoss;
    if (!skill || boss) {
        if (bNext) bNext->gameObject()->SetActive(true);
        if (skillUnlocking) skillUnlocking->SetActive(false);
        if (banner) banner->SetActive(true);
        if (tBanner)
            SetFitted(*tBanner, GameUtils::I18nManager::Tr(boss ? "BOSS DEFEATED!" : "ALL SKILLS UNLOCKED!"),
                      _bannerSize);
        return;
    }
    if (skillUnlocking) skillUnlocking->SetActive(true);
    // A banner left on by an earlier boss win would speak of that win beside this one's progress.
    if (banner) banner->SetActive(false);
    if (iFillBack) iFillBack->sprite = skill->sprite;
    if (tSkill) SetFitted(*tSkill, GameUtils::I18nManager::Tr(skill->title), _skillSize);
    float p = DATAMANAGER->GetSkillUnlock();
    DATAMANAGER->AddSkillUnlock(skill->addAmout);
    float target = DATAMANAGER->GetSkillUnlock();
    if (!iFill) {
        if (bNext) bNext->gameObject()->SetActive(true);
        return;
    }
    iFill->sprite = skill->sprite;
    Tween::KillTweensOf(iFill.get());
    iFill->SetFillAmount(p);
    // The image clamps its fill, so a target above 1 ends at exactly 1.
    Tween::FillAmount(iFill.get(), target, FILL_TIME)
        .OnComplete([ref = Ref<MenuWin>(this), title = skill->title] {
            if (!ref) return;
            if (ref->bNext) ref->bNext->gameObject()->SetActive(true);
            if (!ref->iFill || ref->iFill->fillAmount() != 1.f || !DATAMANAGER) return;
            RecordUnlock();
            if (ref->tSkill)
                ref->SetFitted(
                    *ref->tSkill,
                    GameUtils::I18nManager::Tr("SKILL_UNLOCKED", GameUtils::I18nManager::Tr(title)),
                    ref->_skillSize);
        });
}

void MenuWin::SetFitted(Text& text, std::string value, int& size) {
    if (size == 0) size = text.fontSize;  // the prefab's size, before any fitting
    text.SetText(std::move(value));
    FitText(text, size);
}

void MenuWin::RecordUnlock() {
    DATAMANAGER->ResetSkillUnlock();
    int index = DATAMANAGER->GetSkillIndex();
    // The index only grows, and stops at the end of the list.
    int count = RESOURCESMANAGER ? int(RESOURCESMANAGER->unlockableSkills.size()) : 0;
    if (index < count) DATAMANAGER->SetSkillIndex(index + 1);
    if (RESOURCESMANAGER) RESOURCESMANAGER->SetupUnlockSkillIndex();
}

void MenuWin::PushButton() {
    if (bNext) bNext->SetInteractable(false);
    NextStep();
}

void MenuWin::NextStep() {
    if (GAME) GAME->SetState(AGame::States::Home);
    if (bNext) bNext->SetInteractable(true);
}

void MenuWin::DumpState(Json& dump) const {
    if (!gameObject()->activeSelf()) return;
    auto shown = [](const Ref<GameObject>& go) { return go && go->activeSelf(); };
    dump["win"] = {{"fill", iFill ? iFill->fillAmount() : 0.f},
                   {"percent", tFill ? tFill->text() : std::string()},
                   {"skill", tSkill ? tSkill->text() : std::string()},
                   {"banner", shown(banner) && tBanner ? tBanner->text() : std::string()},
                   {"nextShown", bNext && bNext->gameObject()->activeSelf()}};
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuWin) {
    using Varnholt::MenuWin;
    type.Field("bNext", &MenuWin::bNext)
        .Field("iFillBack", &MenuWin::iFillBack)
        .Field("iFill", &MenuWin::iFill)
        .Field("tFill", &MenuWin::tFill)
        .Field("skillUnlocking", &MenuWin::skillUnlocking)
        .Field("banner", &MenuWin::banner)
        .Field("tSkill", &MenuWin::tSkill)
        .Field("tBanner", &MenuWin::tBanner);
}
