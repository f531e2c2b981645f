#pragma once
// Private to the renderer: camera-facing soft discs (particles), instanced in one draw call per camera.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/mathutil.h"
#include "platform/render/gl_util.h"

namespace platform {

struct Billboard {
    glm::vec3 position;  // world space
    float size;          // world units across
    Color color;
};

class BillboardPass {
  public:
    bool Create();
    void Destroy();
    // Draws them blended over the scene, far ones first (the list is reordered). Returns the draw calls.
    int Draw(std::vector<Billboard>& billboards, const glm::mat4& viewProjection, const glm::vec3& eye,
             const glm::vec3& right, const glm::vec3& up);

  private:
    bool BuildProgram();

    GLuint _program = 0, _vao = 0, _corners = 0, _instances = 0;
    bool _programFailed = false;
    GLint _viewProjection = -1, _right = -1, _up = -1;
    size_t _capacity = 0;
};

}  // namespace platform
