#pragma once
// Device: what the platform tells about the device the game runs on: its identifier and its clock.
#include <chrono>
#include <string>

namespace platform {

class Device {
  public:
    // A stable identifier of this device, the same on every run (on desktop: derived from the machine id,
    // hashed so the raw id never leaves the machine).
    static std::string UniqueIdentifier();

    // The device's date and time. A desktop build can move the clock (tests, and replays of a later day).
    static std::chrono::system_clock::time_point Now();
    static void SetClockOffset(std::chrono::seconds offset);
    static std::chrono::seconds clockOffset();
};

}  // namespace platform
