/*
 * Answers the platform's questions about the host: hashed identifiers, hardware facts, locale and
 * clock. The identifier and the hardware facts are worked out on first use and kept in
 * function-local statics, so a later change to the environment or the system files goes unseen in
 * that run. The advertising id is rebuilt at each call from the cached identifier. The locale and
 * the clock offset are process-wide values that take effect at the next read.
 */
#include "platform/services/device.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

namespace {
// FNV-1a, twice with different seeds, for a 32-hex-digit identifier.
std::string Hash(const std::string& id) {
    auto fnv = [&](uint64_t h) {
        for (unsigned char c : id) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    // Two halves of 16 digits and the closing zero. The zero padding fixes the length at 32, which
    // AdvertisingId relies on when it cuts by position.
    char out[33];
    std::snprintf(out, sizeof out, "%016llx%016llx", (unsigned long long)fnv(14695981039346656037ull),
                  (unsigned long long)fnv(0x84222325cbf29ce4ull));
    return out;
}
}  // namespace

std::string Device::UniqueIdentifier() {
    static const std::string cached = [] {
        // QA stands for many phones on one desktop by naming each one.
        if (const char* named = std::getenv("COCKPIT_DEVICE"); named && *named) return Hash(named);
        std::string id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream in(path);
            if (in && std::getline(in, id) && !id.empty()) break;
            id.clear();
        }
        return Hash(id.empty() ? std::string("desktop") : id);
    }();
    return cached;
}

namespace {
std::chrono::seconds g_offset{0};

// The value after "name<spaces>:" of the first matching line of /proc/cpuinfo.
std::string CpuInfo(const std::string& name) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto start = line.find_first_not_of(' ', colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}
}  // namespace

const DeviceInfo& Device::Info() {
    static const DeviceInfo info = [] {
        DeviceInfo d;
        std::ifstream product("/sys/class/dmi/id/product_name");
        if (!std::getline(product, d.model) || d.model.empty()) d.model = "Desktop";
        utsname u{};
        if (uname(&u) == 0) d.osVersion = std::string(u.sysname) + " " + u.release + " " + u.machine;
        long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
        // Widened before multiplying so large memories do not overflow: 4194304 pages of 4096
        // bytes give 16384 MB. A failed query returns -1 and leaves 0.
        if (pages > 0 && page > 0) d.memoryMb = int((long long)pages * page / (1024 * 1024));
        d.processorCount = int(std::thread::hardware_concurrency());
        d.processorMhz = int(std::atof(CpuInfo("cpu MHz").c_str()));
        d.processorType = CpuInfo("model name");
        d.appIdentifier = "com.varnholt.cockpitrush";
        return d;
    }();
    return info;
}

std::string Device::AdvertisingId() {
    // Version-4 UUID layout over a hash of the device identifier with a salt of its own, so the two ids
    // cannot be told from each other.
    std::string h = Hash("advertising:" + UniqueIdentifier());
    h[12] = '4';
    // Works on the character code: '7' is 55, 55 % 4 is 3, so the digit becomes 'b'.
    h[16] = "89ab"[h[16] % 4];
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20, 12);
}

namespace {
std::string g_locale;
// Kept apart from the string so that an empty locale, once set, still overrides the environment.
bool g_localeSet = false;
}  // namespace

std::string Device::SystemLocale() {
    if (g_localeSet) return g_locale;
    // Tried in order of precedence; a "C" or "POSIX" value moves on to the next variable.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v && std::string(v) != "C" && std::string(v) != "POSIX")
            return v;
    return {};
}

void Device::SetSystemLocale(std::string locale) {
    g_locale = std::move(locale);
    g_localeSet = true;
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
