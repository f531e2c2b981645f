#pragma once
// Game: the single state machine of the game; performs every effect of entering a state.
#include "core/agame.h"
#include "platform/data/json_fwd.h"

namespace Varnholt {

class Game : public AGame {
  public:
    // The registry's entry as the game flow's own type, for the folders above it.
    static Game* Current() { return dynamic_cast<Game*>(GAME.get()); }

    // Writes its part (the state and the map; "None" and "" with no game) of the state dump (--dump-state).
    static void DumpState(platform::Json& dump);

    void HideAllMenus();
    // Replaces the map copy with a fresh copy of the map the level-map holder chooses.
    void Reset();

    void Start() override;

    // The theme's volume, under the effects.
    static constexpr float kThemeVolume = 0.25f;

  protected:
    void EnterState(States v) override;

  private:
    void EnterHome();
    void EnterPlaying();
    void EnterLose();
    void EnterWin();
    void PlayTheme();
};

}  // namespace Varnholt
