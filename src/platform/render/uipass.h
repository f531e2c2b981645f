#pragma once
// Private to the renderer: draws the canvases' graphics (images with sprites and fills, texts) over the
// cameras' views, in the UI's draw order.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "platform/render/batch2d.h"

namespace platform {

class Engine;
class Font;
class Image;
class AText;
class Sprite;

class UiPass {
  public:
    bool Create();
    void Destroy();
    // Returns the draw calls; `drawn` counts the graphics drawn.
    int Draw(Engine& engine, int& drawn);

  private:
    // Where a sprite's pixels are on the GPU: its own texture, or a place in the shared sprite atlas.
    struct Texture {
        std::weak_ptr<Sprite> sprite;
        GLuint id = 0;  // its own texture (a large sprite, or the atlas was full)
        uint64_t version = 0;
        bool inAtlas = false;
        int x = 0, y = 0, w = 0, h = 0;  // its pixels in the atlas, the border around them left out
    };
    // The texture to bind and the map from the sprite's own texture coordinates to it.
    struct SpriteUv {
        GLuint texture = 0;
        glm::vec2 offset{0}, scale{1};
        glm::vec2 operator()(glm::vec2 uv) const { return offset + uv * scale; }
    };
    void DrawImage(const Image& image);
    void DrawText(const AText& text);
    SpriteUv SpriteTexture(const std::shared_ptr<Sprite>& s);
    bool PlaceInAtlas(Texture& t, const Sprite& s);
    void ClearAtlas();
    void GrowAtlas();
    std::shared_ptr<Sprite> FindSprite(const std::string& name);
    std::shared_ptr<Font> FindFont(const std::string& name, bool bold);
    void DropUnused();

    Batch2D _batch;
    GLuint _atlas = 0;  // the glyphs
    uint64_t _atlasVersion = 0;
    // Small sprites share one texture, so a canvas of icons and panels is one draw call rather than one
    // per change of sprite. Places are handed out on shelves as sprites are first drawn; when it is full it
    // grows once, and when it is full at its largest and some places belong to sprites that are gone, it is
    // emptied and filled again on the next frame.
    GLuint _spriteAtlas = 0;
    int _spriteAtlasSize = 0;  // its side in pixels (0: not made yet)
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
    bool _spriteAtlasFull = false;
    int _deadPlaces = 0;
    std::unordered_map<const Sprite*, Texture> _textures;
    std::map<std::string, std::shared_ptr<Sprite>> _sprites;  // by resource name; null: missing (reported)
    std::map<std::string, std::shared_ptr<Font>> _fonts;
};

}  // namespace platform
