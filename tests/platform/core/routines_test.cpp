/*
 * Advances an engine by known amounts of time and counts how often delayed calls, named
 * invocations, per-frame routines and fixed steps have run. The fixture supplies an active object
 * with a plain Behaviour to own the routines. The last two tests need no engine: they cover event
 * listeners that remove themselves and seeded random ranges.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace platform;

namespace {
struct RoutineTest : ::testing::Test {
    // Members are initialised in declaration order, so the engine exists when Create runs and go
    // exists when b is added to it.
    Engine engine;
    GameObject* go = GameObject::Create("owner");
    Behaviour* b = go->AddComponent<Behaviour>();
};
}  // namespace

TEST_F(RoutineTest, ZeroDelayRunsOnALaterFrameNeverInsideTheCall) {
    int calls = 0;
    b->CallLater(0.f, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    engine.Frame(1.f / 60);
    EXPECT_EQ(calls, 1);
    engine.RunFrames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, GameTimeStopsAtTimeScaleZeroRealTimeDoesNot) {
    int game = 0, real = 0;
    b->CallLater(0.5f, [&] { ++game; });
    b->CallLater(
        0.5f, [&] { ++real; }, true);
    Time::SetTimeScale(0);
    engine.RunFrames(60);  // one second of real time
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // 35 frames of 1/60 s are about 0.58 s of game time, enough for the 0.5 s delay that got no
    // time at all while the scale was zero.
    engine.RunFrames(35);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, DiesWithHiddenOrDestroyedOwner) {
    int hiddenCalls = 0, destroyedCalls = 0;
    b->CallLater(0.1f, [&] { ++hiddenCalls; });
    // Hidden before any frame has run, so the 0.1 s call is still pending. The 20 frames after
    // showing it again last about 0.33 s, well past the delay.
    go->SetActive(false);
    engine.RunFrames(3);
    go->SetActive(true);  // showing it again does not bring the routine back
    engine.RunFrames(20);
    EXPECT_EQ(hiddenCalls, 0);

    auto* other = GameObject::Create("other")->AddComponent<Behaviour>();
    other->CallLater(0.1f, [&] { ++destroyedCalls; });
    // The object goes at the end of the first frame, long before its call is due.
    Destroy(other->gameObject());
    engine.RunFrames(20);
    EXPECT_EQ(destroyedCalls, 0);
}

TEST_F(RoutineTest, NamedInvocationsAndCancel) {
    int once = 0, rep = 0;
    // Invoke looks methods up by string, so a name has to be bound to a callable first.
    b->BindMethod("Once", [&] { ++once; });
    b->BindMethod("Rep", [&] { ++rep; });
    b->Invoke("Once", 0.1f);
    b->InvokeRepeating("Rep", 0.1f, 0.2f);
    EXPECT_TRUE(b->IsInvoking("Rep"));
    engine.RunFrames(36);  // 0.6 s: Rep at 0.1, 0.3, 0.5
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 3);
    b->CancelInvoke("Rep");
    EXPECT_FALSE(b->IsInvoking("Rep"));
    // One more second would have brought five more calls at 0.2 s intervals if the cancel had not
    // worked.
    engine.RunFrames(60);
    EXPECT_EQ(rep, 3);

    LogCapture log;
    // An unbound name is reported in the log and nothing is scheduled.
    b->Invoke("Missing", 0.f);
    EXPECT_EQ(log.Count("no method 'Missing'"), 1);
}

TEST_F(RoutineTest, PerFrameRoutineRunsUntilDone) {
    int n = 0;
    // Returns Continue twice and Done on the third call. If it kept running, n would reach 10.
    b->StartRoutine([&] { return ++n == 3 ? RoutineStep::Done : RoutineStep::Continue; });
    EXPECT_EQ(n, 0);
    engine.RunFrames(10);
    EXPECT_EQ(n, 3);
}

TEST_F(RoutineTest, FixedStepsFollowGameTimeWithCap) {
    struct Counter : Behaviour {
        int n = 0;
        void FixedUpdate() override { ++n; }
    };
    auto* c = go->AddComponent<Counter>();
    engine.Frame(0.001f);  // Start runs; no step yet
    c->n = 0;
    // 0.1 s divided by the 0.02 s step gives 5 steps.
    engine.Frame(0.1f);
    EXPECT_EQ(c->n, 5);
    // Uncapped, this frame would add 50 steps; the cap allows 5 more, for a total of 10.
    engine.Frame(1.0f);  // a long hitch: at most 0.1 s of steps
    EXPECT_EQ(c->n, 10);
    Time::SetTimeScale(0);
    engine.Frame(0.1f);
    EXPECT_EQ(c->n, 10);
}

TEST(EventTest, ListenersMayRemoveThemselvesDuringRaise) {
    Event<int> ev;
    std::vector<int> seen;
    int id = 0;
    id = ev.AddListener([&](int v) {
        seen.push_back(v);
        // The id is captured by reference because AddListener returns it only after the lambda has
        // been built. Removal during the first raise must not make the second listener miss it: 1
        // gives 1 and 10, then 2 gives just 20.
        ev.RemoveListener(id);
    });
    ev.AddListener([&](int v) { seen.push_back(v * 10); });
    ev.Invoke(1);
    ev.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
}

TEST(RandomTest, SeededRangesAreReproducibleAndBounded) {
    Random::InitState(7);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
    Random::InitState(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[size_t(i)]);
    bool sawMaxFloat = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(2, 5);
        EXPECT_GE(v, 2);
        EXPECT_LT(v, 5);
        float f = Random::Range(0.8f, 1.2f);
        // Float ranges include their upper bound, while the int ranges above exclude it.
        EXPECT_GE(f, 0.8f);
        EXPECT_LE(f, 1.2f);
        // Values above 1.19 make up about a fortieth of the range, so some 50 of the 2000 draws
        // should land there.
        sawMaxFloat |= f > 1.19f;
    }
    EXPECT_TRUE(sawMaxFloat);
    // An empty int range returns its lower bound.
    EXPECT_EQ(Random::Range(4, 4), 4);
}
