/*
 * Holds the state transitions of the game and leaves the effects of each state to the subclass
 * through EnterState. Win and Lose are delayed requests that end in SetState, which stores the
 * state, tells the listeners and then runs the effects.
 */
#include "core/agame.h"

namespace Varnholt {

const char* AGame::StateName(States s) {
    switch (s) {
        case States::None:
            return "None";
        case States::Home:
            return "Home";
        case States::Playing:
            return "Playing";
        case States::Lose:
            return "Lose";
        case States::Win:
            return "Win";
    }
    return "None";
}

// The new state is stored before the event, so a listener that calls state() already sees it.
void AGame::SetState(States v) {
    if (v == _state) return;
    _state = v;
    onStateChange.Invoke(v);
    EnterState(v);
}

// The delay runs as a callback of this component, so hiding or destroying its object first drops
// the change.
void AGame::Win(float time) {
    if (!GAME || GAME->state() != States::Playing) return;
    InvokeCallback(time, [this] { SetState(States::Win); });
}

void AGame::Lose(float time) {
    if (!GAME || GAME->state() != States::Playing) return;
    InvokeCallback(time, [this] { SetState(States::Lose); });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_ENUM(Varnholt::AGame::States, {{"None", Varnholt::AGame::States::None},
                                                 {"Home", Varnholt::AGame::States::Home},
                                                 {"Playing", Varnholt::AGame::States::Playing},
                                                 {"Lose", Varnholt::AGame::States::Lose},
                                                 {"Win", Varnholt::AGame::States::Win}});
