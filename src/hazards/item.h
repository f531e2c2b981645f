#pragma once
// Item: a pickup on the way (a trigger volume tagged "Item"); the mecha collects it, and its kind says
// which in-game counter it adds to.
#include "core/vhbehaviour.h"

namespace Varnholt {

class Item : public VHBehaviour {
  public:
    enum class ItemType : int { Bomb = 0, Charge = 1 };
    ItemType itemType = ItemType::Bomb;
};

}  // namespace Varnholt
