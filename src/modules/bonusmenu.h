#pragma once
// The bonus offer. BonusMenu: builds and clears offer buttons under its content area, with a decline
// button that starts the game after an interstitial; BonusButton: one offered bonus (icon, name, the
// button that takes it); BMReward: the home screen's offer of up to two locked bonuses, each for a
// rewarded ad, shown in place of the play button; UI_ChestButton: a button marked with a video icon.
#include <vector>

#include "menus/amenu.h"
#include "platform/core/event.h"
#include "platform/data/json_fwd.h"
#include "platform/data/prefabref.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace Varnholt {

class Bonus;
class BonusButton;

class BonusMenu : public AMenu {
  public:
    platform::Ref<platform::Button> bNoThanks;
    platform::Ref<platform::Transform> _content;  // parent of the offer buttons
    platform::PrefabRef _pfBonusButton;
    std::vector<platform::Ref<BonusButton>> bonusBtn;  // the offer buttons of this display

    void Display() override;
    void Hide() override;
    void Start() override;  // wires the decline button
    virtual void SetupUI();

    BonusButton* AddBonusBtn(Bonus* bonus);
    void CleanOldBonuses();
};

class UI_ChestButton : public VHBehaviour {
  public:
    platform::Ref<platform::Image> _videoImage;  // marks the button as paid by a video ad
    platform::Ref<platform::Button> _button;     // the first button among its children
    platform::Event<> OnClick;

    void ShowVideoIcon(bool show);
    // Shows or hides the component's first child.
    void Enable(bool enable);

    void Awake() override;
};

class BonusButton : public VHBehaviour {
  public:
    platform::Ref<platform::Button> bActivate;
    platform::Ref<platform::Text> tName;
    platform::Ref<platform::Image> iIcon;
    platform::Ref<UI_ChestButton> chest;  // the video mark on the button, gone once the bonus is earned
    platform::Ref<Bonus> data;

    void Setup(Bonus* bonus);
    virtual void SetupUI();
    // Takes taps exactly while its bonus is not active.
    virtual void UpdateUI();
    void UnlockBonus(int persistence);

  private:
    int _nameSize = 0;  // the template's size for the name, before any fitting
};

class BMReward : public BonusMenu {
  public:
    int persistence = 2;  // games an earned bonus stays active (-1: for good)

    void Display() override;
    void Hide() override;
    void SetupUI() override;
    // A bonus was earned: the decline button fades away and the play button comes back.
    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    void OnClickBonus();

  private:
    void OnPress(BonusButton* button);
    bool _fading = false;
};

}  // namespace Varnholt
