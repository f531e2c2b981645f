#include "platform/net/http.h"

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform {
namespace {

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // kept alive for the whole transfer: curl reads it in place
    HttpResponse response;
    bool done = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.body.append(data, size * count);
    return size * count;
}

struct Client {
    CURLM* multi = nullptr;
    Http::Id next = 1;
    std::map<Http::Id, std::unique_ptr<Transfer>> transfers;
    int running = 0;
    // Until this moment nothing needs curl's attention unless a socket is ready: transfers that wait on a
    // silent server then cost one poll of their sockets a frame, not a turn of every transfer.
    std::chrono::steady_clock::time_point quietUntil{};
    bool started = false;  // a transfer was added since the last turn
    uint64_t polledFrame = ~uint64_t(0);

    Client() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~Client() {
        for (auto& [id, t] : transfers) Release(*t);
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
        curl_global_cleanup();
    }
    void Release(Transfer& t) {
        if (t.easy) {
            if (!t.done) curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }
    void Finish(Transfer& t, CURLcode code) {
        curl_multi_remove_handle(multi, t.easy);
        t.done = true;
        if (code != CURLE_OK) {
            t.response.status = 0;
            t.response.error = curl_easy_strerror(code);
        } else {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
        }
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }
};

Client& client() {
    static Client c;
    return c;
}

}  // namespace

Http::Id Http::Send(HttpRequest request) {
    Client& c = client();
    auto t = std::make_unique<Transfer>();
    Id id = c.next++;
    t->easy = curl_easy_init();
    if (!t->easy || !c.multi) {
        t->done = true;
        t->response.error = "the HTTP client could not start";
        if (t->easy) curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        c.transfers.emplace(id, std::move(t));
        return id;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // Threaded name lookups never raise signals; the default would use alarm() and could abort a frame.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Only web addresses: a games-API setting must not turn into a file read or another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.method == "POST") {
        t->body = std::move(request.body);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);  // a HEAD answer has no body to wait for
    } else if (request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // No "Expect: 100-continue" round trip for bodies over 1 KiB.
    t->headers = curl_slist_append(t->headers, "Expect:");
    for (auto& [name, value] : request.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    if (CURLMcode mc = curl_multi_add_handle(c.multi, e); mc != CURLM_OK) {
        t->done = true;
        t->response.error = curl_multi_strerror(mc);
        curl_easy_cleanup(e);
        t->easy = nullptr;
        curl_slist_free_all(t->headers);
        t->headers = nullptr;
    }
    c.transfers.emplace(id, std::move(t));
    c.started = true;
    return id;
}

void Http::PollFrame() {
    // Several owners poll (requests, the reachability probe): one turn a frame is enough.
    Client& c = client();
    uint64_t frame = Time::frameCount();
    if (frame == c.polledFrame && !c.started) return;
    c.polledFrame = frame;
    Poll();
}

void Http::Poll() {
    Client& c = client();
    if (!c.multi || c.transfers.empty()) return;
    auto now = std::chrono::steady_clock::now();
    if (!c.started && now < c.quietUntil) {
        int ready = 0;
        curl_multi_wait(c.multi, nullptr, 0, 0, &ready);
        if (ready == 0) return;
    }
    c.started = false;
    curl_multi_perform(c.multi, &c.running);
    long wait = -1;
    curl_multi_timeout(c.multi, &wait);
    // No timer asked for: look again next frame.
    c.quietUntil = wait > 0 ? now + std::chrono::milliseconds(wait) : now;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        auto it = c.transfers.find(static_cast<Id>(reinterpret_cast<uintptr_t>(priv)));
        if (it == c.transfers.end()) continue;
        c.Finish(*it->second, msg->data.result);
    }
}

bool Http::IsDone(Id id) {
    auto& t = client().transfers;
    auto it = t.find(id);
    return it != t.end() && it->second->done;
}

std::optional<HttpResponse> Http::Take(Id id) {
    auto& t = client().transfers;
    auto it = t.find(id);
    if (it == t.end() || !it->second->done) return std::nullopt;
    HttpResponse r = std::move(it->second->response);
    t.erase(it);
    return r;
}

void Http::Cancel(Id id) {
    Client& c = client();
    auto it = c.transfers.find(id);
    if (it == c.transfers.end()) return;
    c.Release(*it->second);
    c.transfers.erase(it);
}

void Http::Drain(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Client& c = client();
    while (inFlight() > 0 && std::chrono::steady_clock::now() < until) {
        Poll();
        if (inFlight() == 0) break;
        int fds = 0;
        curl_multi_poll(c.multi, nullptr, 0, 10, &fds);
    }
}

std::size_t Http::inFlight() {
    std::size_t n = 0;
    for (auto& [id, t] : client().transfers) n += t->done ? 0 : 1;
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
