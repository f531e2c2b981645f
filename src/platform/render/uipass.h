#pragma once
// Private to the renderer: draws the canvases' graphics (images with sprites and fills, texts) over the
// cameras' views, in the UI's draw order.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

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
    struct Texture {
        std::weak_ptr<Sprite> sprite;
        GLuint id = 0;
        uint64_t version = 0;
    };
    void DrawImage(const Image& image);
    void DrawText(const AText& text);
    GLuint SpriteTexture(const std::shared_ptr<Sprite>& s);
    std::shared_ptr<Sprite> FindSprite(const std::string& name);
    std::shared_ptr<Font> FindFont(const std::string& name, bool bold);
    void DropUnused();

    Batch2D _batch;
    GLuint _atlas = 0;
    uint64_t _atlasVersion = 0;
    std::unordered_map<const Sprite*, Texture> _textures;
    std::map<std::string, std::shared_ptr<Sprite>> _sprites;  // by resource name; null: missing (reported)
    std::map<std::string, std::shared_ptr<Font>> _fonts;
};

}  // namespace platform
