#pragma once
// Browser: the device's web browser. A page opened is recorded in the service event log (service
// "browser"); with a window on a desktop it also opens in the system's browser.
#include <functional>
#include <string>

namespace platform {

class Browser {
  public:
    // Only http and https addresses are opened; anything else is refused with one log line.
    static void OpenURL(const std::string& url);

    // How a page reaches the system's browser: the window layer installs it (SDL lives there). It returns
    // false with `error` set when no browser could be started.
    using SystemOpener = std::function<bool(const std::string& url, std::string& error)>;
    static void SetSystemOpener(SystemOpener opener);
};

}  // namespace platform
