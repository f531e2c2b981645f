#pragma once
// Primitive meshes made in code (cube, sphere, capsule, cylinder, plane, quad): the art of the game.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

// Sizes: cube 1 on each side; sphere diameter 1; capsule and cylinder diameter 1 and height 2 along y;
// plane 10 x 10 in x-z facing +y; quad 1 x 1 in x-y facing -z (towards a camera that looks along +z).
enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };
constexpr int kPrimitiveTypeCount = 6;

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside (right-handed)
    glm::vec3 boundsMin{0}, boundsMax{0};
};

// Built once, on first use. `coarse`: the same shape with fewer segments (a quarter of a round mesh's
// vertices), drawn where it covers few pixels; a cube, plane or quad is the same either way.
const MeshData& PrimitiveMesh(PrimitiveType type, bool coarse = false);
const char* PrimitiveName(PrimitiveType type);

}  // namespace platform
