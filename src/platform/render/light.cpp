/*
 * Puts a light on the Renderer's list while it is enabled and takes it off, if a Renderer is
 * found, when disabled.
 */
#include "platform/render/light.h"

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/renderer.h"

namespace platform {

void Light::OnEnable() {
    gameObject()->scene()->engine().System<Renderer>().AddLight(this);
}
void Light::OnDisable() {
    if (auto* r = gameObject()->scene()->engine().FindSystem<Renderer>()) r->RemoveLight(this);
}

}  // namespace platform
