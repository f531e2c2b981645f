/*
 * Places the camera rig, switches between the two cameras and jitters the view. Start finds the
 * shaker on the main camera's object, and until then shake requests are ignored. A request only
 * writes duration and strength; the shaker's own Update turns them into movement and then restores
 * the rest position.
 */
#include "levels/cam.h"

#include "platform/core/gameobject.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace Varnholt {

using namespace platform;

void Cam::Start() {
    if (vhCamera) cameraShake = vhCamera->gameObject()->GetComponent<CameraShake>();
}

void Cam::CamInit() {
    if (!CAM) return;
    CAM->transform()->SetPosition({0, 0, 0});
    if (vhCamera) vhCamera->transform()->SetLocalEulerAngles({30, 0, 0});
}

void Cam::CamBoss() {
    if (!CAM) return;
    CAM->transform()->SetPosition(kBossRig);
    if (vhCamera) vhCamera->transform()->SetLocalEulerAngles({kBossTilt, 0, 0});
}

void Cam::ShowChestCamera(bool isChest) {
    if (vhCamera) vhCamera->gameObject()->SetActive(!isChest);
    if (CameraChest) CameraChest->gameObject()->SetActive(isChest);
}

void Cam::CamShake(float duration, float amount) {
    if (!cameraShake) return;
    // A new request replaces the running one: a light shake of 0.0025 s issued during a hard one
    // of 0.2 s cuts it short.
    cameraShake->shakeDuration = duration;
    cameraShake->shakeAmount = amount;
}

void CameraShake::Awake() {
    if (!camTransform) camTransform = transform();
}

void CameraShake::OnEnable() {
    // Update writes this rest position back on every frame without a shake, so a local move made
    // after enabling does not last.
    if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::Update() {
    if (!camTransform) return;
    if (shakeDuration > 0) {
        // Frozen game time (an ad on screen) holds the camera where the last jitter put it.
        if (Time::deltaTime() <= 0) return;
        // Each offset starts from the rest position, so jitter never adds up; a strength of 0.35
        // keeps the camera within 0.35 of it.
        camTransform->SetLocalPosition(originalPos + Random::insideUnitSphere() * shakeAmount);
        shakeDuration -= Time::deltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0;
        camTransform->SetLocalPosition(originalPos);
    }
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Cam) {
    using Varnholt::Cam;
    type.Field("vhCamera", &Cam::vhCamera).Field("CameraChest", &Cam::CameraChest);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::CameraShake) {
    using Varnholt::CameraShake;
    type.Field("camTransform", &CameraShake::camTransform)
        .Field("shakeDuration", &CameraShake::shakeDuration)
        .Field("shakeAmount", &CameraShake::shakeAmount)
        .Field("decreaseFactor", &CameraShake::decreaseFactor);
}
