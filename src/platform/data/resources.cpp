#include "platform/data/resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The order of extensions matters: FindFile tries them from first to last.
struct Loader {
    std::string typeName;
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const AssetFile&)> load;
};

using Key = std::pair<std::type_index, std::string>;

// The folder of the running program ("" when the system cannot tell).
fs::path ProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An empty result makes the default asset folder the relative path "assets", which is then
    // looked for in the working directory.
    return ec ? fs::path() : exe.parent_path().lexically_normal();
}

// Plain file reading, until the window layer installs SDL's streams.
bool ReadWithStdio(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a real read error counts. Copying an empty file sets the fail bit on ss, not on in, so
    // an empty file succeeds with empty text.
    if (in.bad()) return false;
    out = std::move(ss).str();
    return true;
}

// Returns a reference so that SetAssetFileReader can replace the reader in place. The local static
// makes it usable during static initialisation.
AssetFileReader& TheReader() {
    static AssetFileReader reader = &ReadWithStdio;
    return reader;
}

// A build tree marks itself with this file at its top (CMakeLists.txt writes it): its lines name the
// folders a program inside the tree reads its assets from, the source assets first, then the generated
// ones. The tree's programs sit in its top folder or one below (bench/, tools/); a copy taken anywhere
// else finds no such file. So no path of the machine that built it is compiled into a program.
constexpr const char* kBuildTreeFile = "cockpit-build-tree.txt";

std::vector<fs::path> BuildTreeRoots(const fs::path& programDir) {
    if (programDir.empty()) return {};
    for (const fs::path& dir : {programDir, programDir.parent_path()}) {
        std::ifstream in(dir / kBuildTreeFile);
        if (!in) continue;
        std::vector<fs::path> roots;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) roots.emplace_back(line);
        return roots;
    }
    return {};
}

std::vector<fs::path> DefaultRoots() {
    std::string looked;
    return Resources::FindRoots({}, looked);
}

// A root's index of its files, when it carries one: the resource files' paths, one a line, as the
// packaging writes them. A phone's application package has no folders to look in, so existence and
// listings come from the index and only the reads go through the asset reader.
using Index = std::optional<std::set<std::string>>;
// Declared ahead of its definition because State's member initialisers need it through
// ReadIndexes.
Index ReadIndex(const fs::path& root);
std::vector<Index> ReadIndexes(const std::vector<fs::path>& roots) {
    // Adds one entry per root, empty for a root without an index, so that positions match those in
    // roots.
    std::vector<Index> out;
    for (const fs::path& r : roots) out.push_back(ReadIndex(r));
    return out;
}

struct State {
    std::unordered_map<std::type_index, Loader> loaders;
    std::vector<fs::path> roots = DefaultRoots();
    std::vector<Index> indexes = ReadIndexes(roots);
    std::map<Key, std::shared_ptr<void>> cache;
    std::set<Key> failed;  // broken files, reported once
    std::set<Key> missingReported;
    // Assets whose loader is running, outermost first: one that asks for an asset in this chain would
    // recurse without end (a prefab naming itself in a field, a spawner spawning itself).
    std::vector<Key> loading;
};

// "Prefabs/A -> Prefabs/B -> Prefabs/A" when `key` is being loaded already; else empty.
std::string Chain(const State& s, const Key& key) {
    auto from = std::find(s.loading.begin(), s.loading.end(), key);
    if (from == s.loading.end()) return {};
    std::string chain;
    for (auto it = from; it != s.loading.end(); ++it) chain += it->second + " -> ";
    return chain + key.second;
}

State& state() {
    static State s;
    return s;
}

// "/Maps//Map7/" -> "Maps/Map7"; false for paths that would leave the roots.
bool Normalize(std::string_view in, std::string& out) {
    out.clear();
    std::string seg;
    auto flush = [&]() -> bool {
        if (seg.empty() || seg == ".") {
            seg.clear();
            return true;
        }
        // Any ".." is refused, even one that would stay inside, as in "Maps/../Props".
        if (seg == "..") return false;
        if (!out.empty()) out += '/';
        out += seg;
        seg.clear();
        return true;
    };
    for (char c : in) {
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
        } else {
            seg += c;
        }
    }
    // The last segment has no slash after it, so it is added here. An empty input succeeds with an
    // empty result, which FindFile and LoadErased reject and List takes as the whole root.
    return flush();
}

// The resource path without a loader's extension, if it carries one.
std::string StripExtension(const Loader& l, const std::string& path) {
    // The size test keeps a name that is nothing but an extension, such as ".txt", from becoming
    // empty. The comparison is case-sensitive.
    for (const std::string& ext : l.extensions)
        if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
            return path.substr(0, path.size() - ext.size());
    return path;
}

std::string RootsText() {
    std::string s;
    for (auto& r : state().roots) s += (s.empty() ? "" : ", ") + r.string();
    return s.empty() ? "no roots" : s;
}

std::shared_ptr<TextAsset> LoadText(const AssetFile& f) {
    std::string text;
    // Returning null makes LoadErased record the file as failed; an empty file still gives a
    // valid, empty asset.
    if (!ReadWholeFile(f.file, text)) {
        PLOG_WARN("data", f.file.string() << ": cannot read the file");
        return nullptr;
    }
    return std::make_shared<TextAsset>(std::move(text));
}

// Finds a root that is not visible as a folder, by trying to read its index through the current
// reader.
bool HasIndex(const fs::path& root) {
    std::string text;
    return TheReader()(root / kAssetIndexName, text);
}

Index ReadIndex(const fs::path& root) {
    std::string text;
    std::error_code ec;
    // No value means the root has no index and the file system is asked; an empty set means an
    // index that lists no files.
    if (fs::is_directory(root / kAssetIndexName, ec) || !TheReader()(root / kAssetIndexName, text))
        return std::nullopt;
    std::set<std::string> files;
    std::istringstream lines(text);
    int skipped = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline leaves the carriage return on lines that end in CRLF, and the stored path would
        // then never match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string norm;
        if (line.empty()) continue;
        if (!Normalize(line, norm) || norm.empty()) {
            ++skipped;
            continue;
        }
        // Stored in normalised form, because FindFile looks up normalised paths.
        files.insert(norm);
    }
    if (skipped)
        PLOG_WARN("data", (root / kAssetIndexName).string()
                              << ": " << skipped << " lines name no file inside the root; skipped");
    return files;
}

}  // namespace

bool ReadWholeFile(const fs::path& file, std::string& out) {
    std::error_code ec;
    // Some systems let a folder be opened as a stream, so folders are turned away before the
    // reader sees them.
    if (fs::is_directory(file, ec)) return false;
    return TheReader()(file, out);
}

void SetAssetFileReader(AssetFileReader reader) {
    // A null reader restores plain file reading. The new reader is in place before state() is
    // touched, so a first search for roots already uses it. Roots found earlier are kept;
    // ResetRoots searches for them again.
    TheReader() = reader ? reader : &ReadWithStdio;
    // A packaged root's index may be readable only through the new reader.
    state().indexes = ReadIndexes(state().roots);
}

std::vector<fs::path> Resources::FindRoots(const fs::path& assetsDir, std::string& looked) {
    looked.clear();
    std::error_code ec;
    if (!assetsDir.empty()) {
        looked = assetsDir.string();
        if (fs::is_directory(assetsDir, ec) || HasIndex(assetsDir)) return {assetsDir};
        return {};
    }
    fs::path program = ProgramDir();
    std::vector<fs::path> dev = BuildTreeRoots(program);
    if (!dev.empty() && fs::is_directory(dev.front(), ec)) return dev;
    fs::path beside = program / "assets";
    looked = beside.string();
    if (fs::is_directory(beside, ec) || HasIndex(beside)) return {beside};
    return {};
}

PLATFORM_REGISTER_ASSET_LOADER(TextAsset, &LoadText, ".txt", ".json", ".csv", ".xml", ".bytes", ".md");

bool Resources::AddLoader(std::type_index type, std::string typeName, std::vector<std::string> extensions,
                          std::function<std::shared_ptr<void>(const AssetFile&)> load) {
    // Loaders registered during static initialisation may be what builds State, and with it the
    // first search for roots.
    auto& s = state();
    if (s.loaders.count(type)) {
        PLOG_ERROR("data", "Resources: a second loader for " << typeName << " is ignored");
        return false;
    }
    s.loaders.emplace(type, Loader{std::move(typeName), std::move(extensions), std::move(load)});
    return true;
}

std::string Resources::TypeName(std::type_index type) {
    auto& s = state();
    auto it = s.loaders.find(type);
    return it == s.loaders.end() ? std::string() : it->second.typeName;
}

const std::vector<fs::path>& Resources::roots() {
    return state().roots;
}

void Resources::SetRoots(std::vector<fs::path> roots) {
    auto& s = state();
    s.roots = std::move(roots);
    // FindFile and List use one position for both vectors, so the indexes must be replaced
    // whenever the roots are.
    s.indexes = ReadIndexes(s.roots);
    // Assets still held elsewhere live on, but PathOf no longer knows them and the next load
    // creates a new object.
    s.cache.clear();
    s.failed.clear();
    s.missingReported.clear();
}

void Resources::ResetRoots() {
    SetRoots(DefaultRoots());
}

fs::path Resources::FindFile(std::type_index type, std::string_view path) {
    auto& s = state();
    auto it = s.loaders.find(type);
    std::string norm;
    if (it == s.loaders.end() || !Normalize(path, norm) || norm.empty()) return {};
    const Loader& l = it->second;
    std::string bare = StripExtension(l, norm);
    for (size_t i = 0; i < s.roots.size(); ++i) {
        const fs::path& root = s.roots[i];
        const Index& index = s.indexes[i];
        auto has = [&](const std::string& rel) {
            std::error_code ec;
            return index ? index->count(rel) > 0 : fs::is_regular_file(root / rel, ec);
        };
        // A path that carries a known extension matches that exact file only; otherwise each
        // extension is tried. The root loop is outside, so Intro.json in the first root wins over
        // Intro.txt in the second.
        if (bare != norm) {
            if (has(norm)) return root / norm;
            continue;
        }
        for (const std::string& ext : l.extensions)
            if (has(norm + ext)) return root / (norm + ext);
    }
    return {};
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path, bool logMissing) {
    auto& s = state();
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) {
        PLOG_ERROR("data", "Resources: no loader for the type asked for '" << path << "'");
        return nullptr;
    }
    std::string norm;
    if (!Normalize(path, norm) || norm.empty()) {
        PLOG_WARN("data", "Resources: '" << path << "' is not a path inside the asset folders");
        return nullptr;
    }
    Key key{type, StripExtension(lit->second, norm)};
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (s.failed.count(key)) return nullptr;

    fs::path file = FindFile(type, norm);
    if (file.empty()) {
        if (logMissing && s.missingReported.insert(key).second)
            PLOG_WARN("data", "Resources: no " << lit->second.typeName << " '" << key.second << "' under "
                                               << RootsText());
        return nullptr;
    }
    if (std::string chain = Chain(s, key); !chain.empty()) {
        // Refused where it closes the loop; the asset itself is sound and loads elsewhere.
        PLOG_ERROR("data", "Resources: a cycle of asset references: " << chain << "; '" << key.second
                                                                      << "' is left out there");
        return nullptr;
    }
    AssetFile f{file, key.second, key.second.substr(key.second.rfind('/') + 1)};
    // The loader may load further assets (a prefab's nested prefabs), so look the loader up again.
    s.loading.push_back(key);
    std::shared_ptr<void> asset = s.loaders.at(type).load(f);
    s.loading.pop_back();
    if (!asset) {
        s.failed.insert(key);
        return nullptr;
    }
    s.cache[key] = asset;
    return asset;
}

std::string Resources::CycleThrough(std::type_index type, std::string_view path) {
    auto& s = state();
    auto lit = s.loaders.find(type);
    std::string norm;
    if (lit == s.loaders.end() || !Normalize(path, norm)) return {};
    return Chain(s, Key{type, StripExtension(lit->second, norm)});
}

std::shared_ptr<void> Resources::LoadFresh(std::type_index type, std::string_view path,
                                           std::shared_ptr<void>* cached) {
    auto& s = state();
    auto lit = s.loaders.find(type);
    std::string norm;
    if (lit == s.loaders.end() || !Normalize(path, norm) || norm.empty()) return nullptr;
    Key key{type, StripExtension(lit->second, norm)};
    if (cached) {
        auto it = s.cache.find(key);
        *cached = it == s.cache.end() ? nullptr : it->second;
    }
    fs::path file = FindFile(type, norm);
    if (file.empty()) return nullptr;
    s.failed.erase(key);
    AssetFile f{file, key.second, key.second.substr(key.second.rfind('/') + 1)};
    // Its references load as any other's, a cycle through this very file refused.
    s.loading.push_back(key);
    std::shared_ptr<void> asset = s.loaders.at(type).load(f);
    s.loading.pop_back();
    if (asset && !s.cache.count(key)) s.cache[key] = asset;
    return asset;
}

std::vector<std::string> Resources::List(std::type_index type, std::string_view folder) {
    auto& s = state();
    // The set sorts the names and merges duplicates, so a resource present in two roots or under
    // two extensions is listed once.
    std::set<std::string> found;
    auto lit = s.loaders.find(type);
    std::string norm;
    if (lit == s.loaders.end() || !Normalize(folder, norm)) return {};
    const Loader& l = lit->second;
    for (size_t i = 0; i < s.roots.size(); ++i) {
        const fs::path& root = s.roots[i];
        if (const Index& index = s.indexes[i]) {
            std::string prefix = norm.empty() ? "" : norm + "/";
            // The paths are sorted, so those sharing the prefix are adjacent and the loop can stop
            // at the first mismatch. The slash in "Maps/" keeps "Maps2/A" out.
            for (auto it = index->lower_bound(prefix); it != index->end() && it->starts_with(prefix); ++it) {
                std::string bare = StripExtension(l, *it);
                if (bare != *it) found.insert(bare);
            }
            continue;
        }
        std::error_code ec;
        fs::path dir = norm.empty() ? root : root / norm;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // Taken relative to the root, not to the folder listed, and with forward slashes, so
            // the name can be passed back to a load.
            std::string rel = fs::relative(it->path(), root, ec).generic_string();
            std::string bare = StripExtension(l, rel);
            if (bare != rel) found.insert(bare);
        }
    }
    return {found.begin(), found.end()};
}

size_t Resources::UnloadUnusedAssets() {
    auto& s = state();
    size_t total = 0;
    // Releasing one asset may leave others (its nested prefabs, its clips) unused in turn.
    for (bool again = true; again;) {
        again = false;
        for (auto it = s.cache.begin(); it != s.cache.end();) {
            // A count of 1 means the cache holds the only reference.
            if (it->second.use_count() == 1) {
                // The asset is moved out and its entry erased before it is released, so its
                // destructor runs with the map and the iterator already in order.
                std::shared_ptr<void> victim = std::move(it->second);
                it = s.cache.erase(it);
                victim.reset();
                ++total;
                again = true;
            } else {
                ++it;
            }
        }
    }
    // Gives broken files another try and lets missing ones be reported again.
    s.failed.clear();
    s.missingReported.clear();
    return total;
}

std::string Resources::PathOf(const void* asset) {
    if (!asset) return {};
    // Searches the whole cache by address and returns the path without its extension; assets that
    // are not in the cache give an empty string.
    for (auto& [key, a] : state().cache)
        if (a.get() == asset) return key.second;
    return {};
}

}  // namespace platform
