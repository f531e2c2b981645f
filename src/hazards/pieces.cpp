/*
 * Start queues three scatters through timed callbacks, and each one clones the shared smallPiece
 * under the spawner and tweens the clones out to their landing spots.
 */
#include "hazards/pieces.h"

#include <glm/geometric.hpp>

#include "levels/game_reads.h"
#include "platform/core/random.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

void PieceSpawner::Start() {
    // Whole seconds: 5 to 9, 12 to 16, 19 to 23.
    for (int from : {5, 12, 19}) InvokeCallback(float(Random::Range(from, from + 5)), [this] { Spawn(); });
}

void PieceSpawner::Spawn() {
    if (!IsPlaying() || !smallPiece) return;
    int count = Random::Range(3, 5);
    for (int i = 0; i < count; ++i) {
        GameObject* piece =
            Instantiate(smallPiece, transform()->position(), glm::quat(1, 0, 0, 0), transform());
        if (!piece) continue;
        float x = float(Random::Range(-1, 2));
        float z = float(Random::Range(-1, 2));
        glm::vec3 dir(x, 0, z);
        // Both draws can be 0, and a zero vector can't be normalised; dir then stays zero and the
        // piece hops straight up, landing 1 above its start whatever the distance.
        if (x != 0 || z != 0) dir = glm::normalize(dir);
        float distance = Random::Range(1.5f, 3.f);
        Transform* t = piece->transform();
        glm::vec3 goal = t->position() + dir * distance + glm::vec3(0, 1, 0);
        Ref<Collider> col = piece->GetComponent<Collider>();
        // The collider stays off for the 0.5 s hop, so nothing touches the piece until it lands;
        // the callback checks its reference because the piece may be gone by then.
        if (col) col->SetEnabled(false);
        Tween::Jump(t, goal, 5, 1, 0.5f, false).OnComplete([col] {
            if (col) col->SetEnabled(true);
        });
    }
}

void PieceContainer::Awake() {
    VHBehaviour::Awake();
    gameObject()->SetActive(false);
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::PieceSpawner) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::PieceContainer) {}
