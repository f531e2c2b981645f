#pragma once
// Mecha: the walking machine of one level. It stays at the world origin (the map moves); it carries the
// cockpit's panels and stations, walks with footsteps that may send shockwaves, takes its skin colour,
// and takes hits: shattering, shield, recovery, damage and destruction.
#include <vector>

#include <glm/vec3.hpp>

#include "core/gamelayers.h"
#include "core/vhbehaviour.h"
#include "hazards/target.h"
#include "platform/core/mathutil.h"
#include "platform/data/json_fwd.h"

namespace platform {
class Animator;
class BoxCollider;
class MeshRenderer;
}  // namespace platform

namespace Varnholt {

class Mecha : public AHazardTarget {
  public:
    // Physics layers of the mecha and of the obstacles; they stop colliding during a recovery.
    static constexpr int kMechaLayer = GameLayers::kMecha;
    static constexpr int kObstacleLayer = GameLayers::kObstacles;
    static constexpr int kObstacleMask = 1 << kObstacleLayer;
    static constexpr float kRecoveryTime = 2;

    platform::Ref<platform::GameObject> MechaCanvas;   // the cockpit's on-screen controls
    platform::Ref<platform::GameObject> Button;        // panel half shown when _isButton
    platform::Ref<platform::GameObject> Control;       // panel half shown otherwise
    platform::Ref<platform::GameObject> ShieldObject;  // the current shield bubble
    platform::Ref<platform::GameObject> Activator;     // the parent of the stations
    platform::Ref<platform::GameObject> PanelControl;  // shown in panel mode
    platform::Ref<platform::GameObject> Smoke;         // shown from the first damaging hit on
    platform::Ref<platform::Transform> Departure;      // the pilot's place in the cockpit
    platform::Ref<platform::Transform> FootL;
    platform::Ref<platform::Transform> FootR;
    platform::Ref<platform::MeshRenderer> meshRenderer;  // the body, recoloured by SetColor

    platform::Ref<platform::Animator> animator;
    float sideSpeed = 4;
    bool invincible = false;
    bool shield = false;
    bool shockwave = false;
    bool charge = false;

    int life() const { return _life; }
    bool getHit() const { return _getHit; }
    bool isButton() const { return _isButton; }
    bool isRightFeet() const { return _isRightFeet; }

    // Station entry points.
    void Fly(bool speed);
    void StopFly(bool isSwitch);
    void Boost();
    void StopBoost(bool isSwitch);
    void StopMoveR();
    void StopMoveL();
    void SwitchMode();
    void SwitchPanelCharacter(bool isCharacter);

    // The walking clip's footfall event.
    void FootStep();
    // Breaks, frees and flings everything on the obstacle layer inside a world-fixed box (half extents
    // `size`).
    void Shockwave(const glm::vec3& center, const glm::vec3& size);
    void SetColor(const platform::Color& color);
    // A charge that knows about chase maps; for the scene to use.
    void ChargeSpeed();
    void ChargeSpeedEnd();

    // One hit (contacts, and the boss's earthquake).
    void ImpactDamage() override;
    bool IsFlying() const override;
    // Something thrown about (a flung obstacle, a broken wall's piece) is hidden once it would fly over
    // the cockpit or between it and the camera, so debris never covers the cockpit.
    void KeepOffCockpit(platform::GameObject* thrown) override;
    void LateUpdate() override;
    // Starts the 2 s recovery (unless one runs) and shatters what is just ahead.
    void ShockObstacle();

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider* other) override;

  private:
    platform::BoxCollider* FindBoxCollider() const;
    void EndRecovery();

    int _life = 2;
    bool _isRightFeet = true;
    bool _isButton = false;
    bool _getHit = false;
    platform::Ref<platform::BoxCollider> _recoveryCollider;
    std::vector<platform::Ref<platform::GameObject>> _flung;  // what KeepOffCockpit watches
};

}  // namespace Varnholt
