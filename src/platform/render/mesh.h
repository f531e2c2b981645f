#pragma once
// Primitive meshes made in code (cube, sphere, capsule, cylinder, plane, quad): the art of the game.
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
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

// How much of a primitive's detail is drawn, for fewer pixels each: `Coarse` has a quarter of a round
// mesh's vertices, `Far` about a tenth; a plane or quad is the same at every level, a cube too but for its
// far facing mesh (ThinFaceTurn).
enum class MeshDetail { Full, Coarse, Far };
constexpr int kMeshDetailCount = 3;

// Built once, on first use. `facing`: only what a viewer on the side of +x, +y and +z can see of a cube (its
// three faces there), or above a cylinder (its side and top); turned towards the viewer (FacingTurn) it
// shows what the whole mesh shows, with fewer vertices. Other primitives are whole either way.
const MeshData& PrimitiveMesh(PrimitiveType type, MeshDetail detail = MeshDetail::Full, bool facing = false);
// The rotation, one of the shape's own symmetries, that turns its facing mesh towards a viewer
// `towardsViewer` away from its centre in the mesh's frame (the viewer's place, or for a parallel view the
// way back along it). A rotation, not a mirror: the mesh's winding, and so its draw call, stays.
glm::mat3 FacingTurn(PrimitiveType type, const glm::vec3& towardsViewer);
// A cube's far facing mesh is its +z face alone: for a cube thinner than a pixel across one axis, the face
// across that axis is all a viewer sees (the others are slivers). The rotation that turns that face to
// `axis`, on the viewer's side.
glm::mat3 ThinFaceTurn(int axis, const glm::vec3& towardsViewer);
const char* PrimitiveName(PrimitiveType type);

}  // namespace platform
