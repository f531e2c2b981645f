#pragma once
// ResourcesManager: the level-map holder: chooses each level's map template and keeps the skills to earn.
#include <string>
#include <vector>

#include "framework/aresourcesmanager.h"
#include "platform/data/prefabref.h"

namespace Varnholt {

class Skill;

class ResourcesManager : public AResourcesManager {
  public:
    static inline const std::string PATH_MAP = "Maps/";

    std::vector<platform::PrefabRef> bossMaps;
    int ignoreFirstMapRandom = 0;
    int numberMaps = 0;  // counted from the map files at start-up when not set
    std::vector<platform::Ref<Skill>> unlockableSkills;
    int currentUnlockingIndex = 0;

    // The template to play now; remembered in mapLast.
    platform::PrefabRef GetMap();
    // Map template `num` (wrapped into the series); one that is missing, broken or has no Map on its root
    // is skipped with one line, for the next good one. Null only when no map of the series is good.
    platform::PrefabRef _GetMap(int num);
    bool ReachMapCount() const;
    Skill* GetSkillToload() const;
    void SetupUnlockSkillIndex();
    const platform::PrefabRef& mapLast() const { return _mapLast; }
    void SetMapLast(platform::PrefabRef m) { _mapLast = std::move(m); }

    void Awake() override;

    // The length of the series Maps/Map0, Map1...: one past the highest number found, so that one missing
    // file does not hide every map after it.
    static int CountMapTemplates();

  private:
    platform::PrefabRef _mapLast;
    std::vector<platform::PrefabRef> _maps;
    std::vector<bool> _badMaps;  // skipped, and reported once
};

}  // namespace Varnholt
