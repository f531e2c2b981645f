#pragma once
// Map: the root of a level's map template; when its copy starts it places the camera, creates the mecha
// and sets the pilot up.
#include "core/vhbehaviour.h"
#include "platform/data/prefabref.h"

namespace Varnholt {

class Map : public VHBehaviour {
  public:
    platform::PrefabRef mecha;
    platform::Ref<platform::GameObject> Items;
    platform::Ref<platform::Transform> PlatformBoss;
    float speedMecha = 4;
    bool chase = false;
    bool isBoss = false;

    void Start() override;
    void OnTriggerEnter(platform::Collider* other) override;
};

// WinZone: the trigger volume at the end of a level.
class WinZone : public VHBehaviour {
  public:
    void OnTriggerEnter(platform::Collider* other) override;
};

}  // namespace Varnholt
