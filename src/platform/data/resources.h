#pragma once
// Resources: assets by path without extension ("Maps/Map7", "Sounds/Effects/Hit1") over the asset roots,
// loaded once and cached until nothing else holds them.
//
//   auto map = Resources::Load<Prefab>("Maps/Map7");                 // null (one log line) when missing
//   auto clips = Resources::LoadAll<AudioClip>("Sounds/Effects");   // the folder and its subfolders
//   auto text = Resources::Load<TextAsset>("I18n/en");               // .txt .json .csv .xml .bytes .md
//   Resources::UnloadUnusedAssets();                                 // drops cached assets nobody holds
//
// Roots, searched in order: see FindRoots (a build tree's source and generated folders, or the assets/
// folder beside the program, or --assets DIR); tests and tools may set their own. An asset type plugs in by
// registering a loader for its file extensions, once, from any .cpp (static registration is kept by the
// whole-archive link):
//
//   static std::shared_ptr<AudioClip> LoadClip(const platform::AssetFile& f) { ... f.file ... }
//   PLATFORM_REGISTER_ASSET_LOADER(AudioClip, &LoadClip, ".wav", ".ogg");
//
// A loader returns null after logging why (one "data"-category line naming f.path); Resources remembers
// the failure, so the same broken file is not reported again until UnloadUnusedAssets. Types derived from
// Asset get their name and path set. Fields of type std::shared_ptr<T> load through here when they read
// {"asset": "Folder/Name"} (assetcodec.h).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

// Optional base of loadable assets: Resources fills in the name and the path it was loaded by.
class Asset {
  public:
    virtual ~Asset() = default;
    const std::string& name() const { return _name; }  // the file name without extension ("Map7")
    const std::string& path() const { return _path; }  // the resource path ("Maps/Map7")

  private:
    friend class Resources;
    std::string _name, _path;
};

// A text file as loaded (the bytes as they are, no newline conversion).
class TextAsset : public Asset {
  public:
    explicit TextAsset(std::string text) : _text(std::move(text)) {}
    const std::string& text() const { return _text; }

  private:
    std::string _text;
};

// Reads a whole file as bytes; false when it cannot be read. Every asset's bytes come through here: the
// one door for asset reads, through the reader the window layer installs (SDL's file streams, which on a
// phone read from inside the application package; plain files until then).
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);
using AssetFileReader = bool (*)(const std::filesystem::path& file, std::string& out);
// Null goes back to plain files.
void SetAssetFileReader(AssetFileReader reader);
// A root may carry this file: every file under it, one path a line (tools/asset_index.py writes it at
// install). Then that root's lookups and listings come from the index, not from its folders, as a phone's
// application package needs; a file added later but not listed is not seen.
inline constexpr const char* kAssetIndexName = "assets.index";

// What a loader gets: the file found and the resource path it answers.
struct AssetFile {
    std::filesystem::path file;  // the file on disk
    std::string path;            // the resource path without extension ("Maps/Map7")
    std::string name;            // its last part ("Map7")
};

namespace detail {
std::string NameFromSpelling(std::string_view spelled);  // "ns::Type" -> "Type"
}  // namespace detail

class Resources {
  public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, true));
    }
    // Null without a log line when there is no such asset (a broken file is still reported).
    template <class T>
    static std::shared_ptr<T> TryLoad(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path, false));
    }
    // Every asset of type T in `folder` and below, ordered by path; broken files are left out.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const std::string& p : List(typeid(T), folder))
            if (auto a = LoadErased(typeid(T), p, true)) out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    // Resource paths of type T's files in `folder` and below, ordered by path, without loading them.
    template <class T>
    static std::vector<std::string> List(std::string_view folder) {
        return List(typeid(T), folder);
    }
    template <class T>
    static bool Exists(std::string_view path) {
        return !FindFile(typeid(T), path).empty();
    }

    // While an asset's loader runs, an asset it asks for that is already being loaded further out would
    // recurse without end: Load refuses it with one line naming the chain. This says beforehand whether
    // `path` would close such a loop: the chain ("Prefabs/A -> Prefabs/B -> Prefabs/A"), else "".
    static std::string CycleThrough(std::type_index type, std::string_view path);

    // Drops cached assets that only the cache holds (and, in turn, those they held). Returns how many.
    static size_t UnloadUnusedAssets();
    // Reads an asset's file again, past the cache: the fresh copy, or null when the file no longer loads
    // (its loader said why). `cached` receives the copy the cache holds, if any; the cache keeps it, so
    // the caller can refresh it in place for everyone who holds it. A file that failed before may load now.
    static std::shared_ptr<void> LoadFresh(std::type_index type, std::string_view path,
                                           std::shared_ptr<void>* cached);
    // The resource path a cached asset was loaded by, or "" for one Resources did not load.
    static std::string PathOf(const void* asset);

    static const std::vector<std::filesystem::path>& roots();
    // Where a program's assets are: `assetsDir` when given; else, for a program inside the build tree it
    // was built in, the source assets/ and the build's generated folder; else an assets/ folder beside the
    // program. Empty when that folder is missing, with `looked` naming where it looked.
    static std::vector<std::filesystem::path> FindRoots(const std::filesystem::path& assetsDir,
                                                        std::string& looked);
    // Replaces the roots (and empties the cache); ResetRoots goes back to the build's folders.
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static void ResetRoots();

    // Registers how files with these extensions (".wav") become assets of type T. typeName is for logs.
    template <class T>
    static bool RegisterLoader(std::string typeName, std::vector<std::string> extensions,
                               std::function<std::shared_ptr<T>(const AssetFile&)> load) {
        return AddLoader(typeid(T), std::move(typeName), std::move(extensions),
                         [load = std::move(load)](const AssetFile& f) -> std::shared_ptr<void> {
                             std::shared_ptr<T> a = load(f);
                             if constexpr (std::is_base_of_v<Asset, T>) {
                                 if (a) {
                                     a->_name = f.name;
                                     a->_path = f.path;
                                 }
                             }
                             return a;
                         });
    }
    // The name a type's loader was registered under ("" when none).
    static std::string TypeName(std::type_index type);

    // Type-erased forms of the above.
    static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, bool logMissing);
    static std::vector<std::string> List(std::type_index type, std::string_view folder);
    static std::filesystem::path FindFile(std::type_index type, std::string_view path);

  private:
    static bool AddLoader(std::type_index type, std::string typeName, std::vector<std::string> extensions,
                          std::function<std::shared_ptr<void>(const AssetFile&)> load);
};

}  // namespace platform

#define PLATFORM_RESOURCES_CAT2(a, b) a##b
#define PLATFORM_RESOURCES_CAT(a, b) PLATFORM_RESOURCES_CAT2(a, b)
#define PLATFORM_REGISTER_ASSET_LOADER(T, FN, ...)                                              \
    [[maybe_unused]] static const bool PLATFORM_RESOURCES_CAT(_platform_loader_, __COUNTER__) = \
        ::platform::Resources::RegisterLoader<T>(                                               \
            ::platform::detail::NameFromSpelling(#T), std::vector<std::string>{__VA_ARGS__},    \
            std::function<std::shared_ptr<T>(const ::platform::AssetFile&)>(FN))
