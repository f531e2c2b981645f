/*
 * Routes each log line through one process-wide state guarded by a mutex. A Debug line must first
 * pass the category filter; a line then goes to the primary sink if quiet mode and the level
 * threshold let it, and after that to the added listeners. The setters change that same state
 * under the same lock. LogCapture builds on this by registering a listener that stores lines and,
 * when asked, silencing the primary sink for its lifetime.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace platform {
namespace {
std::shared_ptr<ALogSink> PlatformSink() {
#ifdef __ANDROID__
    return std::make_shared<LogcatLogSink>();
#else
    return std::make_shared<StreamLogSink>(stderr);
#endif
}

struct LogState {
    std::mutex mutex;  // HTTP and audio threads may log
    std::shared_ptr<ALogSink> primary = PlatformSink();
    std::set<std::string, std::less<>> categories;
    bool all = false;
    bool quiet = false;
    LogLevel stderrLevel = LogLevel::Debug;
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};
LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready; C++ runs
    // this construction once even if threads race to it.
    static LogState s;
    return s;
}
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view category, std::string_view message) {
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level == LogLevel::Debug && !s.all && s.categories.find(category) == s.categories.end()) return;
        // Runs with the lock held, so lines from different threads reach the sink one at a time; a
        // primary sink must therefore not call back into Log.
        if (!s.quiet && level >= s.stderrLevel) s.primary->Write(level, category, message);
        sinks = s.sinks;
    }
    // Listeners run on a copy after the lock is released: the mutex is not recursive, so one that
    // logs or removes itself would otherwise deadlock.
    for (auto& [id, sink] : sinks) sink(level, category, message);
}

void StreamLogSink::Write(LogLevel level, std::string_view category, std::string_view message) {
    // The explicit lengths are needed because a string_view need not end in a zero byte.
    std::fprintf(_stream, "[%s] %.*s: %.*s\n", LevelName(level), int(category.size()), category.data(),
                 int(message.size()), message.data());
}

#ifdef __ANDROID__
void LogcatLogSink::Write(LogLevel level, std::string_view category, std::string_view message) {
    int priority = level == LogLevel::Debug     ? ANDROID_LOG_DEBUG
                   : level == LogLevel::Info    ? ANDROID_LOG_INFO
                   : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                : ANDROID_LOG_ERROR;
    std::string line = std::string(category) + ": " + std::string(message);
    __android_log_write(priority, "cockpit-rush", line.c_str());
}
#endif

void Log::SetPrimarySink(std::shared_ptr<ALogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.primary = sink ? std::move(sink) : PlatformSink();
}

void Log::SetCategories(std::string_view list) {
    // The new list replaces the earlier choice, "all" included.
    ClearCategories();
    size_t start = 0;
    // For "net,ui" (size 6) the items start at 0 and 4, then start becomes 7 and the loop ends.
    // Empty items are skipped; spaces are kept as part of the name.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        auto item = list.substr(start, end - start);
        if (!item.empty()) EnableCategory(item);
        start = end + 1;
    }
}
void Log::EnableCategory(std::string_view category) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (category == "all")
        s.all = true;
    else
        s.categories.emplace(category);
}
void Log::ClearCategories() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.categories.clear();
    s.all = false;
}
bool Log::IsEnabled(std::string_view category) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.all || s.categories.find(category) != s.categories.end();
}
int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids only rise, so a removed listener's id is not handed out again, and the map's key order
    // is the order of adding.
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}
void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}
void Log::SetQuiet(bool quiet) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}
void Log::SetStderrLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

LogCapture::LogCapture(bool quiet) : _quiet(quiet) {
    _sink = Log::AddSink([this](LogLevel l, std::string_view c, std::string_view m) {
        _lines.push_back({l, std::string(c), std::string(m)});
    });
    if (_quiet) Log::SetQuiet(true);
}
LogCapture::~LogCapture() {
    // The listener holds `this`, so it has to go before the stored lines do.
    Log::RemoveSink(_sink);
    if (_quiet) Log::SetQuiet(false);
}
// Relies on LogLevel's values rising with severity. An empty text matches every line at or above
// the level.
int LogCapture::Count(std::string_view text, LogLevel atLeast) const {
    int n = 0;
    for (auto& l : _lines)
        if (l.level >= atLeast && l.message.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace platform
