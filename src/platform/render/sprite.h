#pragma once
// Sprite: a named RGBA image for the UI, loaded from PNG (Resources::Load<Sprite>("Sprites/Coin")) or made
// from pixels; the renderer uploads it on first use and again whenever its pixels change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Sprite {
  public:
    // Null with a log line when the file is missing or not an image.
    static std::shared_ptr<Sprite> Load(const std::string& path);
    // rgba: width * height * 4 bytes, rows from the top.
    static std::shared_ptr<Sprite> FromPixels(std::string name, int width, int height,
                                              std::vector<uint8_t> rgba);

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    // Grows with every change of the pixels.
    uint64_t version() const { return _version; }

  private:
    std::string _name;
    int _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
};

// Image files. Rows from the top, 4 bytes a pixel. Both log a line and return false on failure.
bool LoadImageFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
// WritePng writes PNG, or JPEG when the name ends in .jpg or .jpeg (IsImageFileName: one of these).
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
bool IsImageFileName(const std::string& path);

}  // namespace platform
