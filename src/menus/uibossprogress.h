#pragma once
// UI_BossProgress: the strip of the five-level cycle that ends with a boss: points joined by sliders, the
// boss point larger at the end. Won points are filled; a win fills its slider, then its point. Hidden on
// boss maps, and gone for good once the normal maps are used up.
#include <string>
#include <vector>

#include "core/agame.h"
#include "core/singleton.h"
#include "platform/data/json_fwd.h"
#include "platform/data/prefab.h"

namespace Varnholt {

class UI_BossProgress : public VHSingleton<UI_BossProgress> {
  public:
    static constexpr float WIN_FILL_TIME = 1;  // seconds a won level's slider takes to fill

    int _levelCount = 5;
    platform::Ref<platform::Transform> _slidersContainer;
    platform::Ref<platform::Transform> _pointsContainer;
    platform::PrefabRef _sliderTemplate;
    platform::PrefabRef _pointTemplate;
    std::string _iconPointFill;
    std::string _iconPointDefault;
    std::string _iconBoss;
    platform::Ref<platform::GameObject> _container;
    std::vector<platform::Ref<platform::GameObject>> _points;
    std::vector<platform::Ref<platform::GameObject>> _sliders;

    void ShowProgress(bool show);
    void ShowProgress(AGame::States state);
    void Init();
    void ShowLevel();
    void ShowWinLevel();
    void ClearProgress();
    void SetPointIcon(platform::GameObject* point, const std::string& icon);
    int GetLevel() const;

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::GameObject* Container();
    platform::Ref<AGame> _subscribed;
    int _listener = 0;
    int _mapListener = 0;
};

}  // namespace Varnholt
