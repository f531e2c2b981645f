#pragma once
// PushNotificationManager: holds the place of a notification service, which this platform does not have:
// it does nothing and reports an empty status.
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class PushNotificationManager : public BaseManager {
  public:
    void DeleteNotification(const std::string&) {}
    std::string GetStatus() const { return ""; }
};

}  // namespace Varnholt::GameUtils
