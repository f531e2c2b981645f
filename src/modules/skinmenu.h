#pragma once
// SkinMenu: the colour skins, a grid of SkinButtons; each is a pair of colours (pilot, mecha) with an id
// in the progress store. A locked one unlocks for a rewarded ad; choosing one recolours the pilot and the
// mecha at once and is remembered.
// SMUnlockRandom: the same menu with a button that unlocks and selects a random locked pilot model for a
// rewarded ad, and SkinModelButtons that put on a model already unlocked.
#include <string>

#include "menus/amenu.h"
#include "platform/core/mathutil.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace Varnholt {

class Skin;
class SkinButton;

class SkinMenu : public AMenu {
  public:
    platform::Ref<platform::Button> bBack;
    platform::Ref<SkinButton> currentSkinButton;

    // The colour button of the stored choice, hidden buttons included; null when none matches.
    SkinButton* FindStored() const;
    // Puts the stored colour skin on the pilot and the mecha (at launch, before the menu was ever shown).
    void ApplyStoredColors() const;

    void Start() override;
    // Escape is the back arrow, as in play.
    void Update() override;
};

class SkinButton : public VHBehaviour {
  public:
    platform::Ref<platform::Button> bSelect;
    int iD = 0;
    platform::Ref<platform::Image> iSelect;
    platform::Ref<platform::Image> iColorPlayer;
    platform::Ref<platform::Image> iColorMecha;
    platform::Ref<platform::GameObject> iLock;
    platform::Color colorActive{1, 0.82f, 0.25f, 1};
    platform::Color baseColor{0.16f, 0.2f, 0.27f, 1};
    platform::Ref<SkinMenu> skinMenu;
    bool unlockByDefault = false;

    void Unlock();
    void SetSkin();
    void Active(bool active);

    void Start() override;

  private:
    void OnSelect();
};

class SMUnlockRandom : public SkinMenu {
  public:
    platform::Ref<platform::Button> bUnlock;

    Skin* toUnlock() const { return _toUnlock.get(); }

    void Start() override;
    void SetupUnlockRandomSkin();

  private:
    void Draw();
    platform::Ref<Skin> _toUnlock;
};

// A pilot model in the skin menu: its picture, a lock while locked; a tap on an unlocked one puts it on.
class SkinModelButton : public VHBehaviour {
  public:
    std::string key;
    platform::Ref<platform::Button> bSelect;
    platform::Ref<platform::Image> iSelect;
    platform::Ref<platform::GameObject> iLock;
    platform::Color colorActive{1, 0.82f, 0.25f, 1};
    platform::Color baseColor{0.16f, 0.2f, 0.27f, 1};

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Refresh();

  private:
    int _listener = -1;
};

}  // namespace Varnholt
