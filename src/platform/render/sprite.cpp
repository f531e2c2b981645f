/*
 * Turns image files into sprites and pixel buffers into image files. Loading reads the whole file,
 * decodes it to RGBA and moves the buffer through Sprite::FromPixels into SetPixels, where size,
 * pixels and version change together. The asset loader registered at the end follows the same path
 * and then renames the sprite. Writing goes the other way: encode into memory first, then put the
 * bytes on disk.
 */
#include "platform/render/sprite.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        PLOG_WARN("render", "cannot load image " << path << ": cannot read the file");
        return false;
    }
    // The final 4 asks for four channels whatever the file holds, so a greyscale or RGB image also
    // comes back as RGBA; `channels` gets the file's own count and is not used.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                          &width, &height, &channels, 4);
    if (!data) {
        PLOG_WARN("render", "cannot load image " << path << ": " << stbi_failure_reason());
        return false;
    }
    // Widened before multiplying so the product is not computed in int; a 2 x 3 image copies 24
    // bytes.
    rgba.assign(data, data + size_t(width) * size_t(height) * 4);
    stbi_image_free(data);
    return true;
}

bool IsImageFileName(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        PLOG_WARN("render", "no image to write to " << path);
        return false;
    }
    // Encoded in memory, then written with every error checked: stb's own file writer ignores a failed
    // write or close (a full disk would pass for success).
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<uint8_t> bytes;
    // The encoder may hand over its output in several pieces, so each is appended. The lambda
    // captures nothing, as stb takes a plain function pointer; the vector travels through ctx.
    auto append = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    int ok = ext == ".jpg" || ext == ".jpeg"
                 ? stbi_write_jpg_to_func(append, &bytes, width, height, 4, rgba.data(), 92)
                 : stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4);
    std::FILE* f = ok ? std::fopen(path.c_str(), "wb") : nullptr;
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a write error may first show here. It also runs after a
    // short write, to release the handle.
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        const char* why = ok ? std::strerror(errno) : "the image could not be encoded";
        PLOG_WARN("render", "cannot write " << path << " (" << why << ")");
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
    // UiPass copies rows using width and height alone, so the buffer must match them exactly.
    assert(width >= 0 && height >= 0 && rgba.size() == size_t(width) * size_t(height) * 4);
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    // UiPass uploads again when this differs from the version it last saw; a sprite from
    // FromPixels starts at 2.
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
