/*
 * Chooses the map template for the level being played and keeps the choice until SetMapLast
 * replaces it. Awake sizes the cache from numberMaps, so it has to run before GetMap, which fails
 * on an empty series. Templates load on first use and stay cached, while unusable ones are flagged
 * and passed over.
 */
#include "levels/resourcesmanager.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/datamanager.h"
#include "levels/skill.h"
#include "platform/core/log.h"
#include "platform/core/mathutil.h"
#include "platform/core/random.h"
#include "platform/data/prefab.h"

namespace Varnholt {

using namespace platform;

namespace {
// Map numbers are small; a file named Map99999999 is not a reason for a series that long.
constexpr int kMaxMapNumber = 10000;
}  // namespace

int ResourcesManager::CountMapTemplates() {
    int n = 0;
    const std::string prefix = PATH_MAP + "Map";
    for (const std::string& path : Resources::List<Prefab>(PATH_MAP)) {
        if (path.rfind(prefix, 0) != 0) continue;
        std::string_view digits = std::string_view(path).substr(prefix.size());
        int number = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The whole rest of the path must be a number: Map12 makes the length at least 13, while a
        // bare Map or Map12b is ignored.
        if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && number >= 0 &&
            number < kMaxMapNumber)
            n = std::max(n, number + 1);
    }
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
    // Levels count from 1 and templates from 0, so level 1 plays Map0.
    int n = platform::AddClamped(DATAMANAGER->GetLevel(), -1);
    int N = int(_maps.size());
    PrefabRef chosen;
    PLOG_FAIL_COND_V(N == 0, nullptr, "levels", "no map templates under " << PATH_MAP);
    // Tested before the boss case, so levels past the series never take a boss map here.
    if (n >= N) {
        chosen = _GetMap(Random::Range(ignoreFirstMapRandom, N));
    } else if (n >= 1 && n % 5 == 0 && !DATAMANAGER->IsBossLevelDone() && !bossMaps.empty()) {
        // The boss list repeats: with three boss maps, BossLevel 4 picks entry 1.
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
    _badMaps.resize(size_t(N), false);
    // C++'s % keeps the sign, hence the second wrap: -1 with N = 10 gives -1, then 9, then 9.
    int first = ((num % N) + N) % N;
    for (int k = 0; k < N; ++k) {
        size_t i = size_t((first + k) % N);
        if (_badMaps[i]) continue;
        if (!_maps[i]) {
            std::string path = PATH_MAP + "Map" + std::to_string(i);
            PrefabRef map = Resources::TryLoad<Prefab>(path);
            if (!map || !map->RootHas("Map")) {
                // The flag outlives this call, so later searches pass the template without loading
                // or logging it again.
                _badMaps[i] = true;
                PLOG_ERROR("levels",
                           path << (map ? " has no Map on its root object" : " is missing or cannot be read")
                                << "; it is skipped and the next map is played instead");
                continue;
            }
            _maps[i] = std::move(map);
        }
        return _maps[i];
    }
    return nullptr;
}

bool ResourcesManager::ReachMapCount() const {
    return DATAMANAGER->GetLevel() >= numberMaps;
}

Skill* ResourcesManager::GetSkillToload() const {
    // Null once the persisted index has passed the last skill. currentUnlockingIndex is a separate
    // copy that can differ from it until SetupUnlockSkillIndex runs again, so it gets its own
    // range check.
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
