#include "platform/render/sprite.h"

#include <cassert>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/data/resources.h"

// Private copies of the stb implementations: no clash with any other user of stb in the program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace platform {

bool LoadImageFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        PLOG_WARN("render", "cannot load image " << path << ": " << stbi_failure_reason());
        return false;
    }
    rgba.assign(data, data + size_t(width) * size_t(height) * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        PLOG_WARN("render", "no image to write to " << path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        PLOG_WARN("render", "cannot write " << path);
        return false;
    }
    return true;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!LoadImageFile(path, w, h, rgba)) return nullptr;
    return FromPixels(std::filesystem::path(path).stem().string(), w, h, std::move(rgba));
}

std::shared_ptr<Sprite> Sprite::FromPixels(std::string name, int width, int height,
                                           std::vector<uint8_t> rgba) {
    auto s = std::make_shared<Sprite>();
    s->_name = std::move(name);
    s->SetPixels(width, height, std::move(rgba));
    return s;
}

void Sprite::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    assert(width >= 0 && height >= 0 && rgba.size() == size_t(width) * size_t(height) * 4);
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    ++_version;
}

namespace {
std::shared_ptr<Sprite> LoadSpriteAsset(const AssetFile& f) {
    auto s = Sprite::Load(f.file.string());
    if (s) s->SetName(f.name);
    return s;
}
}  // namespace

}  // namespace platform

// Resources::Load<Sprite>("Sprites/I18n/EN") and sprite fields {"asset": "Sprites/Coin"}.
PLATFORM_REGISTER_ASSET_LOADER(platform::Sprite, &platform::LoadSpriteAsset, ".png", ".jpg", ".jpeg");
