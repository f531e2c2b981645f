#pragma once
// Map: the root of a level's map template; when its copy starts it places the camera and announces the
// start, on which the pilot creates the mecha and sets itself up and the progress strip shows.
#include <string>

#include "core/vhbehaviour.h"
#include "platform/core/event.h"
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
    // On a level that teaches: the station whose pad the first level's hint points at (the one that avoids
    // the first obstacle), by name; empty for none.
    std::string hintStation;

    void Start() override;
    void OnTriggerEnter(platform::Collider* other) override;

    // Raised by a map copy's Start, after the camera is placed.
    static inline platform::Event<Map*> onStarted;
};

// WinZone: the trigger volume at the end of a level.
class WinZone : public VHBehaviour {
  public:
    void OnTriggerEnter(platform::Collider* other) override;

    // Raised when the mecha enters it, before the state turns to Win.
    static inline platform::Event<> onReached;
};

}  // namespace Varnholt
