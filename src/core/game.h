#pragma once
// Game: the single state machine of the game (home, playing, lost, won).
#include "core/vhbehaviour.h"

namespace Varnholt {

class Game : public VHBehaviour {
  public:
    enum class States : int { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
    static const char* StateName(States s);

    States state() const { return _state; }
    void SetState(States v);
    platform::Event<States> onStateChange;

  private:
    States _state = States::None;
};

}  // namespace Varnholt
