/*
 * Gathers coloured 2D polygons as triangles on the CPU and draws them in call order with one
 * shader and one vertex buffer. Begin empties the lists, Polygon appends vertices and groups them
 * into runs that share a sprite texture, and End uploads the vertices and issues one draw per run.
 * Create must succeed before End draws anything.
 */
#include "platform/render/batch2d.h"

#include <cstring>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Positions run from 0 to uScreen and map to clip space with y pointing up: on a 1280 wide target,
// x = 320 gives 320 / 1280 * 2 - 1 = -0.5.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vFill;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vFill = int(aFill + 0.5);
}
)";

// A glyph texel's red channel is coverage and scales only alpha; a fill other than 0 or 1 keeps
// the plain vertex colour.
const char* kFragment = R"(#version 300 es
precision mediump float;
// Atlas coordinates need more than half precision's 11 bits to land on the right texel of a 2048 atlas.
in highp vec2 vUv;
in vec4 vColor;
flat in int vFill;
uniform sampler2D uSprite;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vFill == 0) c *= texture(uSprite, vUv);
    else if (vFill == 1) c.a *= texture(uGlyphs, vUv).r;
    fragColor = c;
}
)";

uint8_t Byte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

bool Batch2D::Create() {
    _program = gl::BuildProgram("ui", kVertex, kFragment);
    if (!_program) return false;
    _screen = glGetUniformLocation(_program, "uScreen");
    _spriteSampler = glGetUniformLocation(_program, "uSprite");
    _glyphSampler = glGetUniformLocation(_program, "uGlyphs");
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_buffer);
    glBindVertexArray(_vao);
    // Must be bound before the pointer calls below, since each one records the current array
    // buffer in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, fill)));
    glBindVertexArray(0);
    return true;
}

void Batch2D::Destroy() {
    if (_program) glDeleteProgram(_program);
    glDeleteVertexArrays(1, &_vao);
    glDeleteBuffers(1, &_buffer);
    // Forgetting the last upload makes End fill the new buffer after another Create, even if the
    // vertices are the same.
    _uploaded.clear();
    _program = _vao = _buffer = 0;
    _capacity = 0;
}

void Batch2D::Begin(int width, int height) {
    // At least 1, because the vertex shader divides by the size.
    _width = std::max(1, width);
    _height = std::max(1, height);
    _vertices.clear();
    _runs.clear();
}

// Cuts the polygon into a fan around corner 0, so it must be convex: 5 corners give 3 triangles, 9
// vertices. `uvs` needs `count` entries even for a flat fill.
void Batch2D::Polygon(const glm::vec2* positions, const glm::vec2* uvs, int count, const Color& color,
                      Fill fill, GLuint sprite) {
    if (count < 3 || color.a <= 0.f) return;
    // Flat and glyph vertices ignore the sprite: they join whatever run is open.
    if (fill == Fill::Sprite) {
        // A run with sprite 0 holds no sprite yet and takes the first that comes: flat, sprite 5,
        // glyph, sprite 7 make two runs, the first three polygons sharing one.
        if (_runs.empty() || (_runs.back().sprite != sprite && _runs.back().sprite != 0)) {
            _runs.push_back({sprite, _vertices.size(), 0});
        } else {
            _runs.back().sprite = sprite;
        }
    } else if (_runs.empty()) {
        _runs.push_back({0, _vertices.size(), 0});
    }
    Vertex v;
    v.color[0] = Byte(color.r);
    v.color[1] = Byte(color.g);
    v.color[2] = Byte(color.b);
    v.color[3] = Byte(color.a);
    v.fill = float(fill);
    for (int i = 1; i + 1 < count; ++i) {
        for (int k : {0, i, i + 1}) {
            v.position = positions[k];
            v.uv = uvs[k];
            _vertices.push_back(v);
        }
    }
    _runs.back().count = _vertices.size() - _runs.back().first;
}

int Batch2D::End(GLuint glyphAtlas) {
    if (_vertices.empty()) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    size_t bytes = _vertices.size() * sizeof(Vertex);
    // An unchanged frame skips the upload; comparing sizes first keeps memcmp within both arrays.
    if (_uploaded.size() != _vertices.size() || std::memcmp(_uploaded.data(), _vertices.data(), bytes) != 0) {
        if (bytes > _capacity) _capacity = std::max(bytes, _capacity * 2);
        // Fresh storage (orphaning): no wait for the GPU to finish reading the last frame's.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_capacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), _vertices.data());
        _uploaded = _vertices;
    }

    glUseProgram(_program);
    glUniform2f(_screen, float(_width), float(_height));
    glUniform1i(_spriteSampler, 0);
    glUniform1i(_glyphSampler, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphAtlas);
    // Unit 0 is made active last, so the binds in the loop below set the sprite and leave the
    // atlas alone.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it builds up as coverage: 0.5 over an opaque target stays
    // 0.5 + 1 * 0.5 = 1, where SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    int calls = 0;
    for (const Run& r : _runs) {
        if (!r.count) continue;
        glBindTexture(GL_TEXTURE_2D, r.sprite);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth clears obey this mask too, so it is switched back on; depth testing and culling stay
    // off on return.
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace platform
