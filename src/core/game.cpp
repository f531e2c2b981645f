/*
 * Turns states into their names and stores a new state before announcing it to the listeners,
 * ignoring a write of the state already held.
 */
#include "core/game.h"

namespace Varnholt {

const char* Game::StateName(States s) {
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

void Game::SetState(States v) {
    if (v == _state) return;
    _state = v;
    onStateChange.Invoke(v);
}

}  // namespace Varnholt
