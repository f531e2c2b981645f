#pragma once
// Browser: the device's web browser. A page opened is recorded in the service event log (service
// "browser"); with a window on a desktop it also opens in the system's browser.
#include <string>

namespace platform {

class Browser {
  public:
    // Only http and https addresses are opened; anything else is refused with one log line.
    static void OpenURL(const std::string& url);
};

}  // namespace platform
