/*
 * Implements the progress steps that take more than one read or write of the store. A normal win
 * moves the level on and a boss win moves the boss cycle on.
 */
#include "core/datamanager.h"

#include <algorithm>

#include "platform/core/mathutil.h"
#include "platform/data/json.h"

namespace Varnholt {

int DataManager::NextLevel() const {
    SetBool(BOSSLEVELDONE, false);
    int l = platform::AddClamped(GetLevel(), 1);
    SetInt(LEVEL, l);
    return l;
}

// Never goes below DEFAULT_LEVEL: at level 1 the step back gives 0, which is raised to 1.
int DataManager::PrevLevel() const {
    int l = std::max(platform::AddClamped(GetLevel(), -1), DEFAULT_LEVEL);
    SetInt(LEVEL, l);
    return l;
}

void DataManager::SetBossLevel() const {
    SetBool(BOSSLEVELDONE, true);
    SetInt(BOSSLEVEL, platform::AddClamped(BossLevel(), 1));
}

// Character 0 is unlocked on each query, so it counts as unlocked even in a fresh store.
bool DataManager::IsUnlockNumCharacter(int num) const {
    UnlockNumCharacter(0);
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

void DataManager::DumpState(platform::Json& dump) const {
    dump["level"] = GetLevel();
    dump["bossLevel"] = BossLevel();
    dump["bossLevelDone"] = IsBossLevelDone();
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::DataManager) {}
