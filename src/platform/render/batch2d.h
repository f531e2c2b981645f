#pragma once
// Private to the renderer: screen-space triangles (UI images and texts) gathered in drawing order and drawn
// with as few calls as the textures allow.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/mathutil.h"
#include "platform/render/gl_util.h"

namespace platform {

class Batch2D {
  public:
    // How a vertex takes its colour: from the bound sprite, from the glyph atlas's coverage, or flat.
    enum class Fill : uint8_t { Sprite = 0, Glyph = 1, Flat = 2 };

    bool Create();
    void Destroy();

    // Starts a frame of a w x h pixel target (y up).
    void Begin(int width, int height);
    // One convex polygon (a fan from its first corner) in screen pixels. `sprite` matters for Fill::Sprite
    // only; a change of sprite starts a new draw call.
    void Polygon(const glm::vec2* positions, const glm::vec2* uvs, int count, const Color& color, Fill fill,
                 GLuint sprite = 0);
    void Quad(const glm::vec2 positions[4], const glm::vec2 uvs[4], const Color& color, Fill fill,
              GLuint sprite = 0) {
        Polygon(positions, uvs, 4, color, fill, sprite);
    }
    // Draws everything gathered; returns the number of draw calls.
    int End(GLuint glyphAtlas);
    size_t vertexCount() const { return _vertices.size(); }

  private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        uint8_t color[4];
        float fill;
    };
    struct Run {
        GLuint sprite;
        size_t first, count;
    };
    GLuint _program = 0, _vao = 0, _buffer = 0;
    GLint _screen = -1, _spriteSampler = -1, _glyphSampler = -1;
    size_t _capacity = 0;
    int _width = 1, _height = 1;
    std::vector<Vertex> _vertices;
    std::vector<Vertex> _uploaded;  // what the buffer holds: a screen that did not change is not sent again
    std::vector<Run> _runs;
};

}  // namespace platform
