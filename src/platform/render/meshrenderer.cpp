/*
 * Lists mesh renderers with the Renderer while they are enabled, and finds the transforms that
 * skinned parts follow, caching them by part index.
 */
#include "platform/render/meshrenderer.h"

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/renderer.h"

namespace platform {

Material* MeshRenderer::FindMaterial(std::string_view name) {
    for (auto& m : materials)
        if (m.name == name) return &m;
    return nullptr;
}

void MeshRenderer::SetColor(const Color& c) {
    if (materials.empty()) materials.emplace_back();
    materials.front().color = c;
}

void MeshRenderer::OnEnable() {
    gameObject()->scene()->engine().System<Renderer>().AddMeshRenderer(this);
}
void MeshRenderer::OnDisable() {
    if (auto* r = gameObject()->scene()->engine().FindSystem<Renderer>()) r->RemoveMeshRenderer(this);
}

Transform* SkinnedMeshRenderer::Bone(size_t part) const {
    if (part >= parts.size()) return nullptr;
    const std::string& path = parts[part].bone;
    if (path.empty()) return transform();
    // A changed part count drops the whole cache, since entries are matched to parts by index
    // alone.
    if (_bones.size() != parts.size()) _bones.assign(parts.size(), {});
    auto& [cachedPath, ref] = _bones[part];
    // A bone stays cached while it lives below this object under the same path.
    if (cachedPath != path || !ref || !ref->IsChildOf(transform())) {
        cachedPath = path;
        // A path that finds nothing leaves ref empty, so the next call searches again and can pick
        // up a child added later.
        ref = Ref<Transform>(transform()->Find(path));
    }
    return ref.get();
}

}  // namespace platform
