#pragma once
// AGame: the game's state machine as the folders below the game flow see it: the state, the event that
// announces a change, and the changes they ask for. Game (flow/) performs the effects of each state.
#include "core/vhbehaviour.h"
#include "platform/core/event.h"

namespace Varnholt {

class Map;
class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;

class AGame : public VHBehaviour {
  public:
    enum class States : int { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
    static const char* StateName(States s);

    States state() const { return _state; }
    // Runs the transition: the event first, then the effects of the new state; a same-state write does
    // nothing.
    void SetState(States v);
    platform::Event<States> onStateChange;

    // The four menus (scene data); a folder that may include menus/ reaches them here.
    platform::Ref<MenuHome> menuHome;
    platform::Ref<MenuGame> menuGame;
    platform::Ref<MenuLose> menuLose;
    platform::Ref<MenuWin> menuWin;

    // The current level's map copy (the game flow builds and replaces it).
    Map* map() const { return _map.get(); }

    // Win or lose after `time` seconds of game time, when the level is still being played.
    void Win(float time);
    void Lose(float time);

  protected:
    virtual void EnterState(States s) = 0;
    platform::Ref<Map> _map;

  private:
    States _state = States::None;
};

}  // namespace Varnholt
