#pragma once
// Boss: the enemy of a boss level. Only its life and the blow that takes life away live here so far, which
// is what blasts and smashing need; its bar, rhythm, attacks and death come with the boss levels.
#include "core/vhbehaviour.h"

namespace Varnholt {

class Boss : public VHBehaviour {
  public:
    float life = 100;

    // Takes `amount` of life away; life never goes below zero.
    void LostLife(float amount);
};

}  // namespace Varnholt
