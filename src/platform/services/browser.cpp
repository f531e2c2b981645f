#include "platform/services/browser.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/eventlog.h"

namespace platform {

namespace {
Browser::SystemOpener& Opener() {
    static Browser::SystemOpener opener;
    return opener;
}
}  // namespace

void Browser::SetSystemOpener(SystemOpener opener) {
    Opener() = std::move(opener);
}

void Browser::OpenURL(const std::string& url) {
    // Only web pages: an address from a setting must not become a way to start local programs.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        PLOG_WARN("browser", "not a web address; nothing is opened");
        return;
    }
    ServiceEventLog::Append("browser", "open_url", {{"url", url}});
    Engine* engine = Engine::currentOrNull();
    std::string error;
    if (engine && !engine->settings().headless && Opener() && !Opener()(url, error))
        PLOG_WARN("browser", "the system browser could not be started: " << error);
}

}  // namespace platform
