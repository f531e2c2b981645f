// The prefab, scene and map loader: text parsed into a description, then built into a live scene (with
// the game's component types registered) and destroyed again.
#include "fuzz/fuzz_common.h"
#include "platform/core/core.h"
#include "platform/data/prefab.h"

namespace {
platform::Engine* engine = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    static platform::Engine e;
    engine = &e;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::PrefabRef prefab = platform::Prefab::ParseText(fuzz::Text(data, size), "Prefabs/Fuzz");
    if (!prefab) return 0;
    platform::InstantiateScene(prefab);
    engine->Frame(1.f / 60.f);
    for (platform::GameObject* root : engine->scene().GetRootGameObjects()) platform::DestroyImmediate(root);
    return 0;
}
