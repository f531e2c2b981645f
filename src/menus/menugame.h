#pragma once
// MenuGame: the in-game HUD: the joystick, the back and skip buttons, and the bomb and charge buttons with
// their counters and two-second cool-downs. Desktop keys act as taps on the buttons: Space throws a bomb,
// C charges, Escape goes back.
#include "menus/amenu.h"
#include "platform/data/json_fwd.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace Varnholt {

class UiJoystick;

class MenuGame : public AMenu {
  public:
    static constexpr float COOLDOWN = 2;         // seconds of an ability button's cool-down
    static constexpr float CHARGE_TIME = 1;      // seconds of a charge started from the HUD
    static constexpr float MIN_COOLDOWN = 0.5f;  // no skill makes a cool-down shorter than this

    platform::Ref<platform::Button> bBack;
    platform::Ref<platform::Button> bCharge;
    platform::Ref<platform::Button> bBomb;
    platform::Ref<platform::Image> bImageCharge;  // cool-down fills: 1 = ready
    platform::Ref<platform::Image> bImageBomb;
    platform::Ref<platform::Image> ImageCharge;  // second fills, driven with the first
    platform::Ref<platform::Image> ImageBomb;
    platform::Ref<platform::Image> ImageInfini;   // shown while charges are unlimited
    platform::Ref<UiJoystick> uiJoystick;         // the pilot listens to its moves
    platform::Ref<platform::Text> CounterBomb;    // shows `bomb`
    platform::Ref<platform::Text> CounterCharge;  // shows `charge`
    platform::Ref<platform::Button> bSkip;
    // The first level's hint: a line saying what the pad does and an arrow bobbing over the pad that
    // avoids the first obstacle (the map's hintStation), until the player has used that pad once.
    platform::Ref<platform::Image> tHint;
    platform::Ref<platform::Image> iHintArrow;

    int bomb() const { return _bomb; }
    void SetBomb(int v) { _bomb = v; }
    int charge() const { return _charge; }
    void SetCharge(int v) { _charge = v; }
    bool chargeInfini = false;

    // Brings the two ability buttons in line with the counters: the bomb button shows only with bombs;
    // the charge button takes taps only with charges or unlimited charges.
    void InteractableButton();
    // One more bomb (isBomb) or charge, with the pickup sound and a pulse of the counter `text`.
    void IncrementBombFire(platform::Text* text, bool isBomb);
    void InitMenuGame();
    // The start of a level: the bombs and charges that earned skills give, written into the counters.
    void AddSkillStart();

    // The four buttons' actions (also what their keys do).
    void PushBack();
    void PushSkip();
    void PushCharge();
    void PushBomb();
    // The skip's effect once its rewarded ad paid out: the boss level is won through the boss's death,
    // a normal level on the next frame.
    void SkipLevel();

    // The length of a cool-down with the earned skills.
    static float Cooldown();

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    void Start() override;
    void Update() override;

  private:
    void StartCooldown(platform::Image* a, platform::Image* b);

    int _bomb = 0, _charge = 0;
    bool _hintDone = false;  // the player has used the hinted pad once in this launch
    void UpdateHint();
};

}  // namespace Varnholt
