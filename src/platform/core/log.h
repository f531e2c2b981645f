#pragma once
// Logging with categories: one line per message, a subsystem prefix, sinks that tests can read.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// Where the log's lines go: the platform's own log. A desktop writes them to standard error, a phone to
// its system log (logcat); one primary sink at a time, and Log::AddSink's listeners hear every line too.
class ALogSink {
  public:
    virtual ~ALogSink() = default;
    virtual void Write(LogLevel level, std::string_view category, std::string_view message) = 0;
};

// "[level] category: message" lines on a stream: standard error unless told otherwise.
class StreamLogSink final : public ALogSink {
  public:
    explicit StreamLogSink(std::FILE* stream = stderr) : _stream(stream) {}
    void Write(LogLevel level, std::string_view category, std::string_view message) override;

  private:
    std::FILE* _stream;
};

#ifdef __ANDROID__
// The phone's system log, read with logcat: tag "cockpit-rush", its priority from the level.
class LogcatLogSink final : public ALogSink {
  public:
    void Write(LogLevel level, std::string_view category, std::string_view message) override;
};
#endif

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

    // Debug lines are written only for enabled categories; other levels always.
    static void Write(LogLevel level, std::string_view category, std::string_view message);
    static void Debug(std::string_view category, std::string_view message) {
        Write(LogLevel::Debug, category, message);
    }
    static void Info(std::string_view category, std::string_view message) {
        Write(LogLevel::Info, category, message);
    }
    static void Warning(std::string_view category, std::string_view message) {
        Write(LogLevel::Warning, category, message);
    }
    static void Error(std::string_view category, std::string_view message) {
        Write(LogLevel::Error, category, message);
    }

    // Categories: a comma-separated list; "all" enables every category.
    static void SetCategories(std::string_view commaList);
    static void EnableCategory(std::string_view category);
    static void ClearCategories();
    static bool IsEnabled(std::string_view category);

    // The primary sink: the platform's log (StreamLogSink on stderr; LogcatLogSink on a phone). An empty
    // pointer brings the platform's default back.
    static void SetPrimarySink(std::shared_ptr<ALogSink> sink);
    // Where lines go besides the primary sink. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Stops lines from reaching the primary sink (tests that expect failures keep their output readable).
    static void SetQuiet(bool quiet);
    // Lowest level written to the primary sink (sinks get everything that passes the category rule).
    static void SetStderrLevel(LogLevel level);
};

// Collects every line written while it lives; for tests that check the expected log lines.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string category;
        std::string message;
    };
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    // How many lines contain `text` (in their message) at `level` or above.
    int Count(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { _lines.clear(); }

  private:
    std::vector<Line> _lines;
    int _sink = -1;
    bool _quiet;
};

}  // namespace platform

// Stream-style helpers: PLOG_WARN("physics", "bad size " << x);
#define PLOG_AT(level, cat, expr)                          \
    do {                                                   \
        std::ostringstream _plog_s;                        \
        _plog_s << expr;                                   \
        ::platform::Log::Write(level, cat, _plog_s.str()); \
    } while (0)
#define PLOG_DEBUG(cat, expr)                                                                 \
    do {                                                                                      \
        if (::platform::Log::IsEnabled(cat)) PLOG_AT(::platform::LogLevel::Debug, cat, expr); \
    } while (0)
#define PLOG_INFO(cat, expr) PLOG_AT(::platform::LogLevel::Info, cat, expr)
#define PLOG_WARN(cat, expr) PLOG_AT(::platform::LogLevel::Warning, cat, expr)
#define PLOG_ERROR(cat, expr) PLOG_AT(::platform::LogLevel::Error, cat, expr)

// Guards against bad runtime data: when `cond` holds, writes one warning, the first time this site
// fails only (a bad value fed every frame does not flood the log), and returns `retval` (nothing for
// PLOG_FAIL_COND). Programmer errors are asserts instead.
//   PLOG_FAIL_COND_V(!(m > 0), /*nothing*/, "physics", "SetMass: a mass must be above 0, not " << m);
#define PLOG_FAIL_COND_V(cond, retval, cat, expr)                     \
    do {                                                              \
        if (cond) {                                                   \
            static std::atomic<bool> _plog_reported{false};           \
            if (!_plog_reported.exchange(true)) PLOG_WARN(cat, expr); \
            return retval;                                            \
        }                                                             \
    } while (0)
#define PLOG_FAIL_COND(cond, cat, expr) PLOG_FAIL_COND_V(cond, , cat, expr)
// The same inside a loop: the bad element is skipped (continue), the loop goes on.
#define PLOG_FAIL_COND_CONTINUE(cond, cat, expr)                  \
    if (cond) {                                                   \
        static std::atomic<bool> _plog_reported{false};           \
        if (!_plog_reported.exchange(true)) PLOG_WARN(cat, expr); \
        continue;                                                 \
    } else                                                        \
        ((void)0)
