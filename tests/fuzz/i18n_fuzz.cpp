// Localisation files: the input becomes the English table of a resource folder of its own, which the
// framework's localisation manager loads and looks texts up in, as at start.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/i18nmanager.h"
#include "fuzz/fuzz_common.h"
#include "platform/core/core.h"
#include "platform/data/resources.h"

namespace {
platform::Engine* engine = nullptr;
std::filesystem::path root;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    static platform::Engine e;
    engine = &e;
    root = std::filesystem::temp_directory_path() / ("i18n-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "I18n");
    platform::Resources::SetRoots({root});
    std::atexit([] { std::filesystem::remove_all(root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(root / "I18n" / "EN.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    platform::GameObject* go = platform::GameObject::Create("i18n");
    auto* manager = go->AddComponent<Varnholt::GameUtils::I18nResourcesManager>();
    manager->LoadTables();
    manager->GetString("PLAY", "EN");
    manager->GetSprite("EN");
    platform::DestroyImmediate(go);
    platform::Resources::UnloadUnusedAssets();
    return 0;
}
