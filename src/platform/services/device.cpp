#include "platform/services/device.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace platform {

std::string Device::UniqueIdentifier() {
    static const std::string cached = [] {
        std::string id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(path);
            if (in && std::getline(in, id) && !id.empty()) break;
            id.clear();
        }
        if (id.empty()) id = "desktop";
        // FNV-1a, twice with different seeds, for a 32-hex-digit identifier.
        auto fnv = [&](uint64_t h) {
            for (unsigned char c : id) h = (h ^ c) * 1099511628211ull;
            return h;
        };
        char out[33];
        std::snprintf(out, sizeof out, "%016llx%016llx", (unsigned long long)fnv(14695981039346656037ull),
                      (unsigned long long)fnv(0x84222325cbf29ce4ull));
        return std::string(out);
    }();
    return cached;
}

namespace {
std::chrono::seconds g_offset{0};
}

std::chrono::system_clock::time_point Device::Now() {
    return std::chrono::system_clock::now() + g_offset;
}
void Device::SetClockOffset(std::chrono::seconds offset) {
    g_offset = offset;
}
std::chrono::seconds Device::clockOffset() {
    return g_offset;
}
}  // namespace platform
