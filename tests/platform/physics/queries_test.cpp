#include "physics_fixture.h"

#include "platform/core/mathutil.h"

using namespace physics_test;

namespace {

// A scene of colliders around a query box centred at (0, 0, 10) with half extents (4, 2, 4), and a query
// sphere of radius 3 around (0, 0, 10). Objects are created far from creation order in space, so a
// result in creation order is not an accident of the broadphase.
void BuildScene() {
    auto make = [](const char* name, glm::vec3 pos, int layer) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->SetLayer(layer);
        return go;
    };
    make("far", {3, 1, 13}, 11)->AddComponent<BoxCollider>();  // inside the box, outside the sphere
    make("inside", {0, 0, 10}, 11)->AddComponent<BoxCollider>();
    // Its bounds reach into the box's corner region, its shape does not.
    make("corner", {4.8f, 2.8f, 10}, 11)->AddComponent<SphereCollider>()->SetRadius(1.f);
    // Turned 45°: its corner pokes across the box's face; unturned it would stay 0.1 outside.
    GameObject* turned = make("turned", {4.6f, 0, 10}, 14);
    turned->AddComponent<BoxCollider>();
    turned->transform()->SetRotation(EulerToQuat({0, 45, 0}));
    // Straddles the box's face: a capsule lying along x from 3 to 7.
    auto* cap = make("capsule", {5, 0, 6.5f}, 14)->AddComponent<CapsuleCollider>();
    cap->SetDirection(0);
    cap->SetHeight(4);
    cap->SetRadius(0.5f);
    make("trigger", {-2, 0, 9}, 11)->AddComponent<BoxCollider>()->SetIsTrigger(true);
    make("otherLayer", {1, 0, 11}, 3)->AddComponent<SphereCollider>();
    make("switchedOff", {0, 0, 9}, 11)->AddComponent<BoxCollider>()->SetEnabled(false);
    // A child collider of a body that is part of a compound.
    GameObject* body = make("body", {-3, -1, 8}, 11);
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* part = make("part", {-1.5f, -0.5f, 8.5f}, 14);
    part->transform()->SetParent(body->transform());
    part->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
    make("outside", {0, 5, 10}, 11)->AddComponent<BoxCollider>();
}

std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name());
    return out;
}

struct QueryCase {
    const char* name;
    bool box;
    uint32_t mask;
    bool triggers;
    std::vector<std::string> expected;
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class Overlaps : public ::testing::TestWithParam<QueryCase> {};

std::vector<std::string> RunQuery(const QueryCase& q, int framesFirst) {
    Engine engine;
    BuildScene();
    engine.RunFrames(framesFirst, 0.02f);
    auto found = q.box ? Physics::OverlapBox({0, 0, 10}, {4, 2, 4}, glm::quat(1, 0, 0, 0), q.mask, q.triggers)
                       : Physics::OverlapSphere({0, 0, 10}, 3, q.mask, q.triggers);
    return Names(found);
}

}  // namespace

// Exactly the colliders whose shapes meet the query, on the mask's layers, in creation order, the same
// before the first step and on every fresh run.
TEST_P(Overlaps, ExactShapesByMaskInCreationOrder) {
    const QueryCase& q = GetParam();
    EXPECT_EQ(RunQuery(q, 0), q.expected);
    EXPECT_EQ(RunQuery(q, 3), q.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlaps,
    ::testing::Values(
        QueryCase{"BoxAllLayers",
                  true,
                  Layers::kAll,
                  true,
                  {"far", "inside", "turned", "capsule", "trigger", "otherLayer", "part"}},
        QueryCase{"BoxLayer11", true, 2048, true, {"far", "inside", "trigger"}},
        QueryCase{"BoxLayer11NoTriggers", true, 2048, false, {"far", "inside"}},
        QueryCase{
            "BoxBlastLayers", true, 0x4800, true, {"far", "inside", "turned", "capsule", "trigger", "part"}},
        QueryCase{"SphereAllLayers", false, Layers::kAll, true, {"inside", "trigger", "otherLayer", "part"}},
        QueryCase{"SphereLayer14", false, 1u << 14, true, {"part"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Queries see the scene graph as it is now, not as the last step left it.
TEST(PhysicsQueries, SeeMovesMadeSinceTheLastStep) {
    Engine engine;
    auto* map = GameObject::Create("map");
    auto* rock = GameObject::Create("rock", map->transform());
    rock->AddComponent<SphereCollider>();
    engine.RunFrames(2, 0.02f);
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    map->transform()->SetPosition({0, 0, 5});
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.1f).empty());
    EXPECT_EQ(Physics::OverlapBox({0, 0, 5}, glm::vec3(0.2f)).size(), 1u);
}

TEST(PhysicsQueries, RaycastFindsTheNearestMatchingCollider) {
    Engine engine;
    auto make = [](const char* name, float z, int layer) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({0, 0, z});
        go->SetLayer(layer);
        return go->AddComponent<BoxCollider>();
    };
    make("trigger", 2, 0)->SetIsTrigger(true);
    make("near", 5, 3);
    make("far", 9, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, &hit, 100, ~Layers::Mask(3)));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, Layers::kAll, /*includeTriggers=*/true));
    EXPECT_EQ(hit.collider->gameObject()->name(), "trigger");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 4));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, &hit));
}

TEST(PhysicsLayers, NamesAndMasks) {
    Layers::ResetNames();
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::LayerToName(9), "");
    Layers::SetLayerName(11, "Walls");
    Layers::SetLayerName(14, "Drones");
    EXPECT_EQ(Layers::NameToLayer("Drones"), 14);
    EXPECT_EQ(Layers::LayerToName(14), "Drones");
    EXPECT_EQ(Layers::GetMask({"Walls", "Drones"}), 0x4800u);
    Layers::SetLayerName(14, "");  // cleared
    EXPECT_EQ(Layers::NameToLayer("Drones"), -1);
    Layers::ResetNames();
    EXPECT_EQ(Layers::NameToLayer("Walls"), -1);
    EXPECT_EQ(Layers::LayerToName(40), "");
}

namespace {
struct BadCall {
    const char* name;
    std::function<void(GameObject* body)> call;
    const char* logged;
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const BadCall& c, std::ostream* os) {
    *os << c.name;
}
class BadInput : public ::testing::TestWithParam<BadCall> {};
}  // namespace

// Bad values are logged once under "physics" and change nothing: the body stays put, the world works.
TEST_P(BadInput, IsLoggedAndIgnored) {
    Engine engine;
    auto* go = GameObject::Create("crate");
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    go->AddComponent<BoxCollider>();
    LogCapture log;
    GetParam().call(go);
    engine.RunFrames(3, 0.02f);
    EXPECT_EQ(log.Count(GetParam().logged, LogLevel::Warning), 1);
    for (auto& line : log.lines()) EXPECT_EQ(line.category, "physics");
    EXPECT_EQ(go->transform()->position(), glm::vec3(0));
    EXPECT_EQ(rb->mass(), 1.f);
    EXPECT_EQ(go->GetComponent<BoxCollider>()->size(), glm::vec3(1));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadCall{"ZeroMass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(0); },
                              "a mass must be above 0"},
                      BadCall{"NegativeSize",
                              [](GameObject* g) {
                                  g->GetComponent<BoxCollider>()->SetSize({-1, 1, 1});
                              },
                              "a length must be finite"},
                      BadCall{
                          "NaNForce",
                          [](GameObject* g) {
                              g->GetComponent<Rigidbody>()->AddForce({NAN, 0, 0}, ForceMode::VelocityChange);
                          },
                          "not finite"},
                      BadCall{"LayerOutOfRange", [](GameObject*) { Physics::IgnoreLayerCollision(32, 0); },
                              "layer 32 is outside 0..31"},
                      BadCall{"NegativeRadiusQuery",
                              [](GameObject*) {
                                  Physics::OverlapSphere({0, 0, 0}, -1);
                              },
                              "must be finite and not negative"},
                      BadCall{"UnknownLayerName", [](GameObject*) { Layers::GetMask({"Nowhere"}); },
                              "no layer is named 'Nowhere'"},
                      BadCall{"ZeroRay",
                              [](GameObject*) {
                                  Physics::Raycast({0, 0, 0}, {0, 0, 0});
                              },
                              "non-zero direction"}),
    [](const auto& info) { return std::string(info.param.name); });
