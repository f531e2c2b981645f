// Asset bytes through SDL's file streams: the same call reads a file on a desktop and an asset inside the
// application package on a phone. Installed at start-up, before anything loads.
#include <SDL.h>

#include "platform/data/resources.h"

namespace platform {
namespace {

bool ReadWithSdl(const std::filesystem::path& file, std::string& out) {
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return false;
    std::string bytes;
    Sint64 size = SDL_RWsize(rw);
    bool ok = true;
    if (size > 0) {
        bytes.resize(size_t(size));
        ok = SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
    } else {
        // A stream that cannot tell its size: read what there is.
        char chunk[16384];
        for (size_t n; (n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;) bytes.append(chunk, n);
    }
    SDL_RWclose(rw);
    if (!ok) return false;
    out = std::move(bytes);
    return true;
}

// Static registration, kept by the whole-archive link like the asset loaders.
[[maybe_unused]] const bool kInstalled = [] {
    SetAssetFileReader(&ReadWithSdl);
    return true;
}();

}  // namespace
}  // namespace platform
