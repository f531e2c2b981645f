#pragma once
// Player: the pilot who runs around the cockpit, and the run's travel: the map scrolls towards the mecha.
// Until the joystick, stations and abilities are built, it sets each level up and scrolls the map.
#include "core/vhbehaviour.h"

namespace Varnholt {

class Mecha;

// Character: the pilot's body model.
class Character : public VHBehaviour {};

class Player : public VHBehaviour {
  public:
    platform::Ref<Character> character;

    Mecha* mecha() const { return _mecha.get(); }
    float speedMecha() const { return _speedMecha; }
    float speedMap() const { return _speedMap; }
    bool canMove() const { return _canMove; }

    void SetCharacter();
    void StartPlay();
    void FixedUpdate() override;

  private:
    platform::Ref<Mecha> _mecha;
    float _speedMecha = 4, _speedMap = 4;
    bool _canMove = false;
};

}  // namespace Varnholt
