// cockpit-rush: the desktop and headless player of the game.
#include <cstdio>

#include "app/gameapp.h"
#include "platform/app/app.h"

using namespace platform;

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    int rc = ParseCommandLine(argc, argv, options, error, Varnholt::VersionLine());
    if (rc < 0) return 0;
    if (rc > 0) {
        std::fprintf(stderr, "cockpit-rush: %s\n", error.c_str());
        return rc;
    }
#ifdef __EMSCRIPTEN__
    // In a browser the page's frames run the game after main has returned: the app outlives it.
    auto* app = new App(options, Varnholt::GameAppHooks(options));
    return app->Run();
#else
#ifndef COCKPIT_FULL_TEARDOWN  // sanitizer builds take everything down, so a fault there still shows
    options.quickExit = true;
#endif
    App app(options, Varnholt::GameAppHooks(options));
    return app.Run();
#endif
}
