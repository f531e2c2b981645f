#include "levels/map.h"

#include <algorithm>
#include <array>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "core/gamelayers.h"

#include "core/agame.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "platform/data/prefab.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/render/meshrenderer.h"

namespace Varnholt {

using namespace platform;

namespace {

struct Box {
    glm::vec3 min{1e30f}, max{-1e30f};
    void Add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    std::array<glm::vec3, 8> Corners() const {
        std::array<glm::vec3, 8> c;
        for (int i = 0; i < 8; ++i)
            c[i] = {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
        return c;
    }
};

// What an instance occupies in its own frame: its colliders, and its meshes (each within its transform's
// unit box of two, whatever the primitive).
Box LocalBox(GameObject* go) {
    Transform* root = go->transform();
    Box box;
    for (Collider* c : go->GetComponentsInChildren<Collider>(true)) {
        Bounds b = c->bounds();
        for (const glm::vec3& p : Box{b.min(), b.max()}.Corners()) box.Add(root->InverseTransformPoint(p));
    }
    for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(true))
        for (const glm::vec3& p : Box{glm::vec3(-1), glm::vec3(1)}.Corners())
            box.Add(root->InverseTransformPoint(r->transform()->TransformPoint(p)));
    if (box.min.x > box.max.x) box = Box{glm::vec3(0), glm::vec3(0)};
    return box;
}

}  // namespace

struct Map::Waiting {
    DeferredChild child;
    glm::vec3 min, max;  // its box in the map's frame
    bool built = false;
    // Its place among its parent's children as the file has it: after the `slot` children there when it
    // was offered, and after the parent's waiting children before it in the file (`rank` of `siblings`).
    int slot = 0, rank = 0;
    std::shared_ptr<std::vector<int>> siblings;  // ranks of the parent's waiting children built so far
};

Map::~Map() = default;

// One within reach (its place, with room for its size) is built with the rest of the map, as if nothing
// waited: the map's first stretch is made in the order of its file.
bool Map::Defer(DeferredChild child) {
    Transform* parent = child.parent();
    if (!parent) return false;
    Transform* self = transform();
    float z = self->InverseTransformPoint(parent->TransformPoint(child.localPosition())).z;
    if (z - kRoom <= self->InverseTransformPoint({0, 0, kReach}).z) return false;
    auto& siblings = _builtUnder[parent];
    if (!siblings) siblings = std::make_shared<std::vector<int>>();
    int slot = parent->childCount(), rank = _ranks[parent]++;
    _waiting.push_back(Waiting{std::move(child), {}, {}, false, slot, rank, siblings});
    ++_left;
    return true;
}

// Every obstacle waiting is placed in the map's frame from its template's box, which the first of each
// template, built now, gives; then those within reach are built.
void Map::Awake() {
    VHBehaviour::Awake();
    if (_waiting.empty()) return;
    Transform* self = transform();
    std::map<const Prefab*, Box> boxes;
    for (Waiting& w : _waiting) {
        const Prefab* tmpl = w.child.prefab().get();
        if (boxes.count(tmpl)) continue;
        GameObject* go = Build(w);
        boxes[tmpl] = go ? LocalBox(go) : Box{glm::vec3(0), glm::vec3(0)};
    }
    // Each box in the map's frame through its parent's matrix (one per parent: a course's obstacles share
    // their parent), by its centre and the matrix's absolute value for its half size.
    Transform* lastParent = nullptr;
    glm::mat4 toMap(1);
    for (Waiting& w : _waiting) {
        Transform* parent = w.child.parent();
        if (!parent) {
            if (!w.built) --_left;
            w.built = true;
            continue;
        }
        if (parent != lastParent) {
            lastParent = parent;
            toMap = self->worldToLocalMatrix() * parent->localToWorldMatrix();
        }
        glm::mat4 m = toMap * glm::translate(glm::mat4(1), w.child.localPosition()) *
                      glm::mat4_cast(w.child.localRotation()) *
                      glm::scale(glm::mat4(1), w.child.localScale());
        const Box& local = boxes[w.child.prefab().get()];
        glm::vec3 centre = glm::vec3(m * glm::vec4((local.min + local.max) * 0.5f, 1));
        glm::mat3 a(m);
        for (int i = 0; i < 3; ++i) a[i] = glm::abs(a[i]);
        glm::vec3 half = a * ((local.max - local.min) * 0.5f);
        w.min = centre - half;
        w.max = centre + half;
    }
    // The built ones first, then the rest along the track.
    std::stable_sort(_waiting.begin(), _waiting.end(), [](const Waiting& a, const Waiting& b) {
        return a.built != b.built ? a.built : a.min.z < b.min.z;
    });
    _next = 0;
    while (_next < _waiting.size() && _waiting[_next].built) ++_next;
    _builtUnder.clear();
    _ranks.clear();
    Update();
}

void Map::Update() {
    BuildAhead(kReach);
}

void Map::BuildAhead(float worldZ) {
    if (_next >= _waiting.size()) return;
    float z = transform()->InverseTransformPoint({0, 0, worldZ}).z;
    for (; _next < _waiting.size() && _waiting[_next].min.z <= z; ++_next)
        if (!_waiting[_next].built) Build(_waiting[_next]);
}

void Map::BuildWhere(const std::function<bool(const Bounds&)>& wanted) {
    Transform* self = transform();
    for (size_t i = _next; i < _waiting.size(); ++i) {
        Waiting& w = _waiting[i];
        if (w.built) continue;
        Box world;
        for (const glm::vec3& c : Box{w.min, w.max}.Corners()) world.Add(self->TransformPoint(c));
        Bounds b;
        b.center = (world.min + world.max) * 0.5f;
        b.extents = (world.max - world.min) * 0.5f;
        if (wanted(b)) Build(w);
    }
}

// Built where it would stand had it been built with the rest: the bot reads the course in its order.
GameObject* Map::Build(Waiting& w) {
    w.built = true;
    --_left;
    GameObject* go = w.child.Build();
    if (!go) return nullptr;
    auto& built = *w.siblings;
    auto at = std::lower_bound(built.begin(), built.end(), w.rank);
    int index = w.slot + int(at - built.begin());
    built.insert(at, w.rank);
    Transform* t = go->transform();
    if (t->parent() && index < t->parent()->childCount() - 1) t->SetSiblingIndex(index);
    return go;
}

void Map::Start() {
    if (CAM) {
        CAM->ShowChestCamera(false);
        if (PlatformBoss)
            CAM->CamBoss();
        else
            CAM->CamInit();
    }
    onStarted.Invoke(this);
    if (Items) Items->SetActive(false);
}

void Map::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag(GameTags::kMecha)) return;
    glm::vec3 p = transform()->position();
    transform()->SetPosition({p.x, p.y, 0});
}

void WinZone::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->layer() != Layers::NameToLayer("Mecha")) return;
    if (VHMANAGER && VHMANAGER->soundManager) VHMANAGER->soundManager->PauseEffect("Flyloop");
    onReached.Invoke();
    if (GAME) GAME->SetState(AGame::States::Win);
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Map) {
    using Varnholt::Map;
    type.Field("mecha", &Map::mecha)
        .Field("Items", &Map::Items)
        .Field("PlatformBoss", &Map::PlatformBoss)
        .Field("speedMecha", &Map::speedMecha)
        .Field("chase", &Map::chase)
        .Field("isBoss", &Map::isBoss)
        .Field("hintStation", &Varnholt::Map::hintStation);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::WinZone) {}
