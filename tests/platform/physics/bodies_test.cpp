#include "physics_fixture.h"

#include "platform/data/json.h"
#include "platform/data/registry.h"

using namespace physics_test;

namespace {

struct ModeCase {
    const char* name;
    ForceMode mode;
    glm::vec3 expectedVelocity;  // after one step, for a push of (10, 0, 0) on a 2 kg body
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ModeCase> {};

}  // namespace

// Force and Acceleration act over one step of 0.02 s; Impulse and VelocityChange at once; only Force
// and Impulse divide by the mass.
TEST_P(ForceModes, OnePushChangesVelocityByItsMode) {
    auto* go = Make("body", {0, 0, 0});
    Rigidbody* rb = Body(go, false, /*gravity=*/false);
    rb->SetMass(2);
    Box(go);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    glm::vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, GetParam().expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(v.y, 0.f, 1e-6f);
    Steps(1);  // forces were used up by their step
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedVelocity.x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceModes,
                         ::testing::Values(ModeCase{"Force", ForceMode::Force, {0.1f, 0, 0}},
                                           ModeCase{"Acceleration", ForceMode::Acceleration, {0.2f, 0, 0}},
                                           ModeCase{"Impulse", ForceMode::Impulse, {5.f, 0, 0}},
                                           ModeCase{
                                               "VelocityChange", ForceMode::VelocityChange, {10.f, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Pushes its rigidbody every fixed step, as a rock or a shockwave would.
class Pusher : public Behaviour {
  public:
    glm::vec3 force{0};
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce(force); }
};
}  // namespace

// Frozen axes hold under force and gravity; releasing them lets the same push move the body.
TEST_F(PhysicsTest, ConstraintsHoldUntilReleased) {
    auto* go = Make("obstacle", {0, 2, 0});
    Rigidbody* rb = Body(go);
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    Box(go);
    go->AddComponent<Pusher>()->force = {100, 0, 0};
    Steps(20);
    EXPECT_EQ(go->transform()->position(), glm::vec3(0, 2, 0));
    EXPECT_EQ(rb->velocity(), glm::vec3(0));

    // Only the height frozen: pushed along x, not falling.
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    Steps(10);
    EXPECT_GT(go->transform()->position().x, 0.5f);
    EXPECT_FLOAT_EQ(go->transform()->position().y, 2.f);

    rb->SetConstraints(RigidbodyConstraints::None);
    Steps(10);
    EXPECT_LT(go->transform()->position().y, 1.9f);
}

// A frozen body is still solid: what falls on it lands on it.
TEST_F(PhysicsTest, FrozenBodyHoldsWhatLandsOnIt) {
    auto* block = Make("block", {0, 0, 0});
    Body(block)->SetConstraints(RigidbodyConstraints::FreezeAll);
    Box(block);
    auto* ball = Make("ball", {0, 2, 0});
    Body(ball);
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    Steps(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.75f, 0.03f);
    EXPECT_EQ(block->transform()->position(), glm::vec3(0));
}

// An explosion pushes each body away from its centre, harder when closer, not at all beyond its
// radius; the upward modifier lifts what lies level with the centre.
TEST_F(PhysicsTest, ExplosionPushesAwayFromItsCentre) {
    struct Piece {
        glm::vec3 pos;
        Rigidbody* rb;
    };
    std::vector<Piece> pieces;
    for (glm::vec3 p : {glm::vec3(1, 0, 0), glm::vec3(0, 0, -2), glm::vec3(-3, 0, 3), glm::vec3(0, 0, 6)}) {
        auto* go = Make("piece", p);
        pieces.push_back({p, Body(go, false, false)});
        Box(go, glm::vec3(0.2f));
    }
    auto* level = Make("level", {5, 0, 0});
    Rigidbody* lifted = Body(level, false, false);
    Box(level, glm::vec3(0.2f));
    for (auto& p : pieces) p.rb->AddExplosionForce(500, {0, 0, 0}, 5);
    lifted->AddExplosionForce(500, {0, 0, 0}, 10, 2);
    Steps(1);

    float lastSpeed = 1e9f;
    for (size_t i = 0; i < 3; ++i) {
        glm::vec3 v = pieces[i].rb->velocity();
        EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(pieces[i].pos)), 0.999f) << "piece " << i;
        EXPECT_LT(glm::length(v), lastSpeed) << "piece " << i;
        lastSpeed = glm::length(v);
    }
    EXPECT_EQ(pieces[3].rb->velocity(), glm::vec3(0));  // 6 from the centre, radius 5
    glm::vec3 v = lifted->velocity();
    EXPECT_GT(v.x, 0.f);
    EXPECT_NEAR(v.y / v.x, 2.f / 5.f, 1e-3f);  // aimed from 2 below the centre
}

// A body held by its constraints under a moving parent rides along; released and pushed, it flies
// while the parent still carries it: both motions add up.
TEST_F(PhysicsTest, ReleasedBodyUnderMovingParentKeepsBothMotions) {
    auto* map = Make("map", {0, 0, 0});
    map->AddComponent<Mover>()->velocity = {0, 0, 2};
    auto* obstacle = Make("obstacle", {0, 1, 10}, map->transform());
    Rigidbody* rb = Body(obstacle, false, /*gravity=*/false);
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    Box(obstacle);
    Steps(50);
    EXPECT_NEAR(obstacle->transform()->position().z, 12.f, 1e-3f);
    EXPECT_NEAR(obstacle->transform()->localPosition().z, 10.f, 1e-3f);

    rb->SetConstraints(RigidbodyConstraints::None);
    rb->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    Steps(50);
    glm::vec3 p = obstacle->transform()->position();
    EXPECT_NEAR(p.x, 3.f, 0.02f);   // its own flight
    EXPECT_NEAR(p.z, 14.f, 0.02f);  // carried by the map
    EXPECT_NEAR(obstacle->transform()->localPosition().z, 10.f, 0.02f);
}

// The scene graph wins between steps: a body moved by code continues from there with its velocity,
// and a kinematic body placed by its transform gains no velocity, while MovePosition gives it one.
TEST_F(PhysicsTest, TransformChangesTeleportBodies) {
    auto* ball = Make("ball", {0, 10, 0});
    Rigidbody* rb = Body(ball);
    ball->AddComponent<SphereCollider>();
    Steps(10);
    float vy = rb->velocity().y;
    ASSERT_LT(vy, -1.5f);
    ball->transform()->SetPosition({5, 20, 0});
    Steps(1);
    EXPECT_NEAR(ball->transform()->position().x, 5.f, 1e-5f);
    EXPECT_NEAR(ball->transform()->position().y, 20.f + (vy - 9.81f * 0.02f) * 0.02f, 1e-4f);

    auto* platform = Make("platform", {0, 0, 0});
    Rigidbody* kin = Body(platform, /*kinematic=*/true);
    Box(platform);
    Steps(1);
    platform->transform()->SetPosition({0, 0, 3});
    Steps(1);
    EXPECT_EQ(kin->velocity(), glm::vec3(0));
    EXPECT_EQ(platform->transform()->position(), glm::vec3(0, 0, 3));
    kin->MovePosition({0, 0, 4});
    Steps(1);
    EXPECT_NEAR(kin->velocity().z, 1.f / 0.02f, 1e-2f);
    EXPECT_NEAR(platform->transform()->position().z, 4.f, 1e-5f);
    Steps(1);
    EXPECT_EQ(kin->velocity(), glm::vec3(0));
}

// World scale sizes the shapes, at creation and when it changes later.
TEST_F(PhysicsTest, ScaleAppliesToShapes) {
    auto* parent = Make("parent", {0, 0, 0});
    parent->transform()->SetLocalScale(glm::vec3(3));
    auto* child = Make("child", {0, 0, 0}, parent->transform());
    auto* sphere = child->AddComponent<SphereCollider>();
    sphere->SetRadius(0.5f);  // 1.5 in the world
    EXPECT_EQ(sphere->bounds().extents, glm::vec3(1.5f));
    auto* probe = Make("probe", {0, 0, 0});
    Body(probe, /*kinematic=*/true);
    probe->AddComponent<SphereCollider>()->SetRadius(0.1f);
    probe->transform()->SetPosition({1.4f, 0, 0});
    Record(probe);
    Steps(1);
    EXPECT_EQ(Count("probe", "CollisionEnter", "child"), 1);
    EXPECT_EQ(world.OverlapSphere({1.55f, 0, 0}, 0.1f).size(), 2u);
    parent->transform()->SetLocalScale(glm::vec3(1));
    Steps(1);
    EXPECT_EQ(Count("probe", "CollisionExit", "child"), 1);
    EXPECT_EQ(world.OverlapSphere({0.55f, 0, 0}, 0.1f).size(), 1u);
}

// Gravity is the world's and may be changed; a body without gravity keeps still.
TEST_F(PhysicsTest, GravityIsSettable) {
    EXPECT_EQ(world.gravity(), glm::vec3(0, -9.81f, 0));
    auto* a = Make("a", {0, 0, 0});
    Rigidbody* ra = Body(a);
    Box(a);
    auto* b = Make("b", {5, 0, 0});
    Rigidbody* rb = Body(b, false, /*gravity=*/false);
    Box(b);
    Physics::SetGravity({2, 0, 0});
    Steps(50);
    EXPECT_NEAR(ra->velocity().x, 2.f, 1e-3f);
    EXPECT_NEAR(ra->velocity().y, 0.f, 1e-5f);
    EXPECT_EQ(rb->velocity(), glm::vec3(0));
}

// The physics components load by name with their fields, as prefabs set them.
TEST_F(PhysicsTest, ComponentsLoadFromFieldsByName) {
    auto* go = Make("crate", {0, 5, 0});
    auto apply = [](Component& c, const char* json) {
        Json j = Json::parse(json);
        const TypeInfo* type = Registry::TypeOf(c);
        ASSERT_NE(type, nullptr);
        for (auto& [key, value] : j.items()) {
            const FieldInfo* f = type->FindField(key);
            ASSERT_NE(f, nullptr) << key;
            ReadContext ctx;
            EXPECT_TRUE(f->Read(c, value, ctx)) << key << ": " << ctx.error;
        }
    };
    auto* rb = static_cast<Rigidbody*>(go->AddComponent(Registry::Find("Rigidbody")->Create()));
    apply(*rb, R"({"mass": 3, "constraints": "FreezeAll", "drag": 0.5, "useGravity": false})");
    auto* box = static_cast<BoxCollider*>(go->AddComponent(Registry::Find("BoxCollider")->Create()));
    apply(*box, R"({"size": [2, 1, 2], "center": [0, 0.5, 0], "isTrigger": true})");
    auto* cap = static_cast<CapsuleCollider*>(go->AddComponent(Registry::Find("CapsuleCollider")->Create()));
    apply(*cap, R"({"radius": 0.3, "height": 1.5, "direction": 2})");
    EXPECT_EQ(rb->mass(), 3.f);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(box->size(), glm::vec3(2, 1, 2));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(cap->direction(), 2);
    Steps(5);
    EXPECT_EQ(go->transform()->position(), glm::vec3(0, 5, 0));         // frozen
    EXPECT_EQ(world.OverlapSphere({0, 5.5f, 0.9f}, 0.05f).size(), 1u);  // the box, centred 0.5 up
    EXPECT_EQ(world.OverlapSphere({0, 5, 1.0f}, 0.05f, Layers::kAll, false).size(), 0u);
    EXPECT_EQ(world.OverlapSphere({0, 5, 0.7f}, 0.05f, Layers::kAll, false).size(),
              1u);  // the capsule along z
}
