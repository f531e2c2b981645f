#pragma once
// Camera: what the renderer looks through. It looks along its transform's +z with +y up; hidden or disabled
// cameras draw nothing.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/mathutil.h"

namespace platform {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

// A half-line in world space from a screen point into the scene.
struct CameraRay {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
};

class Camera final : public Component {
  public:
    float fieldOfView = 60.f;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    Color clearColor{0.19f, 0.3f, 0.47f, 1.f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0;  // cameras draw from the lowest depth up; equal depths in enabling order
    uint32_t cullingMask = 0xffffffffu;  // bit n set: objects on layer n are drawn

    // World to view: the camera's +z becomes the view's forward; scale of the transform is ignored.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Width over height of the engine's screen.
    float aspect() const;

    // Screen pixels with y up from the bottom-left; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // x, y in screen pixels; z the distance in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    CameraRay ScreenPointToRay(const glm::vec2& screen) const;

    // The enabled camera tagged "MainCamera" with the lowest depth, or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

  private:
    glm::vec2 ScreenSize() const;
};

}  // namespace platform
