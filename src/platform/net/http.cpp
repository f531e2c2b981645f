#include "platform/net/http.h"

#include "platform/core/time.h"
#include "platform/net/http_book.h"

// A page's requests go through the browser's fetch instead (http_web.cpp); the request book and the calls
// below the client serve both.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#endif

namespace platform {
#ifndef __EMSCRIPTEN__
namespace {

// libcurl is opened when the first request is sent, not linked: with it come some thirty libraries (TLS,
// Kerberos, LDAP, SSH, IDN ...) that every start would load, relocate and partly keep resident (about 5 ms
// and 5 MB of a windowed start), though a session usually sends nothing before it goes to the background.
#define COCKPIT_CURL_FUNCTIONS(X) \
    X(global_init)                \
    X(global_cleanup)             \
    X(getdate)                    \
    X(easy_init)                  \
    X(easy_cleanup)               \
    X(easy_setopt)                \
    X(easy_getinfo)               \
    X(easy_strerror)              \
    X(slist_append)               \
    X(slist_free_all)             \
    X(multi_init)                 \
    X(multi_cleanup)              \
    X(multi_add_handle)           \
    X(multi_remove_handle)        \
    X(multi_perform)              \
    X(multi_poll)                 \
    X(multi_wakeup)               \
    X(multi_info_read)            \
    X(multi_strerror)

struct CurlLibrary {
#define COCKPIT_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    COCKPIT_CURL_FUNCTIONS(COCKPIT_CURL_POINTER)
#undef COCKPIT_CURL_POINTER
    bool loaded = false;

    CurlLibrary() {
        void* lib = nullptr;
        std::string why;
        for (const char* name : {"libcurl.so.4", "libcurl.so"}) {
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
            if (const char* e = dlerror()) why = e;
        }
        if (!lib) {
            PLOG_ERROR("net", "no HTTP library (" << why << "); requests fail");
            return;
        }
        loaded = true;
#define COCKPIT_CURL_RESOLVE(name)                                                  \
    name = reinterpret_cast<decltype(name)>(dlsym(lib, "curl_" #name));             \
    if (!name) {                                                                    \
        PLOG_ERROR("net", "the HTTP library has no curl_" #name "; requests fail"); \
        loaded = false;                                                             \
    }
        COCKPIT_CURL_FUNCTIONS(COCKPIT_CURL_RESOLVE)
#undef COCKPIT_CURL_RESOLVE
        // Never closed: its cleanup and its threads' exits run until the process ends.
    }
};

const CurlLibrary& Curl() {
    static const CurlLibrary* library = new CurlLibrary();  // kept to the end: the client's teardown uses it
    return *library;
}

// The transfers run on a thread of their own: connecting, sending, waiting on a silent server and reading
// the answer cost the frame nothing. The main thread hands requests over and, once a frame (Poll), takes
// the finished ones; only then does a request read as done, so an answer always arrives at the same point
// of a frame.

// A transfer as the network thread holds it.
struct Transfer {
    Http::Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // kept alive for the whole transfer: curl reads it in place
    HttpResponse response;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    size_t room = Http::kMaxBodyBytes - t->response.body.size();
    if (n > room) {
        // The bound is filled; any other count than the one given makes curl end the transfer.
        t->response.body.append(data, room);
        t->response.truncated = true;
        return room;
    }
    t->response.body.append(data, n);
    return n;
}

// "Retry-After: 120" or "Retry-After: Fri, 31 Dec 1999 23:59:59 GMT", in seconds from now.
long RetryAfter(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    if (value.empty() || value.size() > 64) return -1;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return value.size() > 9 ? 999999999 : std::stol(std::string(value));
    time_t when = Curl().getdate(std::string(value).c_str(), nullptr);
    if (when < 0) return -1;
    return std::max<long>(0, long(when - std::time(nullptr)));
}

// Only the one header the callers use is kept.
size_t Header(char* data, size_t size, size_t count, void* user) {
    size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        static_cast<Transfer*>(user)->response.retryAfterSeconds = RetryAfter(line.substr(name.size()));
    return n;
}

// "http://host:port/path?query" -> "host:port".
std::string HostOf(std::string_view url) {
    auto scheme = url.find("://");
    std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

void Release(Transfer& t) {
    if (t.easy) Curl().easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.headers) Curl().slist_free_all(t.headers);
    t.headers = nullptr;
}

class Client {
  public:
    Client() {
        if (!Curl().loaded) return;
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        _multi = Curl().multi_init();
    }
    ~Client() {
        if (_thread.joinable()) {
            {
                std::lock_guard lock(_mutex);
                _stop = true;
            }
            Curl().multi_wakeup(_multi);
            _thread.join();
        }
        for (auto& t : _incoming) Release(*t);
        if (_multi) Curl().multi_cleanup(_multi);
        if (Curl().loaded) Curl().global_cleanup();
    }

    bool ready() const { return _multi != nullptr; }

    void Start(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(_mutex);
            _incoming.push_back(std::move(t));
            if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
        }
        Curl().multi_wakeup(_multi);
    }
    void Abandon(Http::Id id) {
        {
            std::lock_guard lock(_mutex);
            _abandoned.push_back(id);
        }
        Curl().multi_wakeup(_multi);
    }
    // The answers finished since the last call.
    std::vector<std::pair<Http::Id, HttpResponse>> TakeFinished() {
        if (_finishedCount.load(std::memory_order_acquire) == 0) return {};
        std::vector<std::pair<Http::Id, HttpResponse>> out;
        std::lock_guard lock(_mutex);
        _finishedCount.store(0, std::memory_order_relaxed);
        out.swap(_finished);
        return out;
    }
    // Blocks until something finishes or `until` passes.
    void WaitForFinished(std::chrono::steady_clock::time_point until) {
        std::unique_lock lock(_mutex);
        _finishedChanged.wait_until(lock, until, [this] { return !_finished.empty(); });
    }

  private:
    // The network thread: adds handed-over transfers, drops abandoned ones, lets curl work, and sleeps in
    // curl_multi_poll until a socket is ready, one of curl's timers is due or the main thread wakes it.
    void Run() {
        std::map<Http::Id, std::unique_ptr<Transfer>> running;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            std::vector<Http::Id> abandoned;
            {
                std::lock_guard lock(_mutex);
                if (_stop) break;
                incoming.swap(_incoming);
                abandoned.swap(_abandoned);
            }
            for (auto& t : incoming) {
                if (CURLMcode mc = Curl().multi_add_handle(_multi, t->easy); mc != CURLM_OK) {
                    t->response.error = Curl().multi_strerror(mc);
                    Release(*t);
                    Finish(t->id, std::move(t->response));
                    continue;
                }
                Http::Id id = t->id;
                running.emplace(id, std::move(t));
            }
            for (Http::Id id : abandoned) {
                auto it = running.find(id);
                if (it == running.end()) continue;  // finished already: its answer is dropped by the owner
                Curl().multi_remove_handle(_multi, it->second->easy);
                Release(*it->second);
                running.erase(it);
            }
            int still = 0;
            Curl().multi_perform(_multi, &still);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(_multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* priv = nullptr;
                Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
                auto it = running.find(static_cast<Http::Id>(reinterpret_cast<uintptr_t>(priv)));
                if (it == running.end()) continue;
                Transfer& t = *it->second;
                curl_off_t connectUs = 0;
                long osErrno = 0;
                Curl().easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connectUs);
                Curl().easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osErrno);
                if (msg->data.result == CURLE_OK ||
                    (msg->data.result == CURLE_WRITE_ERROR && t.response.truncated)) {
                    // An answer ended for its size still came with its status.
                    Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
                } else {
                    t.response.status = 0;
                    t.response.error = Curl().easy_strerror(msg->data.result);
                }
                t.response.hostAnswered = t.response.status != 0 || connectUs > 0 ||
                                          osErrno == ECONNREFUSED || osErrno == ECONNRESET;
                Curl().multi_remove_handle(_multi, t.easy);
                Release(t);
                Finish(t.id, std::move(t.response));
                running.erase(it);
            }
            Curl().multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : running) {
            Curl().multi_remove_handle(_multi, t->easy);
            Release(*t);
        }
    }
    void Finish(Http::Id id, HttpResponse response) {
        {
            std::lock_guard lock(_mutex);
            _finished.emplace_back(id, std::move(response));
            _finishedCount.store(_finished.size(), std::memory_order_release);
        }
        _finishedChanged.notify_all();
    }

    CURLM* _multi = nullptr;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _finishedChanged;
    // Shared with the network thread, under _mutex.
    std::vector<std::unique_ptr<Transfer>> _incoming;
    std::vector<Http::Id> _abandoned;
    std::vector<std::pair<Http::Id, HttpResponse>> _finished;
    bool _stop = false;
    std::atomic<size_t> _finishedCount{0};  // read without the lock: a frame with nothing new takes none
};

std::unique_ptr<Client>& clientSlot() {
    static std::unique_ptr<Client> c;
    return c;
}
Client& client() {
    std::unique_ptr<Client>& c = clientSlot();
    if (!c) c = std::make_unique<Client>();
    return *c;
}
// The client once a request was sent; until then polling costs nothing and opens no library.
Client* startedClient() {
    return clientSlot().get();
}

}  // namespace

Http::Id Http::Send(HttpRequest request) {
    Client& c = client();
    HttpBook& book = HttpBook::Get();
    Id id = book.next++;
    HttpBook::Entry& entry = book.entries[id];
    CURL* e = c.ready() ? Curl().easy_init() : nullptr;
    if (!e) {
        entry.done = true;
        entry.response.error = "the HTTP client could not start";
        return id;
    }
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->easy = e;
    Curl().easy_setopt(e, CURLOPT_URL, request.url.c_str());
    entry.host = HostOf(request.url);
    // Threaded name lookups never raise signals; the default would use alarm() and could abort a frame.
    Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, Header);
    Curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Only web addresses: a games-API setting must not turn into a file read or another protocol.
    Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.method == "POST") {
        t->body = std::move(request.body);
        Curl().easy_setopt(e, CURLOPT_POST, 1L);
        Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
    } else if (request.method == "HEAD") {
        Curl().easy_setopt(e, CURLOPT_NOBODY, 1L);  // a HEAD answer has no body to wait for
    } else if (request.method != "GET") {
        Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // No "Expect: 100-continue" round trip for bodies over 1 KiB.
    t->headers = Curl().slist_append(t->headers, "Expect:");
    for (auto& [name, value] : request.headers)
        t->headers = Curl().slist_append(t->headers, (name + ": " + value).c_str());
    Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    Curl().easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    c.Start(std::move(t));
    book.sent = true;
    return id;
}

void Http::Poll() {
    HttpBook& book = HttpBook::Get();
    book.sent = false;
    Client* c = startedClient();
    if (!c) return;
    for (auto& [id, response] : c->TakeFinished()) {
        auto it = book.entries.find(id);
        if (it == book.entries.end()) continue;  // cancelled meanwhile
        if (response.truncated)
            PLOG_WARN("net", "an answer of " << it->second.host << " was larger than "
                                             << (kMaxBodyBytes >> 20)
                                             << " MiB; the transfer was ended there");
        it->second.done = true;
        it->second.response = std::move(response);
    }
}

void Http::Cancel(Id id) {
    auto& entries = HttpBook::Get().entries;
    auto it = entries.find(id);
    if (it == entries.end()) return;
    if (Client* c = startedClient(); c && !it->second.done) c->Abandon(id);
    entries.erase(it);
}

void Http::Drain(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Client* c = startedClient();
    if (!c) return;  // nothing was ever sent
    for (;;) {
        Poll();
        if (inFlight() == 0 || std::chrono::steady_clock::now() >= until) break;
        c->WaitForFinished(until);
    }
}

#endif  // __EMSCRIPTEN__

HttpBook& HttpBook::Get() {
    static HttpBook book;
    return book;
}

void Http::PollFrame() {
    // Several owners poll (requests, the reachability probe): one look a frame is enough.
    HttpBook& book = HttpBook::Get();
    uint64_t frame = Time::frameCount();
    if (frame == book.polledFrame && !book.sent) return;
    book.polledFrame = frame;
    Poll();
}

bool Http::IsDone(Id id) {
    auto& e = HttpBook::Get().entries;
    auto it = e.find(id);
    return it != e.end() && it->second.done;
}

std::optional<HttpResponse> Http::Take(Id id) {
    auto& e = HttpBook::Get().entries;
    auto it = e.find(id);
    if (it == e.end() || !it->second.done) return std::nullopt;
    HttpResponse r = std::move(it->second.response);
    e.erase(it);
    return r;
}

std::size_t Http::inFlight() {
    std::size_t n = 0;
    for (auto& [id, e] : HttpBook::Get().entries) n += e.done ? 0 : 1;
    return n;
}

std::string Http::Escape(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char ch : value) {
        bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                     ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

}  // namespace platform
