/*
 * Simulates the attribution and social services by turning their calls into event log lines and
 * keeping what they must remember in one process-wide State. Answers that a real service would
 * give later go through the ServiceAnswers queue, so their callbacks run in a later Poll. Opt-out
 * and the connect count belong to each secondary instance, not to State. The Reset methods put
 * back the parts of State their class uses.
 */
#include "platform/services/attribution.h"

#include <vector>

#include "platform/services/answers.h"
#include "platform/services/eventlog.h"

namespace platform {
namespace {

struct State {
    bool primaryStarted = false;
    std::map<std::string, std::shared_ptr<SecondaryAttributionSdk>> secondary;
    SecondaryAttributionSdk::DeeplinkData deeplink = {{"ad_network", "organic"},
                                                      {"is_first_session", "true"}};
    bool socialInit = false;
    std::function<void(bool)> onHideGame;
};

// Built on first use, so a call made during another file's static initialisation still finds it
// ready.
State& state() {
    static State s;
    return s;
}

}  // namespace

void PrimaryAttributionService::Start(const std::string& appToken, bool production, bool suppressLogging) {
    state().primaryStarted = true;
    // The token itself stays out of the log; only whether one was given is recorded.
    ServiceEventLog::Append(kServiceName, "start",
                            {{"environment", production ? "production" : "sandbox"},
                             {"log_suppressed", suppressLogging},
                             {"token_set", !appToken.empty()}});
}

bool PrimaryAttributionService::started() {
    return state().primaryStarted;
}

void PrimaryAttributionService::Reset() {
    state().primaryStarted = false;
}

std::shared_ptr<SecondaryAttributionSdk> SecondaryAttributionSdk::GetInstance(const std::string& apiKey) {
    // operator[] adds an empty slot for a new key, which the next line fills; later calls with
    // that key share the instance.
    auto& slot = state().secondary[apiKey];
    if (!slot) slot = std::make_shared<SecondaryAttributionSdk>();
    return slot;
}

void SecondaryAttributionSdk::Reset() {
    // Instances that callers still hold live on with their old opt-out and connect count; the next
    // GetInstance makes a fresh one.
    state().secondary.clear();
    ServiceAnswers::Clear();
    state().deeplink = {{"ad_network", "organic"}, {"is_first_session", "true"}};
}

void SecondaryAttributionSdk::SetCustomerUserId(const std::string& id) {
    ServiceEventLog::Append(kServiceName, "set_customer_user_id", {{"set", !id.empty()}});
}

void SecondaryAttributionSdk::Connect() {
    ++_connects;
    ServiceEventLog::Append(kServiceName, "connect");
}

void SecondaryAttributionSdk::GetDeeplink(std::function<void(const DeeplinkData&)> callback) {
    // Copied at the time of the call, so a SetDeeplinkAnswer made before the Poll doesn't change
    // this answer.
    DeeplinkData answer = state().deeplink;
    ServiceAnswers::Queue([callback = std::move(callback), answer] {
        if (callback) callback(answer);
    });
}

void SecondaryAttributionSdk::SubscribeImpressionRevenue() {
    ServiceEventLog::Append(kServiceName, "subscribe_impressions");
}

void SecondaryAttributionSdk::SendEvent(const std::string& name) {
    // Opting out silences named events only; the other calls still write their lines.
    if (_optedOut) return;
    ServiceEventLog::Append(kServiceName, name);
}

void SecondaryAttributionSdk::OptIn() {
    _optedOut = false;
    ServiceEventLog::Append(kServiceName, "opt_in");
}

void SecondaryAttributionSdk::OptOut() {
    _optedOut = true;
    ServiceEventLog::Append(kServiceName, "opt_out");
}

void SecondaryAttributionSdk::SetDeeplinkAnswer(DeeplinkData data) {
    state().deeplink = std::move(data);
}

bool SocialSdk::IsInitialized() {
    return state().socialInit;
}

void SocialSdk::Init(const std::string& appId, std::function<void()> onComplete,
                     std::function<void(bool)> onHideGame) {
    state().onHideGame = std::move(onHideGame);
    bool hasId = !appId.empty();
    ServiceAnswers::Queue([onComplete = std::move(onComplete), hasId] {
        // Set when the answer is delivered, so IsInitialized stays false between Init and that
        // Poll. With an empty app id it stays false afterwards too, yet onComplete still runs.
        state().socialInit = hasId;
        ServiceEventLog::Append(kServiceName, "init", {{"initialized", hasId}});
        if (onComplete) onComplete();
    });
}

void SocialSdk::ActivateApp() {
    ServiceEventLog::Append(kServiceName, "activate_app");
}

void SocialSdk::SimulateGameShown(bool shown) {
    if (state().onHideGame) state().onHideGame(shown);
}

void SocialSdk::Reset() {
    state().socialInit = false;
    state().onHideGame = nullptr;
    // The queue is shared, so this also drops pending answers of the other services.
    ServiceAnswers::Clear();
}

}  // namespace platform
