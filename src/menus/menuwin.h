#pragma once
// MenuWin: the win screen: every won normal level fills part of the next skill's icon, with its
// percentage; a full icon unlocks the skill and the next one becomes the target. Boss wins, and wins after
// the last skill, show a banner instead. The next button goes home through an interstitial.
#include <string>

#include "menus/amenu.h"
#include "platform/data/json_fwd.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace Varnholt {

class MenuWin : public AMenu {
  public:
    static constexpr float FILL_TIME = 1.5f;  // seconds of the fill animation

    platform::Ref<platform::Button> bNext;
    platform::Ref<platform::Image> iFillBack;  // the icon under the fill
    platform::Ref<platform::Image> iFill;      // the icon filled to the progress
    platform::Ref<platform::Text> tFill;       // the progress as a whole percentage
    platform::Ref<platform::GameObject> skillUnlocking;
    platform::Ref<platform::GameObject> banner;
    // The skill's name, and the banner's line (why there is no skill progress).
    platform::Ref<platform::Text> tSkill;
    platform::Ref<platform::Text> tBanner;

    void Display() override;
    void UnlockSkill();
    void PushButton();
    void NextStep();

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;  // only while shown
    void Start() override;
    void LateUpdate() override;  // after the tweens, so the text matches this frame's fill

  private:
    // Writes a line the code composes and fits it to its box (`size`: the prefab's size, kept on first use).
    void SetFitted(platform::Text& text, std::string value, int& size);
    int _skillSize = 0, _bannerSize = 0;
    // The skill being earned counts as unlocked: progress back to 0, the next skill becomes the target.
    static void RecordUnlock();
};

}  // namespace Varnholt
