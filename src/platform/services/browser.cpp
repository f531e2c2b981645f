#include "platform/services/browser.h"

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/eventlog.h"

namespace platform {

void Browser::OpenURL(const std::string& url) {
    // Only web pages: an address from a setting must not become a way to start local programs.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        PLOG_WARN("browser", "not a web address; nothing is opened");
        return;
    }
    ServiceEventLog::Append("browser", "open_url", {{"url", url}});
    Engine* engine = Engine::currentOrNull();
    if (engine && !engine->settings().headless && SDL_OpenURL(url.c_str()) != 0)
        PLOG_WARN("browser", "the system browser could not be started: " << SDL_GetError());
}

}  // namespace platform
