#pragma once
// Cam: the fixed camera rig: normal and boss placements, the chest camera switch and shake presets.
#include <glm/vec3.hpp>

#include "core/vhbehaviour.h"

namespace platform {
class Camera;
}

namespace Varnholt {

class CameraShake;

class Cam : public VHBehaviour {
  public:
    platform::Ref<platform::Camera> vhCamera;
    platform::Ref<platform::Camera> CameraChest;
    platform::Ref<CameraShake> cameraShake;

    void Start() override;
    void CamInit();
    // The boss arena's view: the normal rig tilted up a little, so that the cockpit with every station stays
    // in sight below and the boss's head above (lowered and moved ahead, the camera would look past the
    // cockpit, and a walking pilot could not see its pads).
    static constexpr glm::vec3 kBossRig{0, 4, -6};
    static constexpr float kBossTilt = 25;
    void CamBoss();
    void ShowChestCamera(bool isChest);
    void CamShake(float duration, float shakeAmount);
    void CamShakeLight() { CamShake(0.0025f, 0.1f); }
    void CamShakeHeavy() { CamShake(0.1f, 0.35f); }
    void CamShakeHard() { CamShake(0.2f, 0.35f); }
};

// CameraShake: jitters its transform's local position while shakeDuration runs down.
class CameraShake : public VHBehaviour {
  public:
    platform::Ref<platform::Transform> camTransform;
    float shakeDuration = 0;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1;
    glm::vec3 originalPos{0};

    void Awake() override;  // replaces the registry hook on purpose
    void OnEnable() override;
    void Update() override;
};

}  // namespace Varnholt
