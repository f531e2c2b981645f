#include <algorithm>
#include <functional>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// The events one receiver got, with runs of stays squeezed to one entry: "Enter Stay Exit".
std::vector<std::string> Squeezed(const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (auto& k : kinds)
        if (out.empty() || out.back() != k) out.push_back(k);
    return out;
}

struct PassCase {
    const char* name;
    bool trigger;     // the static collider is a trigger
    bool moveStatic;  // the static collider's parent moves; else the kinematic body moves by MovePosition
    bool bothTriggers = false;  // the kinematic body's collider is a trigger too
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class PassThrough : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

}  // namespace

// A static collider and a kinematic body pass through each other: one enter, stays while they overlap,
// one exit once they are apart, for both sides, whichever of the two moves.
TEST_P(PassThrough, OneEnterStaysThenOneExit) {
    const PassCase& pc = GetParam();
    auto* mecha = Make("mecha", {0, 0, 0});
    Rigidbody* rb = Body(mecha, /*kinematic=*/true);
    Box(mecha)->SetIsTrigger(pc.bothTriggers);
    Record(mecha);
    auto* map = Make("map", {0, 0, 0});
    auto* wall = Make("wall", {0, 0, 4}, map->transform());
    Box(wall)->SetIsTrigger(pc.trigger);
    Record(wall);
    Mover* mover = map->AddComponent<Mover>();
    if (pc.moveStatic) mover->velocity = {0, 0, -5};

    float exitZ = 0;
    bool exited = false;
    for (int step = 0; step < 80; ++step) {
        if (!pc.moveStatic) rb->MovePosition(rb->position() + glm::vec3(0, 0, 5 * 0.02f));
        size_t before = events.size();
        Steps(1);
        for (size_t i = before; i < events.size(); ++i)
            if (events[i].kind.find("Exit") != std::string::npos && !exited) {
                exited = true;
                exitZ = wall->transform()->position().z - mecha->transform()->position().z;
            }
    }
    std::string prefix = pc.trigger ? "Trigger" : "Collision";
    std::vector<std::string> expected{prefix + "Enter", prefix + "Stay", prefix + "Exit"};
    EXPECT_EQ(Squeezed(Kinds("mecha")), expected);
    EXPECT_EQ(Squeezed(Kinds("wall")), expected);
    EXPECT_GE(Count("mecha", prefix + "Stay"), 10);
    // Apart means the unit boxes no longer overlap: more than 1 between the centres.
    ASSERT_TRUE(exited);
    EXPECT_LT(exitZ, -1.f);
    EXPECT_GT(exitZ, -1.3f);
    if (!pc.trigger) {
        auto it = std::find_if(events.begin(), events.end(), [](const Hit& e) {
            return e.receiver == "mecha" && e.kind == "CollisionEnter";
        });
        ASSERT_NE(it, events.end());
        EXPECT_EQ(it->collision.gameObject, wall);
        EXPECT_EQ(it->collision.transform, wall->transform());
        EXPECT_EQ(it->collision.rigidbody, nullptr);
        EXPECT_FALSE(it->collision.contacts.empty());
        // The normal points from the wall towards the mecha, which it meets from +z.
        EXPECT_LT(it->collision.contacts[0].normal.z, -0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PassThrough,
                         ::testing::Values(PassCase{"StaticUnderMovingParent", false, true},
                                           PassCase{"TriggerUnderMovingParent", true, true},
                                           PassCase{"KinematicMovesIntoStatic", false, false},
                                           PassCase{"KinematicMovesIntoTrigger", true, false},
                                           PassCase{"TriggerMeetsTrigger", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// A station that counts the pilot's colliders inside it, as the control stations do.
class Station : public Behaviour {
  public:
    int count = 0, enters = 0, exits = 0;
    std::function<void(const Station&)> onDestroy;
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    void OnTriggerEnter(Collider*) override {
        ++count;
        ++enters;
    }
    void OnTriggerExit(Collider*) override {
        --count;
        ++exits;
    }
};
}  // namespace

// Two colliders of one object walk through a trigger: two enters, one exit per collider, and the count
// reaches zero only when both have left.
TEST_F(PhysicsTest, TriggerCountsEachColliderOfAnObject) {
    auto* station = Make("station", {0, 0, 0});
    Box(station, {2, 1, 2})->SetIsTrigger(true);
    auto* counter = station->AddComponent<Station>();
    auto* pilot = Make("pilot", {-3, 0, 0});
    Rigidbody* rb = Body(pilot, /*kinematic=*/true);
    Box(pilot, glm::vec3(0.4f));
    auto* tail = pilot->AddComponent<SphereCollider>();
    tail->SetRadius(0.2f);
    tail->SetCenter({-0.9f, 0, 0});  // trails the box by 0.9
    Record(pilot);

    auto walk = [&](float x) {
        rb->MovePosition({x, 0, 0});
        Steps(1);
    };
    walk(-0.95f);  // box inside (its near face at -0.75), tail outside
    EXPECT_EQ(counter->count, 1);
    walk(0.f);
    EXPECT_EQ(counter->count, 2);
    EXPECT_EQ(Count("pilot", "TriggerEnter", "station"), 2);
    walk(1.5f);  // box out, tail (at 0.6) still in
    EXPECT_EQ(counter->exits, 1);
    EXPECT_EQ(counter->count, 1);
    walk(3.f);
    EXPECT_EQ(counter->exits, 2);
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(Count("pilot", "TriggerExit", "station"), 2);
}

// Switching a collider off (itself, its object, or destroying it) ends its contacts without exits;
// switching it on again while it overlaps is a new enter.
TEST_F(PhysicsTest, DisablingEndsContactsSilently) {
    auto* station = Make("station", {0, 0, 0});
    Box(station, {2, 1, 2})->SetIsTrigger(true);
    auto* counter = station->AddComponent<Station>();
    auto* pilot = Make("pilot", {0, 0, 0});
    Body(pilot, /*kinematic=*/true);
    BoxCollider* a = Box(pilot, glm::vec3(0.4f));
    auto* b = pilot->AddComponent<SphereCollider>();
    b->SetRadius(0.2f);
    Steps(2);
    ASSERT_EQ(counter->enters, 2);

    a->SetEnabled(false);
    Steps(3);
    EXPECT_EQ(counter->exits, 0);
    EXPECT_EQ(world.contactCount(), 1u);
    a->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(counter->enters, 3);

    pilot->SetActive(false);
    Steps(2);
    EXPECT_EQ(counter->exits, 0);
    EXPECT_EQ(world.contactCount(), 0u);
    pilot->SetActive(true);
    Steps(1);
    EXPECT_EQ(counter->enters, 5);

    Destroy(b);
    Steps(2);
    EXPECT_EQ(counter->exits, 0);
    EXPECT_EQ(world.contactCount(), 1u);
}

// A pickup hidden from inside its own enter callback gets no further callbacks, and nothing breaks.
TEST_F(PhysicsTest, ColliderHiddenInsideCallbackGetsNoMore) {
    auto* mecha = Make("mecha", {0, 0, 0});
    Body(mecha, /*kinematic=*/true);
    Box(mecha)->SetIsTrigger(true);
    Recorder* r = Record(mecha);
    auto* item = Make("item", {0, 0, 0});
    Box(item, glm::vec3(0.5f));
    Record(item);
    r->onEvent = [&](const Hit& e) {
        if (e.kind == "TriggerEnter" && e.other == "item") item->SetActive(false);
    };
    Steps(3);
    EXPECT_EQ(Count("mecha", "TriggerEnter", "item"), 1);
    EXPECT_EQ(Count("item", "TriggerEnter"), 0);  // the mecha's side ran first and hid it
    EXPECT_EQ(Count("mecha", "TriggerStay"), 0);
    EXPECT_EQ(Count("mecha", "TriggerExit"), 0);
}

// Colliders on children of a rigidbody's object form one body: its contacts are reported per child
// collider, to the child's object and to the rigidbody's object.
TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBody) {
    auto* ground = Make("ground", {0, -0.5f, 0});
    Box(ground, {20, 1, 20});
    Record(ground);
    auto* crate = Make("crate", {0, 1, 0});
    Rigidbody* rb = Body(crate);
    Record(crate);
    auto* left = Make("left", {-0.6f, 1, 0}, crate->transform());
    Box(left, glm::vec3(0.5f));
    Record(left);
    auto* right = Make("right", {0.6f, 1, 0}, crate->transform());
    Box(right, glm::vec3(0.5f));
    Record(right);
    Steps(60);

    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_EQ(Count("ground", "CollisionEnter", "left"), 1);
    EXPECT_EQ(Count("ground", "CollisionEnter", "right"), 1);
    EXPECT_EQ(Count("crate", "CollisionEnter", "ground"), 2);
    EXPECT_EQ(Count("left", "CollisionEnter", "ground"), 1);
    EXPECT_EQ(Count("right", "CollisionEnter", "ground"), 1);
    // The body rests on the ground with the children's bottoms at y = 0, and wrote its pose back.
    EXPECT_NEAR(crate->transform()->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(left->transform()->position().y, 0.25f, 0.03f);
    EXPECT_NEAR(rb->velocity().y, 0.f, 0.05f);
    auto it = std::find_if(events.begin(), events.end(),
                           [](const Hit& e) { return e.receiver == "ground" && e.kind == "CollisionEnter"; });
    ASSERT_NE(it, events.end());
    EXPECT_EQ(it->collision.rigidbody, rb);
    EXPECT_EQ(it->collision.transform, crate->transform());
    EXPECT_LT(it->collision.relativeVelocity.y, -1.f);  // the crate came down onto the ground
}

// The layer-pair switch ends contacts between those two layers only, at once, and restores them.
TEST_F(PhysicsTest, LayerPairSwitchStopsOnlyThatPair) {
    auto* mecha = Make("mecha", {0, 0, 0});
    mecha->SetLayer(9);
    Body(mecha, /*kinematic=*/true);
    Box(mecha, {2, 2, 2});
    Record(mecha);
    auto* obstacle = Make("obstacle", {0, 0, 0.5f});
    obstacle->SetLayer(11);
    Box(obstacle);
    auto* boss = Make("boss", {0, 0, -0.5f});
    boss->SetLayer(14);
    Box(boss);
    // A body on layer 11 resting on a floor on layer 0 keeps its contact.
    auto* floor = Make("floor", {10, -0.5f, 0});
    Box(floor, {4, 1, 4});
    Record(floor);
    auto* rock = Make("rock", {10, 0.5f, 0});
    rock->SetLayer(11);
    Body(rock);
    Box(rock);
    // A body on layer 9 falls onto a floor on layer 11.
    auto* deck = Make("deck", {-10, -0.5f, 0});
    deck->SetLayer(11);
    Box(deck, {4, 1, 4});
    auto* pilot = Make("pilot", {-10, 3, 0});
    pilot->SetLayer(9);
    Body(pilot);
    Box(pilot);
    Steps(10);
    ASSERT_EQ(Count("mecha", "CollisionEnter", "obstacle"), 1);
    ASSERT_EQ(Count("mecha", "CollisionEnter", "boss"), 1);
    ASSERT_EQ(Count("floor", "CollisionEnter", "rock"), 1);

    world.IgnoreLayerCollision(9, 11);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(11, 9));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(9, 14));
    events.clear();
    Steps(60);
    EXPECT_EQ(Count("mecha", "CollisionExit", "obstacle"), 1);
    EXPECT_EQ(Count("mecha", "CollisionStay", "obstacle"), 0);
    EXPECT_EQ(Count("mecha", "CollisionStay", "boss"), 60);
    EXPECT_EQ(Count("mecha", "CollisionExit", "boss"), 0);
    EXPECT_EQ(Count("floor", "CollisionExit", "rock"), 0);
    EXPECT_NEAR(rock->transform()->position().y, 0.5f, 0.05f);
    EXPECT_LT(pilot->transform()->position().y, -1.f);  // fell through the deck

    pilot->transform()->SetPosition({-10, 3, 0});
    world.IgnoreLayerCollision(9, 11, false);
    EXPECT_FALSE(world.GetIgnoreLayerCollision(9, 11));
    events.clear();
    Steps(1);
    EXPECT_EQ(Count("mecha", "CollisionEnter", "obstacle"), 1);
    Steps(60);
    EXPECT_NEAR(pilot->transform()->position().y, 0.5f, 0.05f);  // lands on the deck again
}

// Children of one body on different layers: the switch filters each child, not the body as a whole.
TEST_F(PhysicsTest, LayerSwitchFiltersEachChildOfABody) {
    auto* wall = Make("wall", {0, 0, 0});
    wall->SetLayer(11);
    Box(wall, {4, 1, 1});
    Record(wall);
    auto* mecha = Make("mecha", {0, 0, 0});
    Body(mecha, /*kinematic=*/true);
    auto* left = Make("left", {-1, 0, 0}, mecha->transform());
    left->SetLayer(9);
    Box(left, glm::vec3(0.5f));
    auto* right = Make("right", {1, 0, 0}, mecha->transform());
    Box(right, glm::vec3(0.5f));
    Steps(2);
    ASSERT_EQ(Count("wall", "CollisionEnter", "left"), 1);
    ASSERT_EQ(Count("wall", "CollisionEnter", "right"), 1);

    world.IgnoreLayerCollision(9, 11);
    events.clear();
    Steps(10);
    EXPECT_EQ(Count("wall", "CollisionExit", "left"), 1);
    EXPECT_EQ(Count("wall", "CollisionStay", "left"), 0);
    EXPECT_EQ(Count("wall", "CollisionStay", "right"), 10);
    EXPECT_EQ(Count("wall", "CollisionExit", "right"), 0);
    world.IgnoreLayerCollision(9, 11, false);
    Steps(1);
    EXPECT_EQ(Count("wall", "CollisionEnter", "left"), 1);
}

// A rigidbody switched off leaves its colliders static: their contacts end without exits.
TEST_F(PhysicsTest, RemovingTheBodyEndsItsCollidersContactsSilently) {
    auto* mecha = Make("mecha", {0, 0, 0});
    Body(mecha, /*kinematic=*/true);
    Box(mecha);
    Record(mecha);
    auto* ball = Make("ball", {0, 0, 0.5f});
    Rigidbody* rb = Body(ball, false, false);
    ball->AddComponent<SphereCollider>();
    Steps(2);
    ASSERT_EQ(Count("mecha", "CollisionEnter", "ball"), 1);
    rb->SetEnabled(false);  // the ball is a static collider from now on
    EXPECT_EQ(world.contactCount(), 0u);
    Steps(3);
    EXPECT_EQ(Count("mecha", "CollisionExit"), 0);
    EXPECT_EQ(Count("mecha", "CollisionEnter", "ball"), 2);  // met again, as a static collider
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0.5f}, 0.1f).size(), 2u);
}

// An object destroyed during a frame (its removal waits for the frame's end) takes part in no contact of
// that frame's steps: a new body placed where the old zone stands does not enter it, and the old zone's
// own contacts end without exits.
TEST_F(PhysicsTest, ObjectsDestroyedThisFrameTouchNothingMore) {
    auto* zone = Make("zone", {0, 0, 0});
    Box(zone, {4, 4, 4})->SetIsTrigger(true);
    auto* counter = zone->AddComponent<Station>();
    auto* first = Make("first", {0, 0, 0});
    Body(first, /*kinematic=*/true);
    Box(first, glm::vec3(1));
    Steps(1);
    ASSERT_EQ(counter->enters, 1);

    Destroy(zone);
    Destroy(first);
    auto* second = Make("second", {0, 0, 0});
    Body(second, /*kinematic=*/true);
    Box(second, glm::vec3(1));
    Record(second);
    // The zone and its counter are gone after the frame: read the counts on its way out.
    int enters = -1, exits = -1;
    counter->onDestroy = [&](const Station& s) {
        enters = s.enters;
        exits = s.exits;
    };
    Steps(1);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Count("second", "TriggerEnter", "zone"), 0);
}

// Bodies that appear at rest where they already overlap something (a kinematic one in a static trigger, a
// floating one in a static block, a held obstacle on a kinematic body) meet it at their first step: the
// step that takes them in finds their pairs whichever way they enter the broadphase.
TEST_F(PhysicsTest, BodiesAppearingInsideOthersMeetThemAtTheirFirstStep) {
    enum class Kind { KinematicInTrigger, FloatingInBlock, HeldOnKinematic };
    for (Kind kind : {Kind::KinematicInTrigger, Kind::FloatingInBlock, Kind::HeldOnKinematic}) {
        SCOPED_TRACE(int(kind));
        auto* there = Make("there", {0, 1, 0});
        if (kind == Kind::HeldOnKinematic) Body(there, /*kinematic=*/true);
        Box(there, {4, 4, 4})->SetIsTrigger(kind == Kind::KinematicInTrigger);
        Record(there);
        Steps(3);
        auto* comer = Make("comer", {0.5f, 1, 0});
        Rigidbody* rb = Body(comer, /*kinematic=*/kind == Kind::KinematicInTrigger, /*gravity=*/false);
        if (kind == Kind::HeldOnKinematic) rb->SetConstraints(RigidbodyConstraints::FreezeAll);
        Box(comer);
        Steps(1);
        const char* enter = kind == Kind::KinematicInTrigger ? "TriggerEnter" : "CollisionEnter";
        EXPECT_EQ(Count("there", enter, "comer"), 1);
        for (GameObject* go : {there, comer}) engine.scene().DestroyImmediate(go);
        events.clear();
        Steps(1);
    }
}
