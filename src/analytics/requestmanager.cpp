/*
 * Sends requests to the games API and hands each answer back to its caller on a later frame. The
 * send methods store a callback under the request's id, and DeliverOne finds a finished request,
 * removes it and runs the callback. Update does this once a frame, while Flush does it until
 * nothing finished is left. The getters read identifiers from the other managers and return an
 * empty string when the configuration or manager they need is absent.
 */
#include "analytics/requestmanager.h"

#include "analytics/abtestingmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/services/device.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// Identifiers never reach the log, even with the request category on.
std::string Redact(std::string text, const std::string& value) {
    // An empty value would match at every position, and the text would grow as fast as the search
    // moves on, so the loop would never end.
    if (value.empty()) return text;
    for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + 3))
        text.replace(at, value.size(), "***");
    return text;
}
}  // namespace

void RequestManager::Awake() {
    BaseManager::Awake();
    auto* vh = vhManager();
    if (vh && vh->vhConfig) {
        URL_PROD = vh->vhConfig->gamesApiUrlProd;
        URL_DEV = vh->vhConfig->gamesApiUrlDev;
    }
    // Comes after the configuration so that an override wins. It replaces the production address
    // only.
    if (!urlOverride.empty()) URL_PROD = urlOverride;
}

void RequestManager::Start() {
    // The advertising id arrives asynchronously on a phone; the answer is stored for later sessions.
    CallLater(
        0.f,
        [this] {
            std::string id = Device::AdvertisingId();
            auto* vh = vhManager();
            // An empty answer is not stored, so an id saved earlier survives.
            if (!id.empty() && vh && vh->dataManager) vh->dataManager->SetAdvertisingId(id);
        },
        true);
}

void RequestManager::Update() {
    Http::PollFrame();
    // One completed request a frame.
    DeliverOne();
}

void RequestManager::Flush(int milliseconds) {
    Http::Drain(milliseconds);
    // Callbacks run here may send further requests. The loop does not wait for those and ends as
    // soon as no tracked request is finished.
    while (DeliverOne()) {
    }
}

bool RequestManager::DeliverOne() {
    // Requests nobody waits for are only collected.
    std::erase_if(_untracked, [](Http::Id id) { return Http::Take(id).has_value(); });
    for (auto it = _requests.begin(); it != _requests.end(); ++it) {
        if (!Http::IsDone(it->first)) continue;
        HttpResponse r = *Http::Take(it->first);
        // The entry leaves the map before its callback runs, because the callback may send another
        // request and so change the map.
        Pending p = std::move(it->second);
        _requests.erase(it);
        if (!r.ok()) {
            std::string why = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
            DebugLog("[HttpRequest][ERROR] " + Redact(Redact(p.uri, GetDeviceKey()), GetAdvertisingId()) +
                     " " + why);
        }
        if (p.onResponse) p.onResponse(r);
        // A failed request gives nullopt here. The other callback gets the whole response, so it
        // can tell a refusal from a server error by the status.
        if (p.onComplete) p.onComplete(r.ok() ? std::optional<std::string>(r.body) : std::nullopt);
        return true;
    }
    return false;
}

std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod) {
    // Passing prod as true picks the production address even in development mode.
    const std::string& base = DEV_MODE && !prod ? URL_DEV : URL_PROD;
    // The version follows the base directly, so any separator between them has to come with the
    // base.
    return base + std::to_string(VERSION) + "/" + path;
}

// The values are escaped here, but gets is appended as it stands: the caller must escape it and
// begin it with "&".
std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const {
    return GetUrlEmpty(path) + "?" + "&game_key=" + Http::Escape(GetGameKey()) +
           "&game_version=" + Http::Escape(GetGameVersion()) +
           "&game_ab_testing=" + Http::Escape(GetGameAbTesting()) + "&device_platform=2" +
           "&device_key=" + Http::Escape(GetDeviceKey()) +
           "&device_advertising_id=" + Http::Escape(GetAdvertisingId()) + gets;
}

HttpRequest RequestManager::Build(const std::string& method, const std::string& uri) const {
    HttpRequest req;
    req.method = method;
    req.url = uri;
    // Without a configuration the request keeps its own default timeouts.
    if (auto* vh = vhManager(); vh && vh->vhConfig) {
        req.connectTimeoutMs = vh->vhConfig->gamesApiConnectTimeoutMs;
        req.timeoutMs = vh->vhConfig->gamesApiTimeoutMs;
    }
    return req;
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
    Http::Id id = Http::Send(Build("GET", uri));
    // Without a callback only the id is kept, so that DeliverOne can still collect the finished
    // response.
    if (action)
        _requests[id] = {uri, std::move(action), nullptr};
    else
        _untracked.push_back(id);
    DebugLog("[GET] " + Redact(Redact(uri, GetDeviceKey()), GetAdvertisingId()));
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
    HttpRequest req = Build("POST", uri);
    req.body = data;
    req.headers = {{"Content-Type", "application/json"}};
    Http::Id id = Http::Send(std::move(req));
    if (action)
        _requests[id] = {uri, std::move(action), nullptr};
    else
        _untracked.push_back(id);
    DebugLog("[POST] " + uri + " = " + Redact(Redact(data, GetDeviceKey()), GetAdvertisingId()));
}

// Used where the caller needs the status, as the analytics outbox does to decide between dropping
// and keeping a session. The request is always tracked, and DeliverOne checks for an empty
// callback.
void RequestManager::SendPost(const std::string& uri, const std::string& data, OnResponse action) {
    HttpRequest req = Build("POST", uri);
    req.body = data;
    req.headers = {{"Content-Type", "application/json"}};
    Http::Id id = Http::Send(std::move(req));
    _requests[id] = {uri, nullptr, std::move(action)};
    DebugLog("[POST] " + uri + " = " + Redact(Redact(data, GetDeviceKey()), GetAdvertisingId()));
}

std::string RequestManager::GetDeviceKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->deviceKey() : std::string();
}

std::string RequestManager::GetGameKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->gameVhId : std::string();
}

std::string RequestManager::GetGameVersion() const {
    return VHManager::VERSION;
}

std::string RequestManager::GetGameAbTesting() const {
    auto* vh = vhManager();
    return vh && vh->abTestingManager ? vh->abTestingManager->GetPlayerSample() : std::string();
}

std::string RequestManager::GetAdvertisingId() const {
    auto* vh = vhManager();
    return vh && vh->dataManager ? vh->dataManager->GetAdvertisingId() : std::string();
}

void RequestManager::DebugLog(const std::string& message) const {
    auto* vh = vhManager();
    // Nothing is logged unless the configuration switches the request category on.
    if (!vh || !vh->vhConfig || !vh->vhConfig->HasLog(VHLogCategories::GURequests)) return;
    platform::Log::Info("request", "[GameUtils - Request]" + message);
}

}  // namespace Varnholt::GameUtils
