#pragma once
// Device: what the platform tells about the device the game runs on: its identifier and its clock.
#include <chrono>
#include <string>

namespace platform {

// What the device reports about itself; strings it cannot tell are empty.
struct DeviceInfo {
    std::string model, osVersion, processorType;
    int memoryMb = 0, processorCount = 0, processorMhz = 0;
    // The app's package identifier, and the store that installed it (empty: not installed by a store).
    std::string appIdentifier, installerName;
};

class Device {
  public:
    // Read once, then cached.
    static const DeviceInfo& Info();
    // The advertising identifier (a resettable per-device id in UUID form). On desktop there is no
    // advertising service: it is derived from the device identifier, so it is stable across runs.
    static std::string AdvertisingId();

    // A stable identifier of this device, the same on every run (on desktop: derived from the machine id,
    // hashed so the raw id never leaves the machine; or from $COCKPIT_DEVICE, a name QA gives a run so one
    // desktop stands for several phones).
    static std::string UniqueIdentifier();

    // The device's date and time. A desktop build can move the clock (tests, and replays of a later day).
    // The user's locale ("ca_ES", "pt-BR", "en"). The window layer sets what the system prefers at start;
    // until then (and in tests) it is read from LC_ALL, LC_MESSAGES or LANG.
    static std::string SystemLocale();
    static void SetSystemLocale(std::string locale);

    static std::chrono::system_clock::time_point Now();
    static void SetClockOffset(std::chrono::seconds offset);
    static std::chrono::seconds clockOffset();
};

}  // namespace platform
