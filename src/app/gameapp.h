#pragma once
// The game plugged into the engine's app loop: its scene, its state's name, its state dump and its bot.
// The binary and the tests that drive a whole game through the app loop share these hooks.
#include <string>

#include "platform/app/app.h"

namespace Varnholt {

platform::AppHooks GameAppHooks(const platform::AppOptions& options);
// What --version prints: the program's name and the settings panel's version label.
std::string VersionLine();

}  // namespace Varnholt
