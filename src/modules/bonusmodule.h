#pragma once
// Bonuses: power-ups unlocked between levels that act on the pilot, the mecha and the HUD while a level is
// played. Bonus: one catalogue entry (key, icon, games left) with its effect; BonusModule: the catalogue,
// which bonuses are active and for how many more games, switched on when play starts and counted down
// when a game ends; ExcludeBonus: on a map's root, the keys that level neither offers nor switches on.
#include <string>
#include <vector>

#include "core/agame.h"
#include "modules/module.h"
#include "platform/data/json_fwd.h"
#include "platform/data/prefabref.h"

namespace Varnholt {

class Bonus : public VHBehaviour {
  public:
    std::string key;     // identity, suffix of the stored key, and the localisation key of its name
    std::string sprite;  // the icon
    int cost = 0;        // a catalogue value nothing reads
    // 0: inactive; n > 0: active for the next n finished games; -1: active for good.
    int persistence = 0;

    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

class CharacterFaster : public Bonus {
  public:
    void Activate() override;
    void Deactivate() override;
};

class Charge : public Bonus {
  public:
    void Activate() override;
    void Deactivate() override;
    // The charge button's ring and the speed effect that the mecha's charges play.
    void ChargeTrue();
};

class Drone : public Bonus {
  public:
    void Activate() override;
    // Removes the drone: one drone at most, and only while the bonus is switched on.
    void Deactivate() override;
    platform::GameObject* drone() const { return _drone.get(); }

  private:
    platform::Ref<platform::GameObject> _drone;
};

class Invincible : public Bonus {
  public:
    void Activate() override;
    void Deactivate() override;
};

class Shield : public Bonus {
  public:
    void Activate() override;
    void Deactivate() override {}  // the bubble belongs to the mecha and pops or goes with it
};

class Shockwave : public Bonus {
  public:
    void Activate() override;
    void Deactivate() override;
};

class ExcludeBonus : public VHBehaviour {
  public:
    std::vector<std::string> bonuses;  // keys this level neither offers nor switches on
};

class BonusModule : public ISingleton<BonusModule> {
  public:
    static constexpr int FULLY_UNLOCK = -1;
    static inline const std::string BONUS = "BONUS";

    std::vector<platform::PrefabRef> bonuses;  // the catalogue's templates, in order

    // Gives the bonus `key` that persistence; writes the stored key when it is FULLY_UNLOCK.
    static void UnlockBonus(const std::string& key, int persistence);
    // The offered bonus `key` is active (false for a key not on offer).
    static bool IsBonusActive(const std::string& key);
    // Recomputes the offer for the current level's map.
    static void Reset();
    static std::vector<Bonus*> GetActiveBonuses();
    static std::vector<Bonus*> GetInactiveBonuses();

    // The live catalogue (excluded bonuses too) and the bonuses on offer in this level, in order.
    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    const std::vector<platform::Ref<Bonus>>& live() const { return _live; }
    const std::vector<platform::Ref<Bonus>>& nonExcluded() const { return _nonExcludedBonuses; }

    void SetupBonuses();
    int GetBonus(const std::string& key) const;
    void SetBonus(const std::string& key, int value);
    // Lose and Win count the games down; they and Home switch off what the game switched on; Playing
    // switches the offered active bonuses on.
    void UpdateBonusesOnState(AGame::States state);

    void Awake() override;
    void OnDestroy() override;

  private:
    void _UnlockBonus(const std::string& key, int persistence);
    bool _IsBonusActive(const std::string& key) const;
    void _Reset();
    std::vector<Bonus*> _GetActiveBonuses() const;
    std::vector<Bonus*> _GetInactiveBonuses() const;

    std::vector<platform::Ref<Bonus>> _live;
    std::vector<platform::Ref<Bonus>> _nonExcludedBonuses;
    std::vector<platform::Ref<Bonus>> _switchedOn;  // what the game in progress switched on
    platform::Ref<AGame> _game;                     // whose state changes it listens to
    int _listener = 0;
};

}  // namespace Varnholt
