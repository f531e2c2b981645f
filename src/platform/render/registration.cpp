// Field registration of the renderer's components, so prefabs and scenes can carry them.
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/codecs.h"
#include "platform/render/light.h"
#include "platform/render/meshrenderer.h"

namespace platform {

// The strings match those PrimitiveName returns. A new shape needs an entry here as well as in
// that switch, in Build and in kPrimitiveTypeCount.
PLATFORM_REGISTER_ENUM(PrimitiveType, {{"Cube", PrimitiveType::Cube},
                                       {"Sphere", PrimitiveType::Sphere},
                                       {"Capsule", PrimitiveType::Capsule},
                                       {"Cylinder", PrimitiveType::Cylinder},
                                       {"Plane", PrimitiveType::Plane},
                                       {"Quad", PrimitiveType::Quad}});
// DrawCamera clears colour and depth for the first, depth alone for the second, and neither for
// the third.
PLATFORM_REGISTER_ENUM(CameraClearFlags, {{"SolidColor", CameraClearFlags::SolidColor},
                                          {"DepthOnly", CameraClearFlags::DepthOnly},
                                          {"Nothing", CameraClearFlags::Nothing}});

PLATFORM_REGISTER_COMPONENT(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clearColor", &Camera::clearColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
}

PLATFORM_REGISTER_COMPONENT(Light) {
    type.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientColor", &Light::ambientColor);
}

// `renderSlot` and `renderGroup` stay out because they are the renderer's live bookkeeping: with a
// slot already at 0 or above, AddMeshRenderer returns at once and the object would not be listed
// for drawing.
PLATFORM_REGISTER_COMPONENT(MeshRenderer) {
    type.Inert().Field("mesh", &MeshRenderer::mesh).Field("materials", &MeshRenderer::materials);
}

// The mesh and materials come from the base's registration. `_bones` is left out, being a cache of
// paths already held in the parts.
PLATFORM_REGISTER_COMPONENT(SkinnedMeshRenderer) {
    type.Base<MeshRenderer>().Field("parts", &SkinnedMeshRenderer::parts);
}

}  // namespace platform
