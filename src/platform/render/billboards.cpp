/*
 * Draws particles as camera-facing quads in one instanced call. Create builds the vertex array, a
 * shared quad and a per-instance buffer, and must run before Draw; the shaders wait until Draw
 * first gets a non-empty list. Each Draw sorts the caller's list back to front, uploads it whole
 * and blends it over what the target already holds, so opaque geometry has to be drawn first.
 */
#include "platform/render/billboards.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace {

// Corners run from -0.5 to 0.5, so size is the quad's full width: size 2 puts the edges 1 unit
// from the centre. vLocal doubles the corner, giving a radius of 1 at the middle of each edge,
// where the fragment shader's rim has faded to nothing.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
    vec3 p = iPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPositionSize.w;
    gl_Position = uViewProjection * vec4(p, 1.0);
    vLocal = aCorner * 2.0;
    vColor = iColor;
}
)";

// A disc with a soft rim, the look of a default particle.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a = 1.0 - smoothstep(0.6, 1.0, r);
    if (a <= 0.0) discard;
    vec3 c = vColor.rgb;
    float m = max(max(c.r, c.g), c.b);
    if (m > 1.0) c /= m;
    fragColor = vec4(c, clamp(vColor.a, 0.0, 1.0) * a);
}
)";

}  // namespace

// The program is built at the first frame with particles: the home screen has none, and a start's first
// frame then waits for the shaders it draws with only.
bool BillboardPass::BuildProgram() {
    if (_program || _programFailed) return _program != 0;
    _program = gl::BuildProgram("particles", kVertex, kFragment);
    _programFailed = !_program;  // logged once; particles are not drawn
    if (!_program) return false;
    _viewProjection = glGetUniformLocation(_program, "uViewProjection");
    _right = glGetUniformLocation(_program, "uRight");
    _up = glGetUniformLocation(_program, "uUp");
    return true;
}

bool BillboardPass::Create() {
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_corners);
    glGenBuffers(1, &_instances);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    glEnableVertexAttribArray(1);
    // Reads four floats from a three-float position: the fourth is size, which lands in
    // iPositionSize.w. The static_assert in Draw guards that layout.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<void*>(offsetof(Billboard, position)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<void*>(offsetof(Billboard, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void BillboardPass::Destroy() {
    if (_program) glDeleteProgram(_program);
    glDeleteVertexArrays(1, &_vao);
    glDeleteBuffers(1, &_corners);
    glDeleteBuffers(1, &_instances);
    _program = _vao = _corners = _instances = 0;
    _programFailed = false;
    _capacity = 0;
}

int BillboardPass::Draw(std::vector<Billboard>& billboards, const glm::mat4& viewProjection,
                        const glm::vec3& eye, const glm::vec3& right, const glm::vec3& up) {
    if (billboards.empty() || !BuildProgram()) return 0;
    static_assert(offsetof(Billboard, size) == offsetof(Billboard, position) + 3 * sizeof(float));
    // The comparison drops the sign of the distance along this axis, so the cross product may
    // point either way.
    glm::vec3 forward = glm::cross(right, up);
    std::sort(billboards.begin(), billboards.end(), [&](const Billboard& a, const Billboard& b) {
        return std::abs(glm::dot(a.position - eye, forward)) > std::abs(glm::dot(b.position - eye, forward));
    });
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    size_t bytes = billboards.size() * sizeof(Billboard);
    // Growth at least doubles: with 3200 bytes held, a need of 3232 allocates 6400. Respecifying
    // the storage with null data on each draw lets the driver hand out fresh memory instead of
    // waiting for draws still reading the old.
    if (bytes > _capacity) _capacity = std::max(bytes, _capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), billboards.data());

    glUseProgram(_program);
    glUniformMatrix4fv(_viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_right, 1, glm::value_ptr(right));
    glUniform3fv(_up, 1, glm::value_ptr(up));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over an opaque 1 gives 0.5 + 1 * 0.5
    // = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(billboards.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Must be on again before the next depth clear, which the mask would also block.
    glDepthMask(GL_TRUE);
    return 1;
}

}  // namespace platform
