#include "core/datamanager.h"

#include <algorithm>

namespace Varnholt {

int DataManager::NextLevel() const {
    SetBool(BOSSLEVELDONE, false);
    int l = GetLevel();
    SetInt(LEVEL, l + 1);
    return l + 1;
}

int DataManager::PrevLevel() const {
    int l = std::max(GetLevel() - 1, DEFAULT_LEVEL);
    SetInt(LEVEL, l);
    return l;
}

void DataManager::SetBossLevel() const {
    SetBool(BOSSLEVELDONE, true);
    SetInt(BOSSLEVEL, BossLevel() + 1);
}

bool DataManager::IsUnlockNumCharacter(int num) const {
    UnlockNumCharacter(0);
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::DataManager) {}
