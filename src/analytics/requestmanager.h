#pragma once
// RequestManager: the games-API addresses, HTTP requests and the identifiers sent with them.
// Placeholder: no request is sent yet; the identifiers and the request debug log (category GURequests of
// the configuration) are in place.
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class RequestManager : public BaseManager {
  public:
    std::string GetDeviceKey() const;
    std::string GetGameKey() const;
    int GetPlatform() const { return 2; }
    int GetDevicePlatform() const { return 2; }
    std::string GetAdvertisingId() const;
    std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
    // Written only when the configuration's activeLogs holds GURequests.
    void DebugLog(const std::string& message) const;
};

}  // namespace Varnholt::GameUtils
