/*
 * Turns a camera's pose and lens settings into view and projection matrices, and converts points
 * between world and screen. WorldToScreenPoint goes through the matrices, while ScreenToWorldPoint
 * undoes them by hand in the camera's local space, so a change to the projection has to be made in
 * both. Enabling and disabling keep the renderer's camera list up to date, and main searches that
 * list.
 */
#include "platform/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/renderer.h"

namespace platform {

glm::mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's unscaled pose, then a mirror of z: the engine looks along +z, GL's view
    // space along -z. The mirror flips triangle winding, which the renderer accounts for.
    glm::mat4 inv = glm::mat4_cast(glm::conjugate(transform()->rotation())) *
                    glm::translate(glm::mat4(1), -transform()->position());
    // The mirror is on the left, so it acts last: a point 5 units ahead has local z 5 and view z
    // -5.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * inv;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Keeps near above zero and far beyond near, so neither projection divides by zero.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    float fov = glm::radians(std::clamp(fieldOfView, 1e-2f, 179.f));
    return glm::perspective(fov, std::max(aspect, 1e-4f), n, f);
}

// At least one pixel each way, so aspect and the screen conversions can divide by it.
glm::vec2 Camera::ScreenSize() const {
    Engine& e = gameObject()->scene()->engine();
    return {float(std::max(1, e.screenWidth())), float(std::max(1, e.screenHeight()))};
}

float Camera::aspect() const {
    glm::vec2 s = ScreenSize();
    return s.x / s.y;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec2 size = ScreenSize();
    glm::vec4 clip = ProjectionMatrix(size.x / size.y) * ViewMatrix() * glm::vec4(world, 1);
    // Negative behind the camera; callers need to check it, since a perspective divide by a
    // negative w mirrors x and y.
    float distance = glm::dot(world - transform()->position(), transform()->forward());
    // A point level with the eye has no place on a perspective screen.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, distance};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, distance};
}

// z is depth along the view axis, not length along the ray. With a 60 degree field of view, the
// top edge at z = 10 gives local y = tan(30°) * 10, about 5.77.
glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    glm::vec2 size = ScreenSize();
    float a = size.x / size.y;
    glm::vec2 ndc(screen.x / size.x * 2.f - 1.f, screen.y / size.y * 2.f - 1.f);
    glm::vec3 local;
    if (orthographic) {
        local = {ndc.x * orthographicSize * a, ndc.y * orthographicSize, screen.z};
    } else {
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        local = {ndc.x * t * a * screen.z, ndc.y * t * screen.z, screen.z};
    }
    return transform()->position() + transform()->rotation() * local;
}

// Two points one unit apart in depth give the direction for both projections; orthographic rays
// come out parallel.
CameraRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
    CameraRay ray;
    ray.origin = ScreenToWorldPoint({screen, nearClipPlane});
    glm::vec3 far = ScreenToWorldPoint({screen, nearClipPlane + 1.f});
    ray.direction = glm::normalize(far - ray.origin);
    return ray;
}

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    Renderer* r = e ? e->FindSystem<Renderer>() : nullptr;
    if (!r) return nullptr;
    for (Camera* c : r->cameras())  // already in depth order
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::OnEnable() {
    gameObject()->scene()->engine().System<Renderer>().AddCamera(this);
}
// The renderer may be absent by now, hence the lookup that can yield null.
void Camera::OnDisable() {
    if (auto* r = gameObject()->scene()->engine().FindSystem<Renderer>()) r->RemoveCamera(this);
}

}  // namespace platform
