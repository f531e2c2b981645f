// Http in a browser: each request is the page's fetch(), which the browser runs beside the page's frames;
// its answer comes back through cockpit_http_done and reads as done from the next Poll, as the native
// client's do. Differences the browser imposes:
// - a POST small enough (under 60 KiB) is sent with keepalive, so the session posted as the page goes to
//   the background or closes still leaves;
// - a HEAD request (the reachability probe) is sent without CORS: the browser hides that answer's status,
//   so any answer at all reads as 200, and a refused connection reads as no answer (status 0);
// - the connect timeout is not the browser's to set: the total one covers it;
// - Drain cannot wait (answers arrive between frames only); a keepalive request needs no waiting.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/net/http.h"
#include "platform/net/http_book.h"

namespace platform {
namespace {

// Answers the browser delivered since the last Poll.
std::map<Http::Id, HttpResponse>& Finished() {
    static std::map<Http::Id, HttpResponse> finished;
    return finished;
}

// Headers travel as "name\nvalue\n" pairs.
// clang-format off
EM_JS(void, web_fetch, (double id, const char* method, const char* url, const char* headers, const char* body,
                        int bodyLength, int timeoutMs), {
    const m = UTF8ToString(method);
    const lines = UTF8ToString(headers).split("\n");
    const h = new Headers();
    for (let i = 0; i + 1 < lines.length; i += 2) h.append(lines[i], lines[i + 1]);
    const controller = new AbortController();
    Module.cockpitFetches = Module.cockpitFetches || new Map();
    Module.cockpitFetches.set(id, controller);
    const timer = setTimeout(() => controller.abort("timed out"), timeoutMs);
    const init = {method: m, headers: h, signal: controller.signal, cache: "no-store"};
    if (m === "HEAD") init.mode = "no-cors";
    if (bodyLength > 0 || m === "POST") {
        init.body = HEAPU8.slice(body, body + bodyLength);
        init.keepalive = bodyLength < 60 * 1024;
    }
    const done = (status, bytes, error) => {
        clearTimeout(timer);
        if (!Module.cockpitFetches.delete(id)) return;  /* cancelled */
        const n = bytes ? bytes.length : 0;
        const b = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, b);
        const size = lengthBytesUTF8(error) + 1;
        const e = _malloc(size);
        stringToUTF8(error, e, size);
        _cockpit_http_done(id, status, b, n, e);
        _free(b);
        _free(e);
    };
    let address;
    try {
        address = new URL(UTF8ToString(url));
        if (address.protocol !== "http:" && address.protocol !== "https:") throw new Error("not a web address");
    } catch (err) {
        setTimeout(() => done(0, null, "bad address: " + err.message), 0);
        return;
    }
    fetch(address, init)
        .then(async (r) => {
            if (r.type === "opaque") return done(200, null, "");
            done(r.status, m === "HEAD" ? null : new Uint8Array(await r.arrayBuffer()), "");
        })
        .catch((err) => done(0, null, String(controller.signal.aborted ? controller.signal.reason : err)));
});

EM_JS(void, web_fetch_abort, (double id), {
    const c = Module.cockpitFetches && Module.cockpitFetches.get(id);
    if (!c) return;
    Module.cockpitFetches.delete(id);
    c.abort("cancelled");
});
// clang-format on

}  // namespace
}  // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void cockpit_http_done(double id, int status, const char* body, int length,
                                                       const char* error) {
    platform::HttpResponse r;
    r.status = status;
    // The browser read the whole answer; the game keeps no more than the bound of every build.
    r.truncated = size_t(length) > platform::Http::kMaxBodyBytes;
    r.body.assign(body, std::min(size_t(length), platform::Http::kMaxBodyBytes));
    r.error = error;
    // The page cannot tell a refusal from silence: only an answer shows the host.
    r.hostAnswered = status != 0;
    platform::Finished()[platform::Http::Id(id)] = std::move(r);
}

namespace platform {

Http::Id Http::Send(HttpRequest request) {
    HttpBook& book = HttpBook::Get();
    Id id = book.next++;
    book.entries[id];
    std::string headers;
    for (auto& [name, value] : request.headers) headers += name + "\n" + value + "\n";
    web_fetch(double(id), request.method.c_str(), request.url.c_str(), headers.c_str(), request.body.data(),
              int(request.body.size()), int(request.timeoutMs));
    book.sent = true;
    return id;
}

void Http::Poll() {
    HttpBook& book = HttpBook::Get();
    book.sent = false;
    for (auto& [id, response] : Finished()) {
        auto it = book.entries.find(id);
        if (it == book.entries.end()) continue;  // cancelled meanwhile
        it->second.done = true;
        it->second.response = std::move(response);
    }
    Finished().clear();
}

void Http::Cancel(Id id) {
    auto& entries = HttpBook::Get().entries;
    auto it = entries.find(id);
    if (it == entries.end()) return;
    if (!it->second.done) web_fetch_abort(double(id));
    Finished().erase(id);
    entries.erase(it);
}

// Answers arrive between the page's frames only: nothing to wait for here (a POST sent with keepalive
// leaves even if the page goes).
void Http::Drain(int) {
    Poll();
}

}  // namespace platform
#endif
