#pragma once
// Map: the root of a level's map template; when its copy starts it places the camera and announces the
// start, on which the pilot creates the mecha and sets itself up and the progress strip shows. Its inert
// obstacles (blocks, crates, pillars: nothing of their own runs) wait as light records and are built as
// they come within kReach of the mecha along the track, so a level of any length builds in the same time.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/vhbehaviour.h"
#include "platform/core/event.h"
#include "platform/data/deferred.h"
#include "platform/data/prefabref.h"

namespace platform {
struct Bounds;
}

namespace Varnholt {

class Map : public VHBehaviour, public platform::ADeferChildren {
  public:
    // How far ahead of the mecha (at the world's z = 0) a waiting obstacle is built: beyond what the
    // camera shows at more than a few pixels, and beyond the end of every map the game ships.
    static constexpr float kReach = 500;
    // What an obstacle is taken to reach behind its place, while the map is built.
    static constexpr float kRoom = 50;

    platform::PrefabRef mecha;
    platform::Ref<platform::GameObject> Items;
    platform::Ref<platform::Transform> PlatformBoss;
    float speedMecha = 4;
    bool chase = false;
    bool isBoss = false;
    // On a level that teaches: the station whose pad the first level's hint points at (the one that avoids
    // the first obstacle), by name; empty for none.
    std::string hintStation;

    ~Map() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider* other) override;

    bool Defer(platform::DeferredChild child) override;
    // Builds every waiting obstacle whose box starts before world z (those a planner looking that far
    // ahead would see).
    void BuildAhead(float worldZ);
    // Builds every waiting obstacle whose box (world space, a little larger than what it builds) `wanted`
    // picks.
    void BuildWhere(const std::function<bool(const platform::Bounds&)>& wanted);
    size_t waiting() const { return _left; }

    // Raised by a map copy's Start, after the camera is placed.
    static inline platform::Event<Map*> onStarted;

  private:
    struct Waiting;
    std::vector<Waiting> _waiting;  // by min z once awake
    size_t _next = 0;               // the first not built
    size_t _left = 0;               // not built
    // While the map is built: per parent, the ranks of its waiting children built, and how many wait.
    std::map<platform::Transform*, std::shared_ptr<std::vector<int>>> _builtUnder;
    std::map<platform::Transform*, int> _ranks;

    platform::GameObject* Build(Waiting& w);
};

// WinZone: the trigger volume at the end of a level.
class WinZone : public VHBehaviour {
  public:
    void OnTriggerEnter(platform::Collider* other) override;

    // Raised when the mecha enters it, before the state turns to Win.
    static inline platform::Event<> onReached;
};

}  // namespace Varnholt
