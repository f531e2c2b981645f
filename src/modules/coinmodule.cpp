/*
 * Keeps the coin balance in memory, decides when it reaches the store, and drives the counters
 * that show it. A change passes through _addCoins, which records the balance before it in
 * _previous, updates _total and fires onUpdate; the displays then read the values back through the
 * static calls. While the state is Playing nothing is written until _save runs, and in other
 * states the write is immediate. Displays may wake before the wallet, so they try to subscribe in
 * Awake and again in Start.
 */
#include "modules/coinmodule.h"

#include <algorithm>

#include "core/agame.h"
#include "platform/core/transform.h"
#include "platform/data/json.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

// ---- CoinModule: static faces ---------------------------------------------------------------------------

int CoinModule::AddListener(std::function<void()> callback) {
    CoinModule* m = Instance();
    // The -1 tells a display that there was no wallet yet; its Start tests for it and tries again.
    return m ? m->onUpdate.AddListener(std::move(callback)) : -1;
}
void CoinModule::RemoveListener(int id) {
    if (CoinModule* m = Instance(); m && id >= 0) m->onUpdate.RemoveListener(id);
}
int CoinModule::Total() {
    CoinModule* m = Instance();
    return m ? m->_total : 0;
}
int CoinModule::Current() {
    CoinModule* m = Instance();
    return m ? m->_current : 0;
}
int CoinModule::Previous() {
    CoinModule* m = Instance();
    return m ? m->_previous : 0;
}
void CoinModule::AddCoins(int toAdd) {
    if (CoinModule* m = Instance()) m->_addCoins(toAdd);
}
// Doesn't check the balance: taking 50 from 30 leaves 0, whereas TryRemoveCoin(50) refuses and
// leaves 30.
void CoinModule::RemoveCoins(int toRemove) {
    AddCoins(-toRemove);
}
bool CoinModule::TryRemoveCoin(int toRemove) {
    CoinModule* m = Instance();
    if (!m || m->_total < toRemove) return false;
    m->_addCoins(-toRemove);
    return true;
}
void CoinModule::CheatGiveCoin() {
    if (CoinModule* m = Instance()) m->_addCoins(m->_coinToGive);
}
void CoinModule::Reset() {
    CoinModule* m = Instance();
    if (!m) return;
    // All three are equal before the update fires, so animated counters show 0 without a pulse.
    m->_total = m->_previous = m->_current = 0;
    m->_setCoinsData(0);
    m->onUpdate.Invoke();
}

// ---- CoinModule: lifecycle ------------------------------------------------------------------------------

void CoinModule::Awake() {
    ISingleton<CoinModule>::Awake();
    // A duplicate leaves with _stateListener still -1, so its OnDestroy has nothing to unhook.
    if (isDuplicate()) return;
    _total = _previous = _getCoinsData();
    // The scene's debug grant reaches the wallet by name.
    BindMethod("CheatGiveCoin", [] { CheatGiveCoin(); });
    if (GAME)
        _stateListener = GAME->onStateChange.AddListener([this](AGame::States s) {
            if (s == AGame::States::Home) _save();
        });
}

void CoinModule::Start() {
    // Refreshes the displays that have subscribed by now. _previous still equals _total unless
    // coins have moved since Awake, so there is normally no pulse.
    onUpdate.Invoke();
}

void CoinModule::OnApplicationPause(bool paused) {
    // Saves on the way into the background, because a mobile system may end a paused app without a
    // quit call.
    if (paused) _save();
}

void CoinModule::OnApplicationQuit() {
    ISingleton<CoinModule>::OnApplicationQuit();
    _save();
}

void CoinModule::OnDestroy() {
    if (GAME && _stateListener >= 0) GAME->onStateChange.RemoveListener(_stateListener);
    _stateListener = -1;
    ISingleton<CoinModule>::OnDestroy();
}

// ---- CoinModule: the balance ----------------------------------------------------------------------------

int CoinModule::_getCoinsData() const {
    // A negative stored value reads as 0, which keeps the balance from starting below zero.
    return std::max(0, GetInt(COINS, 0));
}

void CoinModule::_setCoinsData(int value) {
    SetInt(COINS, value);
}

void CoinModule::_addCoinsData(int toAdd) {
    // From the balance the player sees: at Home it is the saved one; on the win or lose screen it still
    // holds the last run's coins, which a change there must not drop.
    _total = std::max(0, _total + toAdd);
    // Writes the run's unsaved coins as well: with 120 stored and 150 shown, adding 10 stores 160,
    // and a later _save finds nothing to do.
    _setCoinsData(_total);
}

void CoinModule::_addCoins(int toAdd) {
    // Must be taken before the change, as animated counters compare it with the new total to
    // choose their pulse.
    _previous = _total;
    if (GAME && GAME->state() == AGame::States::Playing) {
        _current += toAdd;
        _total = std::max(0, _total + toAdd);
    } else {
        _addCoinsData(toAdd);
    }
    onUpdate.Invoke();
}

void CoinModule::_save() {
    const int saved = _getCoinsData();
    if (_total != saved) {
        // Displays pulse from what was on disk to what the run brought.
        _previous = saved;
        onUpdate.Invoke();
        _setCoinsData(_total);
        _previous = _total;
    }
    // Cleared even when there was nothing to write, so _current counts from the latest save.
    _current = 0;
}

// ---- Coin -----------------------------------------------------------------------------------------------

void Coin::Awake() {
    VHBehaviour::Awake();
    Subscribe();
    Show();
}

// A display created before the wallet subscribes once the wallet exists.
void Coin::Start() {
    if (_listener < 0) Subscribe();
    Show();
}

void Coin::Subscribe() {
    Ref<Coin> self(this);
    // The callback tests its reference before use, in case the display is gone when the wallet
    // fires.
    _listener = CoinModule::AddListener([self] {
        if (self) self->Show();
    });
}

void Coin::OnDestroy() {
    CoinModule::RemoveListener(_listener);
    VHBehaviour::OnDestroy();
}

void Coin::Show() {
    if (_tCoin) _tCoin->SetText(std::to_string(CoinModule::Total()));
}

// ---- CoinAnimated ---------------------------------------------------------------------------------------

void CoinAnimated::Awake() {
    VHBehaviour::Awake();
    // Read before any pulse can run; later it would catch a scale in mid-swing, and pulses return
    // to this value.
    if (_scaler) _baseScale = _scaler->localScale();
    Subscribe();
    Show(CoinModule::Total());
}

void CoinAnimated::Start() {
    if (_listener >= 0) return;
    Subscribe();
    Show(CoinModule::Total());
}

void CoinAnimated::Subscribe() {
    Ref<CoinAnimated> self(this);
    _listener = CoinModule::AddListener([self] {
        if (self) self->OnCoins();
    });
}

void CoinAnimated::OnDestroy() {
    CoinModule::RemoveListener(_listener);
    VHBehaviour::OnDestroy();
}

void CoinAnimated::OnCoins() {
    const int total = CoinModule::Total(), previous = CoinModule::Previous();
    // A loss shrinks the counter to 0.8 and a gain swells it to 1.2; equal values, as after Reset,
    // just show the number.
    if (total < previous)
        UpdateText(0.8f);
    else if (total > previous)
        UpdateText(1.2f);
    else
        Show(total);
}

void CoinAnimated::UpdateText(float s, float speed) {
    if (!_scaler) {
        Show(CoinModule::Total());
        return;
    }
    Transform* scaler = _scaler.get();
    // Coins can arrive faster than a pulse ends. Stopping the old one and restoring the base scale
    // keeps pulses from piling up or starting from a half-swollen size.
    Tween::KillTweensOf(scaler, false);
    scaler->SetLocalScale(_baseScale);
    Show(CoinModule::Previous());
    Ref<CoinAnimated> self(this);
    // At the default speed of 0.25 each half takes 0.125 seconds. SetTarget on both halves is what
    // lets KillTweensOf find them.
    Tween::Scale(scaler, s, speed / 2).SetEase(Ease::Linear).SetTarget(scaler).OnComplete([self, speed] {
        if (!self || !self->_scaler) return;
        // Reads the total now, not when the pulse began, so the number shown is the latest.
        self->Show(CoinModule::Total());
        Tween::Scale(self->_scaler.get(), self->_baseScale, speed / 2)
            .SetEase(Ease::Linear)
            .SetTarget(self->_scaler.get());
    });
}

void CoinAnimated::Show(int value) {
    if (_tCoin) _tCoin->SetText(std::to_string(value));
}

void CoinModule::DumpState(Json& dump) {
    // Without a wallet the entry is left out, since Total() would report a misleading 0.
    if (Instance()) dump["coins"] = {{"total", Total()}, {"current", Current()}};
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::CoinModule) {
    using Varnholt::CoinModule;
    // The balances are exposed through their getters as read-only; the debug amount is the one
    // field that can be set.
    type.Field("_coinToGive", &CoinModule::_coinToGive)
        .ReadOnly("total", &CoinModule::total)
        .ReadOnly("current", &CoinModule::current)
        .ReadOnly("previous", &CoinModule::previous);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Coin) {
    type.Field("_tCoin", &Varnholt::Coin::_tCoin);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::CoinAnimated) {
    using Varnholt::CoinAnimated;
    type.Field("_scaler", &CoinAnimated::_scaler).Field("_tCoin", &CoinAnimated::_tCoin);
}
