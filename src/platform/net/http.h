#pragma once
// Http: asynchronous HTTP requests that never block a frame. A request starts at once; Poll (once a frame)
// moves the transfers on and collects the finished ones, which their owner then takes.
//
//   auto id = Http::Send({.method = "POST", .url = url, .body = json, .headers = {{"Content-Type", ...}}});
//   Http::Poll();                       // every frame
//   if (auto r = Http::Take(id)) ...    // once it is done: r->ok(), r->status, r->body, r->error
//
// The transfers run on a network thread of their own, so connecting, waiting on a silent server and
// reading an answer cost the frame nothing; a request reads as done from the Poll after it finished.
// Timeouts are per request (a connect timeout and a total one), so a server that accepts and never answers
// costs a failed request after the total timeout, never a stalled frame. Call it from the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    long connectTimeoutMs = 5000;
    long timeoutMs = 15000;
};

struct HttpResponse {
    // 0 when no answer came (refused, timed out, bad address); `error` then says why.
    long status = 0;
    // At most kMaxBodyBytes of it: past that the transfer is ended and `truncated` set (one log line).
    std::string body;
    std::string error;
    bool truncated = false;
    // The server's Retry-After, in seconds from now (a delay or a date); -1 when it gave none.
    long retryAfterSeconds = -1;
    // The host took part: it answered, or accepted the connection, or refused or reset it. False only when
    // nothing came back at all (no route, no name, a connection that never completed).
    bool hostAnswered = false;
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class Http {
  public:
    using Id = std::uint64_t;
    // An answer's body is read up to this; the rest is never taken (a 200 MB answer cost 260 MB before).
    static constexpr std::size_t kMaxBodyBytes = 1 << 20;

    // Starts the request; never blocks. Id 0 means it could not even start (the response says why, from
    // Take).
    static Id Send(HttpRequest request);
    // Takes the answers the network thread finished since the last poll: they become ready to Take.
    static void Poll();
    // Poll, at most once in a frame of the engine, however many owners ask.
    static void PollFrame();
    static bool IsDone(Id id);
    // The response of a finished request, once; nothing while it is still running or for an unknown id.
    static std::optional<HttpResponse> Take(Id id);
    // Forgets a request; a running transfer is abandoned.
    static void Cancel(Id id);
    // Polls for at most `milliseconds` of wall time, until nothing is in flight (the quit path, so a
    // last post can leave before the process ends).
    static void Drain(int milliseconds);
    static std::size_t inFlight();

    // Percent-encoding of a value placed in an address.
    static std::string Escape(std::string_view value);
};

}  // namespace platform
