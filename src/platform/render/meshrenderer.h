#pragma once
// MeshRenderer draws a primitive mesh at its transform with the colour of its first material;
// SkinnedMeshRenderer draws a set of primitive parts that follow the child transforms of an animated model,
// each part coloured by one of the renderer's materials.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/mathutil.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"

namespace platform {

// A named colour. Colours may exceed 1 (high dynamic range); the lit result is scaled back into range
// keeping its hue.
struct Material {
    std::string name = "Default";
    Color color{1, 1, 1, 1};  // alpha below 1 draws blended, after the opaque objects
};

class MeshRenderer : public Component {
  public:
    PrimitiveType mesh = PrimitiveType::Cube;
    std::vector<Material> materials{Material{}};

    // The first material, or null when the list is empty.
    Material* material() { return materials.empty() ? nullptr : &materials.front(); }
    // The first material with exactly this name, or null.
    Material* FindMaterial(std::string_view name);
    // The first material's colour (white when there is none); setting it adds a material when there is none.
    Color color() const { return materials.empty() ? Color{} : materials.front().color; }
    void SetColor(const Color& c);

    void OnEnable() override;
    void OnDisable() override;

    // Internal: the slot in the renderer's list of loose renderers, or with a group (>= 0), the place in the
    // group of those under the same parent.
    int renderSlot = -1;
    int renderGroup = -1;
};

// One primitive of a skinned model: placed relative to a bone (a transform below the renderer's object,
// named by path as Transform::Find reads it; empty for the renderer's own transform).
struct MeshPart {
    std::string bone;
    PrimitiveType mesh = PrimitiveType::Cube;
    int material = 0;  // index into the renderer's materials (clamped)
    glm::vec3 position{0};
    glm::vec3 rotation{0};  // Euler degrees
    glm::vec3 scale{1};
};

class SkinnedMeshRenderer final : public MeshRenderer {
  public:
    // Without parts, it draws `mesh` at its own transform like a MeshRenderer.
    std::vector<MeshPart> parts;

    // The bone of a part, or null when the path names nothing (the part is then not drawn).
    Transform* Bone(size_t part) const;

  private:
    mutable std::vector<std::pair<std::string, Ref<Transform>>> _bones;  // cache of resolved paths
};

}  // namespace platform
