#pragma once
// CoinModule: the coin wallet. During play, gains and losses stay in memory and reach the store at the
// next Home, pause or quit (a crash mid-run loses only that run's coins); outside play every change is
// written at once. The balance is never negative.
// Coin: a plain counter of the balance. CoinAnimated: a counter that pulses as the balance changes.
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "modules/module.h"
#include "platform/core/event.h"
#include "platform/data/json_fwd.h"

namespace platform {
class Text;
class Transform;
}  // namespace platform

namespace Varnholt {

class CoinModule : public ISingleton<CoinModule> {
  public:
    static inline const std::string COINS = "COINS";

    int _coinToGive = 100;  // the debug grant's amount (scene data)
    platform::Event<> onUpdate;

    int total() const { return _total; }
    int current() const { return _current; }
    int previous() const { return _previous; }

    // Static faces over the registered wallet; without one they read 0 and change nothing.
    static int AddListener(std::function<void()> callback);
    static void RemoveListener(int id);
    static int Total();
    // Writes its part of the state dump (--dump-state).
    static void DumpState(platform::Json& dump);  // when there is a wallet
    static int Current();
    static int Previous();
    static void AddCoins(int toAdd);  // negative to remove
    static void RemoveCoins(int toRemove);
    // False, and nothing changes, when the balance is below toRemove.
    static bool TryRemoveCoin(int toRemove);
    static void CheatGiveCoin();
    static void Reset();

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    int _getCoinsData() const;
    void _setCoinsData(int value);
    void _addCoinsData(int toAdd);
    void _addCoins(int toAdd);
    void _save();

    int _total = 0;
    int _current = 0;
    int _previous = 0;
    int _stateListener = -1;
};

class Coin : public VHBehaviour {
  public:
    platform::Ref<platform::Text> _tCoin;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Subscribe();
    void Show();
    int _listener = -1;
};

class CoinAnimated : public VHBehaviour {
  public:
    static constexpr float SPEED = 0.25f;  // a whole pulse: out and back, half each

    platform::Ref<platform::Transform> _scaler;
    platform::Ref<platform::Text> _tCoin;
    glm::vec3 _baseScale{1};

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Shows the previous balance, swells (or shrinks) to s, then shows the new one on the way back.
    void UpdateText(float s, float speed = SPEED);

  private:
    void Subscribe();
    void OnCoins();
    void Show(int value);
    int _listener = -1;
};

}  // namespace Varnholt
