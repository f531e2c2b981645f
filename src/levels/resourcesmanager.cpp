#include "levels/resourcesmanager.h"

#include "core/datamanager.h"
#include "menus/skill.h"
#include "platform/core/random.h"

namespace Varnholt {

using namespace platform;

int ResourcesManager::CountMapTemplates() {
    int n = 0;
    while (Resources::Exists<Prefab>(PATH_MAP + "Map" + std::to_string(n))) ++n;
    return n;
}

void ResourcesManager::Awake() {
    AResourcesManager::Awake();
    if (numberMaps <= 0) numberMaps = CountMapTemplates();
    SetupUnlockSkillIndex();
    _maps.assign(size_t(std::max(numberMaps, 0)), nullptr);
}

PrefabRef ResourcesManager::GetMap() {
    if (_mapLast) return _mapLast;
    int n = DATAMANAGER->GetLevel() - 1;
    int N = int(_maps.size());
    PrefabRef chosen;
    if (N == 0) {
        PLOG_ERROR("levels", "no map templates under " << PATH_MAP);
        return nullptr;
    }
    if (n >= N) {
        chosen = _GetMap(Random::Range(ignoreFirstMapRandom, N));
    } else if (n >= 1 && n % 5 == 0 && !DATAMANAGER->IsBossLevelDone() && !bossMaps.empty()) {
        chosen = bossMaps[size_t(DATAMANAGER->BossLevel()) % bossMaps.size()];
    } else {
        chosen = _GetMap(n);
    }
    _mapLast = chosen;
    return chosen;
}

PrefabRef ResourcesManager::_GetMap(int num) {
    int N = int(_maps.size());
    if (N == 0) return nullptr;
    int i = ((num % N) + N) % N;
    if (!_maps[size_t(i)]) _maps[size_t(i)] = Resources::Load<Prefab>(PATH_MAP + "Map" + std::to_string(i));
    return _maps[size_t(i)];
}

bool ResourcesManager::ReachMapCount() const {
    return DATAMANAGER->GetLevel() >= numberMaps;
}

Skill* ResourcesManager::GetSkillToload() const {
    if (DATAMANAGER->GetSkillIndex() < int(unlockableSkills.size()) && currentUnlockingIndex >= 0 &&
        currentUnlockingIndex < int(unlockableSkills.size()))
        return unlockableSkills[size_t(currentUnlockingIndex)].get();
    return nullptr;
}

void ResourcesManager::SetupUnlockSkillIndex() {
    if (DATAMANAGER) currentUnlockingIndex = DATAMANAGER->GetSkillIndex();
}

}  // namespace Varnholt

#include "platform/data/prefab.h"
#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::ResourcesManager) {
    using Varnholt::ResourcesManager;
    type.Field("bossMaps", &ResourcesManager::bossMaps)
        .Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom)
        .Field("numberMaps", &ResourcesManager::numberMaps)
        .Field("unlockableSkills", &ResourcesManager::unlockableSkills);
}
