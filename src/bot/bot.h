#pragma once
// The bot behind --autoplay and --validate-levels: it plays from Home through the player's own inputs
// (menu buttons, the joystick, the cockpit's panel) and reports one line per level played.
#include <functional>
#include <optional>

namespace platform {
class App;
}

namespace Varnholt {

// Plays the app's --autoplay levels, or every normal and boss map for --validate-levels (listing those
// it cannot finish), one decision before each frame of the app: the driver answers nothing while the
// run goes on and the process exit code once it is over (the app's FrameDriver).
std::function<std::optional<int>()> StartBot(platform::App& app);

}  // namespace Varnholt
