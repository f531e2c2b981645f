#pragma once
// The bot behind --autoplay and --validate-levels: it plays from Home through the player's own inputs
// (menu buttons, the joystick, the cockpit's panel) and reports one line per level played.
namespace platform {
class App;
}

namespace Varnholt {

// Plays the app's --autoplay levels, or every normal and boss map for --validate-levels (listing those
// it cannot finish). Returns the process exit code.
int RunBot(platform::App& app);

}  // namespace Varnholt
