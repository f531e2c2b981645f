// Static objects far from everything that moves stay out of Bullet's broadphase: an obstacle that comes
// from far along the level meets the mecha exactly as one that started near, and queries find far ones.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

enum class Kind { FrozenBody, StaticCollider, StaticTrigger };

struct ReachCase {
    const char* name;
    Kind kind;
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.name;
}

class FarObstacle : public PhysicsTest, public ::testing::WithParamInterface<ReachCase> {
  protected:
    GameObject* Obstacle(const std::string& name, glm::vec3 pos, Transform* map) {
        GameObject* go = Make(name, pos, map);
        if (GetParam().kind == Kind::FrozenBody)
            go->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
        Box(go)->SetIsTrigger(GetParam().kind == Kind::StaticTrigger);
        return go;
    }
};

// The step of the first event of `kind` that `receiver` got from `other`.
std::optional<int> FirstStep(const std::vector<std::pair<int, Hit>>& log, const std::string& other,
                             const std::string& kind) {
    for (auto& [step, e] : log)
        if (e.receiver == "mecha" && e.other == other && e.kind == kind) return step;
    return std::nullopt;
}

}  // namespace

TEST_P(FarObstacle, EntersReachAndCollidesAsANearOneDid) {
    auto* mecha = Make("mecha", {0, 1, 0});
    Body(mecha, /*kinematic=*/true);
    Box(mecha, {2, 2, 2});
    Recorder* rec = Record(mecha);
    auto* map = Make("map", {0, 0, 0});
    map->AddComponent<Mover>()->velocity = {0, 0, -25};  // half a metre a step
    Obstacle("near", {0, 1, 10}, map->transform());
    Obstacle("far", {0, 1, 310}, map->transform());  // the same meeting, 600 steps later
    for (int i = 0; i < 200; ++i)
        Obstacle("beside", {40.f + float(i % 4) * 3, 1, float(i) * 2}, map->transform());

    int step = 0;
    std::vector<std::pair<int, Hit>> log;
    rec->onEvent = [&](const Hit& e) { log.emplace_back(step, e); };
    Steps(1);
    // The mecha and what is near it; the 200 beside the path and the far one wait outside.
    EXPECT_LE(world.broadphaseCount(), 3u);
    // Queries see every collider, near or far.
    auto found = Physics::OverlapBox({0, 1, 310}, {1, 1, 1});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject()->name(), "far");
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({40, 1, -5}, {0, 0, 1}, &hit, 100, Layers::kAll, true));
    EXPECT_EQ(hit.collider ? hit.collider->gameObject()->name() : "", "beside");

    for (step = 1; step < 700; ++step) Steps(1);
    std::string prefix = GetParam().kind == Kind::StaticTrigger ? "Trigger" : "Collision";
    auto nearIn = FirstStep(log, "near", prefix + "Enter"), nearOut = FirstStep(log, "near", prefix + "Exit");
    auto farIn = FirstStep(log, "far", prefix + "Enter"), farOut = FirstStep(log, "far", prefix + "Exit");
    ASSERT_TRUE(nearIn && nearOut && farIn && farOut);
    EXPECT_NEAR(*farIn - *nearIn, 600, 1);
    EXPECT_NEAR(*farOut - *nearOut, 600, 1);
    int nearStays = 0, farStays = 0;
    for (auto& [s, e] : log) {
        if (e.kind != prefix + "Stay") continue;
        nearStays += e.other == "near";
        farStays += e.other == "far";
    }
    EXPECT_GT(nearStays, 0);
    EXPECT_EQ(farStays, nearStays);
    EXPECT_EQ(Count("mecha", prefix + "Enter", "beside"), 0);
    EXPECT_LE(world.broadphaseCount(), 3u) << "passed obstacles leave the broadphase again";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FarObstacle,
                         ::testing::Values(ReachCase{"FrozenBody", Kind::FrozenBody},
                                           ReachCase{"StaticCollider", Kind::StaticCollider},
                                           ReachCase{"StaticTrigger", Kind::StaticTrigger}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held obstacles released while far from everything fall at once, where their transforms are: one a
// query found first (as a shockwave's does), one moved by its parent while it was out of the broadphase.
TEST_F(PhysicsTest, FarFrozenBodiesReleasedFallAtOnce) {
    auto* mecha = Make("mecha", {0, 1, 0});
    Body(mecha, /*kinematic=*/true);
    Box(mecha);
    auto* map = Make("map", {0, 0, 0});
    Rigidbody* found = nullptr;
    Rigidbody* moved = nullptr;
    for (Rigidbody** rb : {&found, &moved}) {
        auto* go =
            Make(rb == &found ? "found" : "moved", {rb == &found ? 0.f : 10.f, 5, 100}, map->transform());
        *rb = Body(go);
        (*rb)->SetConstraints(RigidbodyConstraints::FreezeAll);
        Box(go);
    }
    Steps(2);
    ASSERT_EQ(Physics::OverlapBox({0, 5, 100}, {1, 1, 1}).size(), 1u);
    map->transform()->SetPosition({0, 0, -20});
    Steps(1);
    for (Rigidbody* rb : {found, moved}) rb->SetConstraints(RigidbodyConstraints::None);
    Steps(10);
    for (Rigidbody* rb : {found, moved}) {
        EXPECT_LT(rb->transform()->position().y, 4.9f) << rb->gameObject()->name();
        EXPECT_NEAR(rb->transform()->position().z, 80, 1e-3f) << rb->gameObject()->name();
    }
}

// A kinematic mecha standing at the origin, its collisions recorded, and a map moving towards it at 25 m/s.
static std::pair<GameObject*, GameObject*> MechaAndMovingMap(PhysicsTest& t) {
    auto* mecha = t.Make("mecha", {0, 1, 0});
    t.Body(mecha, /*kinematic=*/true);
    t.Box(mecha, {2, 2, 2});
    t.Record(mecha);
    auto* map = t.Make("map", {0, 0, 0});
    map->AddComponent<Mover>()->velocity = {0, 0, -25};
    return {mecha, map};
}

// A parked obstacle's own changes within the moving map (its transform moved by code, its parent changed,
// one collider of a held compound moved, a long bar beside the path turned across it) are seen while it is
// out of the broadphase: it meets the mecha where it now is, and never where it was.
TEST_F(PhysicsTest, ParkedObstaclesChangedOnTheMapMeetTheMechaWhereTheyAre) {
    enum class Change { Moved, Reparented, ChildMoved, Turned };
    for (Change change : {Change::Moved, Change::Reparented, Change::ChildMoved, Change::Turned}) {
        SCOPED_TRACE(int(change));
        auto [mecha, map] = MechaAndMovingMap(*this);
        auto* group = Make("group", {0, 0, 0}, map->transform());
        auto* other = Make("other", {0, 0, 0}, map->transform());
        // Beside the path at first, 60 m ahead: parked.
        auto* obstacle = Make("obstacle", {30, 1, 60}, group->transform());
        obstacle->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
        GameObject* part = obstacle;
        if (change == Change::ChildMoved) {
            part = Make("part", {30, 1, 60}, obstacle->transform());
            Box(part);
            Box(Make("stays", {30, 1, 60}, obstacle->transform()));
        } else if (change == Change::Turned) {
            Box(obstacle, {1, 1, 64});  // along the track, 29.5 m beside the mecha's box
        } else {
            Box(obstacle);
        }
        Steps(2);
        ASSERT_LE(world.broadphaseCount(), 2u) << "the obstacle waits outside the broadphase";
        switch (change) {
            case Change::Moved:
                obstacle->transform()->SetLocalPosition({0, 1, 60});
                break;
            case Change::Reparented:
                other->transform()->SetLocalPosition({-30, 0, 0});
                obstacle->transform()->SetParent(other->transform(), false);
                break;
            case Change::ChildMoved:
                part->transform()->SetLocalPosition({-30, 0, 0});
                break;
            case Change::Turned:
                // Across the track, from x = -2 to 62.
                obstacle->transform()->SetLocalRotation(
                    glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
                break;
        }
        Steps(200);
        EXPECT_EQ(Count("mecha", "CollisionEnter", change == Change::ChildMoved ? "part" : "obstacle"), 1);
        if (change == Change::ChildMoved) {
            EXPECT_EQ(Count("mecha", "CollisionEnter", "stays"), 0);
        }
        for (GameObject* go : {mecha, map}) engine.scene().DestroyImmediate(go);
        events.clear();
    }
}

// Obstacles taken away from a long row on the moving map (walls broken, pickups taken) leave the rest to
// meet the mecha, each once: two at the same place along the track, one of them taken; more than half of
// the row gone; new ones placed where old ones stood, on the places the old ones freed.
TEST_F(PhysicsTest, ObstaclesTakenFromTheRowLeaveTheRestToMeetTheMecha) {
    auto [mecha, map] = MechaAndMovingMap(*this);
    auto* row = Make("row", {0, 0, 0}, map->transform());
    std::vector<GameObject*> pairs;  // two side by side every 6 m, from 30 m on
    for (int k = 0; k < 40; ++k)
        for (float x : {-0.6f, 0.6f}) {
            auto* go = Make("o" + std::to_string(k) + (x < 0 ? "a" : "b"), {x, 1, 30.f + 6.f * float(k)},
                            row->transform());
            Box(go, {0.5f, 1, 0.5f});
            pairs.push_back(go);
        }
    Steps(2);
    ASSERT_LE(world.broadphaseCount(), 2u) << "the row waits outside the broadphase";
    std::set<std::string> expected;
    for (size_t i = 0; i < pairs.size(); ++i) {
        size_t k = i / 2;
        bool second = i % 2 == 1;
        // Every second of a pair, and both of two pairs in three: 60 of 80 gone.
        bool gone = second || k % 3 != 0;
        if (gone)
            engine.scene().DestroyImmediate(pairs[i]);
        else
            expected.insert(pairs[i]->name());
    }
    Steps(1);
    for (int k : {1, 7, 20}) {  // where the others stood: one of a pair's two places
        auto* go = Make("new" + std::to_string(k), {0.6f, 1, 30.f + 6.f * float(k)}, row->transform());
        Box(go, {0.5f, 1, 0.5f});
        expected.insert(go->name());
    }
    Steps(560);  // 280 m
    std::set<std::string> met;
    for (const Hit& e : events)
        if (e.receiver == "mecha" && e.kind == "CollisionEnter") {
            EXPECT_TRUE(met.insert(e.other).second) << e.other << " met twice";
        }
    EXPECT_EQ(met, expected);
}
