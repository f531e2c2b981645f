#pragma once
// Game: the single state machine of the game; performs every effect of entering a state.
#include "core/vhbehaviour.h"

namespace Varnholt {

class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;
class Map;

class Game : public VHBehaviour {
  public:
    enum class States : int { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
    static const char* StateName(States s);

    States state() const { return _state; }
    // Runs the transition: the event first, then the effects of the new state; a same-state write does
    // nothing.
    void SetState(States v);
    platform::Event<States> onStateChange;

    platform::Ref<MenuHome> menuHome;
    platform::Ref<MenuGame> menuGame;
    platform::Ref<MenuLose> menuLose;
    platform::Ref<MenuWin> menuWin;

    Map* map() const { return _map.get(); }

    void HideAllMenus();
    // Replaces the map copy with a fresh copy of the map the level-map holder chooses.
    void Reset();
    void Win(float time);
    void Lose(float time);

    void Start() override;

  private:
    void EnterHome();
    void EnterPlaying();
    void EnterLose();
    void EnterWin();

    States _state = States::None;
    platform::Ref<Map> _map;
};

}  // namespace Varnholt
