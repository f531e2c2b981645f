/*
 * Turns each service event into one JSON object on its own line of a file, and reads such lines
 * back. Append stamps the event with the device clock and lets the stream close on return, so a
 * Read straight after sees the event. Read and Clear work on the same path, taken afresh from
 * file() at each call. The only state held in memory is the flag that limits the write warning to
 * one per run.
 */
#include "platform/services/eventlog.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform/core/log.h"
#include "platform/data/playerprefs.h"
#include "platform/data/savefiles.h"
#include "platform/services/device.h"

namespace platform {
namespace fs = std::filesystem;
namespace chr = std::chrono;

namespace {
bool g_failureReported = false;

std::string IsoTime(chr::system_clock::time_point t) {
    auto ms = chr::duration_cast<chr::milliseconds>(t.time_since_epoch()).count();
    auto days = chr::floor<chr::days>(t);
    chr::year_month_day ymd{days};
    chr::hh_mm_ss hms{chr::floor<chr::milliseconds>(t - days)};
    char buf[40];
    // The milliseconds are brought into 0 to 999 even before 1970: 250 ms before the epoch gives
    // -250, then 750, matching the floored 23:59:59.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()), int(((ms % 1000) + 1000) % 1000));
    return buf;
}
}  // namespace

fs::path ServiceEventLog::file() {
    return PlayerPrefs::dataDir() / kFileName;
}

void ServiceEventLog::Append(std::string_view service, std::string_view event, const EventParams& params) {
    EventParams line = EventParams::object();
    line["time"] = IsoTime(Device::Now());
    line["service"] = std::string(service);
    line["event"] = std::string(event);
    line["params"] = params.is_object() ? params : EventParams::object();
    PLOG_DEBUG("services", service << ": " << event);

    fs::path path = file();
    std::error_code ec;
    // Events are a few a level: checking the modes at each costs nothing worth saving.
    MakePrivateFolder(path.parent_path(), ec);
    MakePrivateFile(path);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // No indent keeps the record on one line, as Read needs. Bytes that are not valid UTF-8 are
    // replaced, where the default handler would throw.
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out && !g_failureReported) {
        g_failureReported = true;
        PLOG_WARN("services",
                  "cannot write " << path.string() << "; service events of this run are not recorded");
    }
}

std::vector<ServiceEvent> ServiceEventLog::Read() {
    std::vector<ServiceEvent> events;
    std::ifstream in(file(), std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty()) continue;
        // Parsing without exceptions: a broken line comes back discarded and the later ones are
        // still read.
        EventParams j = EventParams::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        ServiceEvent e;
        e.time = j.value("time", "");
        e.service = j.value("service", "");
        e.event = j.value("event", "");
        if (auto it = j.find("params"); it != j.end() && it->is_object())
            e.params = *it;
        else
            e.params = EventParams::object();
        events.push_back(std::move(e));
    }
    return events;
}

void ServiceEventLog::Clear() {
    std::error_code ec;
    fs::remove(file(), ec);
}

}  // namespace platform
