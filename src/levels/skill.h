#pragma once
// Skill: the data of one unlockable skill: its icon, the share of it one won normal level earns, and
// what it does once earned. The level-map holder lists the skills in the order they are earned.
#include <string>

#include "core/vhbehaviour.h"

namespace Varnholt {

class Skill : public VHBehaviour {
  public:
    // What an earned skill changes in every later level, by `amount`.
    enum class Effect : int {
        None = 0,
        LongerCharge = 1,    // a charge from the HUD lasts `amount` seconds longer
        FasterPilot = 2,     // the pilot runs `amount` times faster on top of the base speed (0.3 = 30 %)
        StartingBomb = 3,    // each level starts with `amount` bombs
        StartingCharge = 4,  // each level starts with `amount` charges
        QuickCooldown = 5,   // the HUD's cool-downs are `amount` seconds shorter
    };

    std::string sprite;      // the icon, drawn empty and filling
    float addAmout = 0.25f;  // progress one won normal level adds (1 = the whole skill)
    std::string title;       // the name the win menu shows
    Effect effect = Effect::None;
    float amount = 0;

    // The sum of `amount` over the skills already earned (those before the persisted skill index in the
    // level-map holder's list) whose effect is `e`; 0 with nothing earned.
    static float Earned(Effect e);
};

}  // namespace Varnholt
