/*
 * Serves the session endpoint and the dashboard over libmicrohttpd, whose callbacks carry the
 * receiver as `self`. A request usually takes several calls to Serve: the first creates its
 * Request, those with data fill the body, and the last one routes it. A posted session then passes
 * CheckShape, the parser and Validate before it reaches the store. Start sets up the store and the
 * watch before the daemon that uses them, and Stop takes them down after it. The serving threads
 * and the sweeper share the watch's set of connections under its mutex.
 */
#include "receiver.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "dashboard.h"
#include "stats.h"
#include "store.h"

namespace cockpit {

using nlohmann::json;

namespace {

// Kinds of members. A count is a whole number from 0 to INT_MAX: the game writes ints, and a negative or
// wider one would turn every sum built on it into nonsense.
enum class Kind { String, Int, Count, Number, Bool, Object, Array };

// Null is settled first, so the cases below see only real values. The parser stores whole numbers
// without a minus sign as unsigned and the others as signed, which the integer cases rely on.
bool Is(const json& v, Kind k, bool nullable) {
    if (v.is_null()) return nullable;
    switch (k) {
        case Kind::String:
            return v.is_string();
        case Kind::Int:
            // An unsigned value needs its own upper check: 18446744073709551615 read as int64_t
            // becomes -1 and passes the lower bound, and only the uint64_t comparison refuses it.
            return v.is_number_integer() && v.get<int64_t>() >= INT_MIN &&
                   (v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT_MAX)
                                           : v.get<int64_t>() <= INT_MAX);
        case Kind::Count:
            // A negative number is stored as signed and 5.0 as a float, so both fail here before
            // the range is looked at.
            return v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(INT_MAX);
        case Kind::Number:
            // Whole numbers pass too: a revenue of 0 need not be written as 0.0.
            return v.is_number() && std::isfinite(v.get<double>());
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Object:
            return v.is_object();
        case Kind::Array:
            return v.is_array();
    }
    return false;
}

// Completes the "expected ..." part of the error texts; a change to what Is accepts belongs here
// as well.
const char* Expected(Kind k) {
    switch (k) {
        case Kind::String:
            return "a string";
        case Kind::Int:
            return "a whole number within an int";
        case Kind::Count:
            return "a whole number from 0 to 2147483647";
        case Kind::Number:
            return "a finite number";
        case Kind::Bool:
            return "true or false";
        case Kind::Object:
            return "an object";
        case Kind::Array:
            return "an array";
    }
    return "";
}

// One required member. `nullable` lets the value be null; a member left out is refused either way.
struct Member {
    const char* name;
    Kind kind;
    bool nullable;
};

// Strings the game has not set are written as null; numbers, flags and nested records never are.
const Member kApp[] = {
    {"device_key", Kind::String, true},
    {"device_platform", Kind::Int, false},
    {"device_advertising_id", Kind::String, true},
    {"device_model", Kind::String, true},
    {"device_os_version", Kind::String, true},
    {"device_memory_size", Kind::Count, false},
    {"device_processor_count", Kind::Count, false},
    {"device_processor_frequency", Kind::Count, false},
    {"device_processor_type", Kind::String, true},
    {"game_key", Kind::String, true},
    {"game_version", Kind::String, true},
    {"game_ab_testing", Kind::String, true},
    {"sdk_version", Kind::String, true},
    {"session", Kind::Object, false},
};
// The nested records and lists are checked here only for being an object or an array; Validate
// looks inside them.
const Member kSession[] = {
    {"key", Kind::String, false},
    {"is_first", Kind::Bool, false},
    {"is_consent_flow_shown", Kind::Bool, false},
    {"consent_flow_status", Kind::Int, false},
    {"nb_start", Kind::Count, false},
    {"nb_win", Kind::Count, false},
    {"nb_lose", Kind::Count, false},
    {"playtime", Kind::Count, false},
    {"time_load", Kind::Count, false},
    {"time_no_ads", Kind::Count, false},
    {"time_ads", Kind::Count, false},
    {"fps", Kind::Count, false},
    {"fps_no_ads", Kind::Count, false},
    {"fps_ads", Kind::Count, false},
    {"app_tracking_status", Kind::String, true},
    {"push_notif_status", Kind::String, true},
    {"tenjin", Kind::Object, false},
    {"bundleID", Kind::String, true},
    {"mmp", Kind::String, true},
    {"mediation", Kind::String, true},
    {"installerName", Kind::String, true},
    {"events", Kind::Object, false},
    {"games", Kind::Array, false},
    {"ads_interstitial", Kind::Array, false},
    {"ads_rewarded", Kind::Array, false},
    {"ads_banner", Kind::Array, false},
};
// The score may be negative or a fraction. Any string passes as status here; Validate narrows it
// to the three known ones.
const Member kGame[] = {
    {"level", Kind::Count, false},
    {"score", Kind::Number, false},
    {"status", Kind::String, false},
    {"playtime", Kind::Count, false},
};
// The sign of the revenue is not part of its kind, so Validate tests it separately.
const Member kAd[] = {
    {"revenue", Kind::Number, false},          {"country_code", Kind::String, true},
    {"network_name", Kind::String, true},      {"ad_unit_id", Kind::String, true},
    {"network_placement", Kind::String, true}, {"placement", Kind::String, true},
    {"creative_id", Kind::String, true},
};

// Returns the first fault found, or the empty text. N is deduced from the table, so a new row is
// checked with no other change. Members the table does not list are ignored, so a record may carry
// extra ones. `where` becomes the start of the message, as in "session.games[2].score is missing".
template <size_t N>
std::string Check(const json& obj, const Member (&members)[N], const std::string& where) {
    if (!obj.is_object()) return where + " is not an object";
    for (const Member& m : members) {
        auto it = obj.find(m.name);
        if (it == obj.end()) return where + "." + m.name + " is missing";
        if (!Is(*it, m.kind, m.nullable))
            return where + "." + m.name + " has the wrong type (expected " + Expected(m.kind) + ")";
    }
    return {};
}

// Bytes that are not UTF-8 are replaced; by default dump would throw, and the exception would
// travel out through libmicrohttpd's C callback.
std::string Text(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Queues one whole answer and returns libmicrohttpd's verdict; MHD_NO makes it close the
// connection. The body is copied, since callers pass temporaries that are gone before it is sent.
int Reply(MHD_Connection* c, unsigned status, const std::string& body, const char* type,
          const std::vector<std::pair<const char*, std::string>>& headers = {}) {
    MHD_Response* res =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!res) return MHD_NO;
    MHD_add_response_header(res, "Content-Type", type);
    MHD_add_response_header(res, "Cache-Control", "no-store");
    for (auto& [name, value] : headers) MHD_add_response_header(res, name, value.c_str());
    MHD_Result ok = MHD_queue_response(c, status, res);
    // Gives up this function's reference only; a queued response is kept by the connection until
    // it has been sent.
    MHD_destroy_response(res);
    return ok;
}

int ReplyJson(MHD_Connection* c, unsigned status, const json& body) {
    return Reply(c, status, Text(body), "application/json");
}

// Equal texts, in a time that does not depend on where they first differ.
bool SameSecret(const std::string& given, const std::string& secret) {
    // Differing lengths set a bit at once but do not end the comparison: "ab" against "abc" starts
    // at 1 and still goes through all three positions.
    unsigned char diff = given.size() != secret.size();
    // The shorter text counts as zeros past its end, and each difference is ORed in, so no later
    // match can clear it.
    for (size_t i = 0, n = std::max(given.size(), secret.size()); i < n; ++i)
        diff |= (i < given.size() ? given[i] : 0) ^ (i < secret.size() ? secret[i] : 0);
    return diff == 0;
}

// A listening socket the receiver owns alone. SO_REUSEADDR lets a restarted receiver bind while its
// previous connections linger in TIME_WAIT; on Linux it never lets a second server listen on the port.
int Listen(const std::string& host, int port, bool& ipv6, std::string& error) {
    // Returns the listening socket, which the caller then owns, or -1 with `error` set. Only the
    // first address the lookup yields is tried.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where = host + ":" + std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        error = "cannot listen on " + where + ": " + gai_strerror(rc);
        return -1;
    }
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    // Start passes this on to the daemon, which has to be told the family of a socket it did not
    // open.
    ipv6 = found->ai_family == AF_INET6;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
        // The message is built before close, which may itself change errno.
        error = "cannot listen on " + where + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

// Asks the kernel for the port, since with port 0 the number is chosen only at bind. Ports are in
// network byte order, hence ntohs.
int BoundPort(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

}  // namespace

// What one request has sent so far.
struct GamesApiReceiver::Request {
    // Set when Serve first sees the request, with its headers in, so the body's deadline does not
    // include the wait for them.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string body;
    // Once set it stays set: the rest of the body is read and dropped, and the answer is 413.
    bool tooLarge = false;
};

// libmicrohttpd hands a request to the handler only once its headers are in, and has no deadline for
// them: a client could send a byte a second and hold its connection for hours. The watch keeps each
// connection's wait for headers; a thread shuts down the sockets of those past the header timeout, and
// the server closes them as it would any connection its client hung up.
struct GamesApiReceiver::Watch {
    struct Connection {
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
        bool waiting = true;  // for a request's headers
        // Set after the sweeper has dealt with the connection, so that later rounds pass over it
        // until the server closes it.
        bool cut = false;
        int fd = -1;
        sockaddr_storage peer{};  // to be sure the socket is still this connection's when cut
        socklen_t peerLength = 0;
    };
    // Guards `open`, `stop` and the fields of each Connection; serving threads change them while
    // the sweeper walks the set.
    std::mutex mutex;
    // Notify creates these entries when a connection opens and deletes them when it closes; the
    // sweeper only borrows them while it holds the mutex.
    std::unordered_set<Connection*> open;
    std::condition_variable wake;
    bool stop = false;
    std::thread sweeper;

    // Finds the entry that Notify stored as the connection's socket context, or null if there is
    // none.
    static Connection* Of(MHD_Connection* c) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }
    // A request's headers are in (true), or its answer is sent and the next one's wait begins (false).
    void Headers(MHD_Connection* c, bool in) {
        std::lock_guard lock(mutex);
        if (Connection* w = Of(c)) {
            w->waiting = !in;
            w->since = std::chrono::steady_clock::now();
        }
    }
};

// Static functions, because libmicrohttpd takes plain function pointers; each turns `self` back
// into the receiver. The struct is a friend, so it can reach the private Serve, Request and Watch.
struct ReceiverCallbacks {
    static void Notify(void* self, MHD_Connection* c, void** socketContext,
                       MHD_ConnectionNotificationCode toe) {
        GamesApiReceiver::Watch& watch = *static_cast<GamesApiReceiver*>(self)->_watch;
        std::lock_guard lock(watch.mutex);
        if (toe == MHD_CONNECTION_NOTIFY_STARTED) {
            // A new entry is waiting from this moment, so a client that connects and sends nothing
            // is timed too.
            auto* w = new GamesApiReceiver::Watch::Connection;
            if (const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
                w->fd = info->connect_fd;
            w->peerLength = sizeof w->peer;
            // Without a known peer the length stays 0, and Sweep then never shuts this socket
            // down.
            if (getpeername(w->fd, reinterpret_cast<sockaddr*>(&w->peer), &w->peerLength) != 0)
                w->peerLength = 0;
            watch.open.insert(w);
            *socketContext = w;
        } else if (auto* w = static_cast<GamesApiReceiver::Watch::Connection*>(*socketContext)) {
            // Taken out and deleted under the same lock, so the sweeper cannot meet a freed
            // pointer.
            watch.open.erase(w);
            delete w;
            *socketContext = nullptr;
        }
    }
    static MHD_Result Access(void* self, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char* upload, size_t* uploadSize, void** context) {
        return MHD_Result(
            static_cast<GamesApiReceiver*>(self)->Serve(c, url, method, upload, uploadSize, context));
    }
    static void Completed(void* self, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
        // Runs when a request ends, answered or broken off, so the Request made in Serve is freed
        // either way; deleting null is harmless.
        delete static_cast<GamesApiReceiver::Request*>(*context);
        *context = nullptr;
        // On a kept-alive connection the wait for the next request's headers starts here.
        static_cast<GamesApiReceiver*>(self)->_watch->Headers(c, false);
    }
};

GamesApiReceiver::GamesApiReceiver() = default;

GamesApiReceiver::~GamesApiReceiver() {
    Stop();
}

// Serving threads call the clock without a lock, so it must be set before Start and bear calls
// from several threads at once.
void GamesApiReceiver::SetClock(std::function<int64_t()> now) {
    _clock = std::move(now);
}

int64_t GamesApiReceiver::Now() const {
    if (_clock) return _clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Brackets and commas inside strings do not count, so the scan follows quotes and backslashes: in
// "a\"[" the escaped quote does not end the string. Faulty JSON can pass, for example with
// brackets left open; the parser refuses that later.
std::string GamesApiReceiver::CheckShape(const std::string& body, int maxDepth, size_t maxItems) {
    std::vector<size_t> items;  // per open array or object: its elements so far
    bool inString = false, escaped = false;
    for (char ch : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        switch (ch) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // Tested before the push: with a limit of 16, the 16th open bracket is taken and
                // the 17th refused.
                if (int(items.size()) >= maxDepth)
                    return "the JSON is nested deeper than " + std::to_string(maxDepth) + " levels";
                // Counting starts at 1 because commas stand between elements: "[7,8,9]" goes 1, 2,
                // 3. An empty array counts as 1 as well.
                items.push_back(1);
                break;
            case ']':
            case '}':
                // A closing bracket with nothing open is passed over here and left to the parser;
                // popping an empty vector would be undefined.
                if (!items.empty()) items.pop_back();
                break;
            case ',':
                if (!items.empty() && ++items.back() > maxItems)
                    return "a JSON array or object has more than " + std::to_string(maxItems) + " items";
                break;
            default:
                break;
        }
    }
    return {};
}

// Goes from the outside in, since each step relies on the one before: operator[] on a const json
// needs the member to exist, and the Check calls establish that.
std::string GamesApiReceiver::Validate(const json& record) {
    if (auto why = Check(record, kApp, "record"); !why.empty()) return why;
    const json& s = record["session"];
    if (auto why = Check(s, kSession, "session"); !why.empty()) return why;
    // Only the length is compared: 32 hex digits and 4 hyphens make 36.
    if (s["key"].get<std::string>().size() != 36) return "session.key is not a 36-character GUID";
    // The event names are free, so there is no table for them; each value must be a count.
    for (auto& [name, count] : s["events"].items())
        if (!Is(count, Kind::Count, false))
            return "session.events." + name + " has the wrong type (expected " + Expected(Kind::Count) + ")";
    int i = 0;
    for (const json& g : s["games"]) {
        std::string where = "session.games[" + std::to_string(i++) + "]";
        if (auto why = Check(g, kGame, where); !why.empty()) return why;
        std::string status = g["status"];
        // The status is compared exactly, capitals included.
        if (status != "START" && status != "WIN" && status != "LOSE") return where + ".status is unknown";
    }
    for (const char* list : {"ads_interstitial", "ads_rewarded", "ads_banner"}) {
        int j = 0;
        for (const json& a : s[list]) {
            std::string where = std::string("session.") + list + "[" + std::to_string(j++) + "]";
            if (auto why = Check(a, kAd, where); !why.empty()) return why;
            // Zero is accepted; Check has already made sure the value is a finite number.
            if (a["revenue"].get<double>() < 0) return where + ".revenue is negative";
        }
    }
    return {};
}

// Each step that fails undoes the ones before it, so after -1 the receiver is stopped and can be
// started again.
int GamesApiReceiver::Start(const std::string& host, int port, const std::string& db) {
    // Makes a second Start a restart: the old server, its watch and its store go before new ones
    // are made.
    Stop();
    // Four a core, held between 8 and 32: 2 cores give 8, 4 give 16, and 16 give 32 rather than
    // 64. An unknown core count is reported as 0 and gives 8.
    unsigned threads = _limits.threads > 0 ? unsigned(_limits.threads)
                                           : std::clamp(4 * std::thread::hardware_concurrency(), 8u, 32u);
    // Opened before the port is bound, so no client can connect while there is nowhere to store;
    // it gets the same number as the daemon's threads.
    _store = AStore::Open(db, int(threads), _error);
    if (!_store) return -1;
    bool ipv6 = false;
    int fd = Listen(host, port, ipv6, _error);
    if (fd < 0) {
        _store.reset();
        return -1;
    }
    // Must exist before the daemon starts, since Notify and Serve use it from the first connection
    // on.
    _watch = std::make_unique<Watch>();
    // The daemon takes over the bound socket, so its own port argument is 0. The three callbacks
    // get `this`, so the receiver must stay at its address until Stop.
    _daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | (ipv6 ? MHD_USE_IPv6 : 0), 0, nullptr, nullptr,
        &ReceiverCallbacks::Access, this, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(_limits.maxConnections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        unsigned(_limits.maxConnectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(_limits.idleTimeoutS), MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(64 * 1024),
        MHD_OPTION_NOTIFY_COMPLETED, &ReceiverCallbacks::Completed, this, MHD_OPTION_NOTIFY_CONNECTION,
        &ReceiverCallbacks::Notify, this, MHD_OPTION_END);
    if (!_daemon) {
        close(fd);
        _watch.reset();
        _store.reset();
        _error = "cannot start the HTTP server on " + host + ":" + std::to_string(port);
        return -1;
    }
    // Started last, so the failure paths above have no thread to join.
    _watch->sweeper = std::thread([this] { Sweep(); });
    _port = BoundPort(fd);
    return _port;
}

// Holds the mutex except while waiting, so entries cannot vanish during the walk and callbacks
// wait until it is over.
void GamesApiReceiver::Sweep() {
    Watch& w = *_watch;
    std::unique_lock lock(w.mutex);
    while (!w.stop) {
        // Five rounds a second: a connection is cut about 0.2 s after its deadline at the latest,
        // unless the thread is held up. Stop's notify ends the wait early.
        w.wake.wait_for(lock, std::chrono::milliseconds(200));
        // The newest start of a wait that is now too old: with a timeout of 10 s, one that began
        // 10 s ago or earlier is cut.
        auto late = std::chrono::steady_clock::now() - std::chrono::seconds(_limits.headerTimeoutS);
        for (Watch::Connection* c : w.open) {
            if (!c->waiting || c->cut || c->since > late) continue;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            // A descriptor number can be reused once its connection closes, so the peer's address
            // and port must still match those recorded at the start. The socket is shut down, not
            // closed: the server still owns the descriptor, and closing it here could hit a later
            // connection.
            if (c->peerLength > 0 && getpeername(c->fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
                length == c->peerLength && std::memcmp(&peer, &c->peer, length) == 0)
                shutdown(c->fd, SHUT_RDWR);
            c->cut = true;
        }
    }
}

// May be called at any time and more than once, as Start and the destructor do; parts that were
// never started are skipped.
void GamesApiReceiver::Stop() {
    // Goes first, because the serving threads use the watch and the store; once it returns, no
    // callback runs any more.
    if (_daemon) MHD_stop_daemon(_daemon);  // closes the listening socket and every connection
    _daemon = nullptr;
    if (_watch) {
        {
            // Under the lock, the flag cannot slip in between the sweeper's test of it and its
            // wait, where the notify would be missed.
            std::lock_guard lock(_watch->mutex);
            _watch->stop = true;
        }
        _watch->wake.notify_all();
        // Joined before the watch is destroyed: the sweeper uses its mutex and set, and destroying
        // a running std::thread ends the program.
        if (_watch->sweeper.joinable()) _watch->sweeper.join();
        _watch.reset();
    }
    _store.reset();
    _port = -1;
}

// True when no token is set, or when the header or the cookie carries it. A wrong header does not
// rule out the cookie, which is tried next.
bool GamesApiReceiver::Authorised(MHD_Connection* c) const {
    if (_token.empty()) return true;
    if (const char* auth = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Authorization");
        auth && std::strncmp(auth, "Bearer ", 7) == 0 && SameSecret(auth + 7, _token))
        return true;
    const char* cookie = MHD_lookup_connection_value(c, MHD_COOKIE_KIND, "cockpit_dashboard");
    return cookie && SameSecret(cookie, _token);
}

// Called several times per request with the same `context`: once with the headers, once for each
// piece of the body, and once with an upload size of 0 when the body is complete.
int GamesApiReceiver::Serve(MHD_Connection* c, const char* url, const char* method, const char* upload,
                            size_t* uploadSize, void** context) {
    auto* r = static_cast<Request*>(*context);
    // Stored in `context` at once, so Completed frees it whichever way the request ends.
    if (!r) {  // the headers are in; the body (if any) follows in later calls
        *context = r = new Request;
        _watch->Headers(c, true);
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
        // A declared length over the limit is refused before any body is read: with 1048576
        // allowed, 1048577 gets 413. A body sent without a length is caught while it arrives.
        if (length && std::strtoull(length, nullptr, 10) > _limits.maxBodyBytes) r->tooLarge = true;
        if (r->tooLarge) return ReplyJson(c, 413, {{"error", "the body is larger than 1 MiB"}});
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // The body must arrive in time: a client sending a byte now and then cannot hold a request open.
        if (std::chrono::steady_clock::now() - r->start > std::chrono::seconds(_limits.requestTimeoutS))
            return MHD_NO;
        // Tested before appending, so the buffer never grows past the limit; its memory is given
        // back at once, not at the end of the request.
        if (r->body.size() + *uploadSize > _limits.maxBodyBytes) {
            r->tooLarge = true;
            r->body.clear();
            r->body.shrink_to_fit();
        }
        // The flag must be asked, not the size: the emptied body would make later pieces look
        // small enough.
        if (!r->tooLarge) r->body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    // An answer can be queued before the body or after it, but not in between, so one found too
    // large on the way is answered only now.
    if (r->tooLarge) return ReplyJson(c, 413, {{"error", "the body is larger than 1 MiB"}});

    std::string path = url, verb = method;
    if (path == kSessionPath) {
        if (verb != "POST") return ReplyJson(c, 405, {{"error", "the session endpoint takes POST only"}});
        return Post(c, *r);
    }
    if (path == "/stats" || path == "/dashboard") {
        if (verb != "GET") return ReplyJson(c, 405, {{"error", "the dashboard takes GET only"}});
        // With no token set there is no login, and a token in the address is ignored.
        if (path == "/dashboard" && !_token.empty()) {
            // A token in the address (from the login form) becomes a cookie, and the address loses it.
            if (const char* given = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "token")) {
                if (!SameSecret(given, _token))
                    return Reply(c, 401, LoginPage(true), "text/html; charset=utf-8");
                // The redirect makes the browser ask again with the cookie. HttpOnly keeps the
                // cookie from scripts, and SameSite=Strict from requests that other sites start.
                return Reply(
                    c, 303, "", "text/plain",
                    {{"Location", "/dashboard"},
                     {"Set-Cookie", "cockpit_dashboard=" + _token + "; Path=/; HttpOnly; SameSite=Strict"}});
            }
            if (!Authorised(c)) return Reply(c, 401, LoginPage(false), "text/html; charset=utf-8");
        }
        // In practice this is for /stats, which gets JSON instead of the login page; /dashboard
        // has already passed the same test.
        if (!Authorised(c))
            return Reply(c, 401, Text({{"error", "the dashboard needs its token"}}), "application/json",
                         {{"WWW-Authenticate", "Bearer"}});
        json stats = ComputeStats(*_store, Now());
        // The client gets a fixed text; the store's own message is not passed on.
        if (stats.contains("error")) return ReplyJson(c, 503, {{"error", "the sessions cannot be read"}});
        if (path == "/stats") return ReplyJson(c, 200, stats);
        return Reply(c, 200, DashboardPage(stats), "text/html; charset=utf-8",
                     {{"Content-Security-Policy", kDashboardPolicy}});
    }
    return ReplyJson(c, 404, {{"error", "not found"}});
}

// The checks run from cheap to costly, each with its own status, and only a record that passes
// them all reaches the store.
int GamesApiReceiver::Post(MHD_Connection* c, Request& r) {
    // Counted before the delay and the checks, so refused posts count too; those with a wrong
    // method or too large a body never get here.
    ++_posts;
    // Sleeps on the serving thread itself, so the other connections of that thread wait as well.
    if (int ms = _delayMs.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (int forced = _forcedStatus.load(); forced != 0)
        return ReplyJson(c, unsigned(forced), {{"error", "the service is unavailable"}});
    const char* type = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Type");
    // Compares the first 16 characters, so "application/json; charset=utf-8" passes too.
    if (!type || std::strncmp(type, "application/json", 16) != 0)
        return ReplyJson(c, 415, {{"error", "the body must be application/json"}});
    // Must come before the parse: it bounds the depth and width of what the parser will build.
    if (std::string why = CheckShape(r.body, _limits.maxDepth, _limits.maxItems); !why.empty())
        return ReplyJson(c, 400, {{"error", why}});
    // With exceptions off, bad JSON gives a discarded value instead of a throw.
    json record = json::parse(r.body, nullptr, false);
    if (record.is_discarded()) return ReplyJson(c, 400, {{"error", "the body is not JSON"}});
    if (std::string why = Validate(record); !why.empty()) return ReplyJson(c, 400, {{"error", why}});
    SessionSummary summary = SessionSummary::Of(record, Now());
    // The store gets the body as it was received, not written out again from the parsed record.
    AStore::Put put = _store->Insert(summary, r.body);
    if (put == AStore::Put::Failed) return ReplyJson(c, 503, {{"error", "the session could not be stored"}});
    // A key that is already stored also gets 200, with "stored" false, so a game that repeats a
    // post after losing the answer can tell that it arrived.
    return ReplyJson(c, 200, {{"stored", put == AStore::Put::Stored}, {"key", summary.key}});
}

// Needs no running receiver: it opens the database itself, with one connection, and closes it on
// return.
json GamesApiReceiver::Report(const std::string& db) {
    std::error_code ec;
    if (!AStore::IsPostgres(db) && !std::filesystem::exists(db, ec)) return {{"error", "cannot read " + db}};
    std::string error;
    std::unique_ptr<AStore> store = AStore::Open(db, 1, error);
    if (!store) return {{"error", error}};
    return ComputeReport(*store);
}

}  // namespace cockpit
