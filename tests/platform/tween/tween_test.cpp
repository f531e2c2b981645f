/*
 * Runs tweens and sequences inside a real engine, stepped by hand in frames of 1/60 s, and checks
 * the values they write to transforms and small test components. Each fixture test creates
 * objects, starts tweens on them, advances a counted number of frames and compares the result with
 * a value worked out from duration, ease and loops. One parameterised test puts the different
 * kinds of tween through the same arrival check, while the later tests cover loops, delays,
 * callbacks, killing, destroyed targets, time scale, shakes and sequences. The ease curves are
 * pure functions and are tested without an engine. Callbacks mostly count into locals captured by
 * reference, so a tween must not outlive the test body that started it and still call back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/core.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

using namespace platform;

namespace {
// Durations turn into frame counts through this step: 1 s is 60 frames, 0.5 s is 30 and 0.1 s is
// 6. Changing it shifts the frame counts written out in the tests below.
constexpr float kDt = 1.f / 60;

// Stand-ins for the UI controls' shapes: a colour with getter and setter, a public colour field, a clamped
// fill, a slider value and an anchored rectangle position.
struct Tinted : Component {
    Color color() const { return _c; }
    void SetColor(const Color& c) { _c = c; }
    Color _c{1, 1, 1, 1};
};
struct Painted : Component {
    Color color{1, 1, 1, 1};
};
struct Filled : Component {
    float fillAmount() const { return _fill; }
    // Values beyond 0..1 are cut off here, so reading the fill back cannot reveal an overshoot by
    // the tween.
    void SetFillAmount(float v) { _fill = std::clamp(v, 0.f, 1.f); }
    float _fill = 0;
};
struct Slid : Component {
    float value() const { return _v; }
    void SetValue(float v) { _v = v; }
    float _v = 0;
};
struct Anchored : Component {
    glm::vec2 anchoredPosition() const { return _p; }
    void SetAnchoredPosition(glm::vec2 p) { _p = p; }
    // The start is away from the origin so that a shake that ended at zero, instead of where it
    // began, would be noticed.
    glm::vec2 _p{40, -20};
};

float Dist(glm::vec3 a, glm::vec3 b) {
    return glm::length(a - b);
}
float Dist(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}
// A quaternion and its negation are the same rotation, so the absolute dot product makes both
// count as distance 0. The result is one minus the cosine of half the angle between them: 90
// degrees apart gives about 0.29.
float Dist(const glm::quat& a, const glm::quat& b) {
    return 1 - std::abs(glm::dot(a, b));
}

// Members are initialised in the order they are declared, and the order matters: the engine must
// exist before its tween system is fetched and before the target object is created. GoogleTest
// builds a new fixture for each test.
struct TweenTest : ::testing::Test {
    Engine engine;
    TweenSystem& tweens = engine.System<TweenSystem>();
    GameObject* go = GameObject::Create("target");
    Transform* tr = go->transform();

    void Frames(int n) { engine.RunFrames(n, kDt); }
};
}  // namespace

// ---- every kind arrives at its duration ---------------------------------------------------------------

struct KindCase {
    // Also becomes the suffix of the generated test name, so it has to be unique within the suite
    // and made of characters GoogleTest accepts there, without spaces.
    std::string name;
    // Builds the tween (1 s long) on the fixture and returns how far the value still is from its target.
    std::function<Tween(TweenTest&, std::function<float()>&)> make;
};
// A case prints as its name (in a failure and in the test list), not as its bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenKinds : public TweenTest, public ::testing::WithParamInterface<KindCase> {};

// One second is 60 frames, run as 30 + 29 + 1, so the checks fall half way, one frame before the
// end and on the final frame. This catches a tween that ends a frame early as well as one that
// ends late.
TEST_P(TweenKinds, ReachesItsTargetExactlyAtItsDuration) {
    // Filled in by the case's make function. Its lambda refers to the fixture or to a component on
    // it, so it is valid while this test runs.
    std::function<float()> distance;
    Tween t = GetParam().make(*this, distance);
    int completed = 0;
    t.OnComplete([&] { ++completed; });
    float start = distance();
    // A case that began on its target would pass the later arrival checks without the tween doing
    // anything, hence the fatal assertion.
    ASSERT_GT(start, 0.01f);
    Frames(30);
    EXPECT_GT(distance(), 1e-3f) << "half way it has not arrived";
    EXPECT_LT(distance(), start) << "half way it has moved";
    Frames(29);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_LT(distance(), 1e-5f);
    EXPECT_FALSE(t.IsActive());
    // Ten frames past the end show that a finished tween neither calls back again nor moves the
    // value away.
    Frames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_LT(distance(), 1e-5f);
}

// Each case picks a target that differs from the start value, as the test demands, and lasts 1 s,
// because the frame counts in the test assume it.
INSTANTIATE_TEST_SUITE_P(
    All, TweenKinds,
    ::testing::Values(
        KindCase{"Move",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* parent = GameObject::Create("parent")->transform();
                     // The offset separates world from local space. Writing {1, 2, 3} as a local
                     // position would put the object at {6, 2, 3} in the world, 5 away from the
                     // target.
                     parent->SetPosition({5, 0, 0});
                     f.tr->SetParent(parent, false);
                     d = [&f] { return Dist(f.tr->position(), {1, 2, 3}); };
                     return Tween::Move(f.tr, {1, 2, 3}, 1);
                 }},
        KindCase{"LocalMove",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* parent = GameObject::Create("parent")->transform();
                     // The reverse of the Move case: reaching {1, 2, 3} in world space would leave
                     // the local position at {-4, 2, 3}, and the distance would stay at 5.
                     parent->SetPosition({5, 0, 0});
                     f.tr->SetParent(parent, false);
                     d = [&f] { return Dist(f.tr->localPosition(), {1, 2, 3}); };
                     return Tween::LocalMove(f.tr, {1, 2, 3}, 1);
                 }},
        KindCase{"Jump",
                 [](TweenTest& f, std::function<float()>& d) {
                     d = [&f] { return Dist(f.tr->position(), {0, 0, 8}); };
                     // Height 3, two jumps, 1 s. The distance includes y, so the added height has
                     // to be back to zero on arrival.
                     return Tween::Jump(f.tr, {0, 0, 8}, 3, 2, 1);
                 }},
        KindCase{"LocalJump",
                 [](TweenTest& f, std::function<float()>& d) {
                     d = [&f] { return Dist(f.tr->localPosition(), {4, 0, 0}); };
                     return Tween::LocalJump(f.tr, {4, 0, 0}, 1, 1, 1);
                 }},
        KindCase{"ScaleUniform",
                 [](TweenTest& f, std::function<float()>& d) {
                     d = [&f] { return Dist(f.tr->localScale(), glm::vec3(0.1f)); };
                     return Tween::Scale(f.tr, 0.1f, 1);
                 }},
        KindCase{"ScalePerAxis",
                 [](TweenTest& f, std::function<float()>& d) {
                     d = [&f] { return Dist(f.tr->localScale(), {2, 3, 0.5f}); };
                     return Tween::Scale(f.tr, glm::vec3(2, 3, 0.5f), 1);
                 }},
        KindCase{"Rotate",
                 [](TweenTest& f, std::function<float()>& d) {
                     // Compared as quaternions, since different Euler angles can describe the same
                     // rotation.
                     d = [&f] { return Dist(f.tr->rotation(), EulerToQuat({0, 90, 0})); };
                     return Tween::Rotate(f.tr, {0, 90, 0}, 1);
                 }},
        KindCase{"LocalRotate",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* parent = GameObject::Create("parent")->transform();
                     // With the parent turned by 45 degrees, a tween that wrote the world rotation
                     // would miss the local target.
                     parent->SetEulerAngles({0, 45, 0});
                     f.tr->SetParent(parent, false);
                     // Two quarter turns about different axes combine into a single turn of 120
                     // degrees, which starts the distance at 0.5.
                     d = [&f] { return Dist(f.tr->localRotation(), EulerToQuat({-90, 0, -90})); };
                     return Tween::LocalRotate(f.tr, {-90, 0, -90}, 1);
                 }},
        KindCase{"ColorThroughSetter",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* c = f.go->AddComponent<Tinted>();
                     d = [c] { return Dist(c->color(), Color{0.2f, 0.4f, 0.6f, 0.5f}); };
                     return Tween::ColorTo(c, Color{0.2f, 0.4f, 0.6f, 0.5f}, 1);
                 }},
        KindCase{"ColorField",
                 [](TweenTest& f, std::function<float()>& d) {
                     // This component has a public field and no accessors, so the same ColorTo
                     // call has to work with either shape.
                     auto* c = f.go->AddComponent<Painted>();
                     d = [c] { return Dist(c->color, Color{0, 0, 0, 1}); };
                     return Tween::ColorTo(c, Color{0, 0, 0, 1}, 1);
                 }},
        KindCase{"FadeKeepsTheHue",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* c = f.go->AddComponent<Tinted>();
                     // Starting from a colour other than white makes a lost hue visible: if the
                     // fade put white back, the distance would end at 0.5 + 1 = 1.5 instead of 0.
                     c->SetColor({1, 0.5f, 0, 1});
                     d = [c] { return Dist(c->color(), Color{1, 0.5f, 0, 0}); };
                     return Tween::Fade(c, 0, 1);
                 }},
        KindCase{"FillAmount",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* c = f.go->AddComponent<Filled>();
                     d = [c] { return std::abs(c->fillAmount() - 1); };
                     return Tween::FillAmount(c, 1, 1);
                 }},
        KindCase{"SliderValue",
                 [](TweenTest& f, std::function<float()>& d) {
                     auto* c = f.go->AddComponent<Slid>();
                     d = [c] { return std::abs(c->value() - 1); };
                     return Tween::Value(c, 1, 1);
                 }},
        KindCase{"GetterSetterFloat",
                 [](TweenTest&, std::function<float()>& d) {
                     // The lambdas capture nothing, so the value needs static storage. It is
                     // assigned separately on the next line because an initialiser would run once,
                     // and a repeated run would then begin at the old end value.
                     static float v;
                     v = 10;
                     d = [] { return std::abs(v - -3); };
                     return Tween::To([] { return v; }, [](float x) { v = x; }, -3.f, 1);
                 }},
        KindCase{"GetterSetterVec3",
                 [](TweenTest&, std::function<float()>& d) {
                     static glm::vec3 v;
                     v = {1, 1, 1};
                     d = [] { return Dist(v, {7, -1, 0}); };
                     return Tween::To([] { return v; }, [](glm::vec3 x) { v = x; }, glm::vec3(7, -1, 0), 1);
                 }},
        KindCase{"VirtualFloat",
                 [](TweenTest&, std::function<float()>& d) {
                     static float v;
                     // Lies outside the range 2 to 4, as this tween takes its start from its
                     // arguments and not from the variable. The initial distance is therefore 5,
                     // until the first update writes a value.
                     v = -1;
                     d = [] { return std::abs(v - 4); };
                     return Tween::Float(2, 4, 1, [](float x) { v = x; });
                 }}),
    [](const auto& info) { return info.param.name; });

// ---- easing -------------------------------------------------------------------------------------------

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndMirrorsItsInCurve) {
    // Walks the enum by number, so it depends on the order of the values: Linear first, then In,
    // Out and InOut for each family, with InOutBounce last. A curve added elsewhere breaks the
    // arithmetic below.
    for (int i = int(Ease::Linear); i <= int(Ease::InOutBounce); ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(Evaluate(e, 0), 0.f);
        EXPECT_EQ(Evaluate(e, 1), 1.f);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
        if (e == Ease::Linear) continue;
        // For example, InSine + 4 gives family 1 and variant 1, the Out curve of the second
        // family, and its In curve is found at InSine + 3.
        int family = (i - int(Ease::InSine)) / 3, variant = (i - int(Ease::InSine)) % 3;
        Ease in = Ease(int(Ease::InSine) + family * 3);
        for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
            if (variant == 1) {
                // Out is In turned by half a turn: its value at 0.1 must equal one minus the In
                // value at 0.9.
                EXPECT_NEAR(Evaluate(e, t), 1 - Evaluate(in, 1 - t), 1e-4f) << t;
            } else if (variant == 2) {
                // An InOut curve is symmetric about its centre, so the values at t and 1 - t add
                // up to 1, and at 0.5 it must be 0.5.
                EXPECT_NEAR(Evaluate(e, t) + Evaluate(e, 1 - t), 1.f, 1e-4f) << t;
            }
        }
    }
    // An unknown name gives Unset and not some usable curve, so a caller can tell that the lookup
    // failed.
    EXPECT_EQ(EaseFromName("Wobbly"), Ease::Unset);
}

// The expected numbers follow from the usual formulas: OutQuint at 0.5 is 1 - 0.5^5 = 0.96875,
// InExpo is 2^-5 = 0.03125, and InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. OutBounce touches 1 for
// the first time at 1 / 2.75.
TEST(Ease, KnownValuesOfTheCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},  {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InSine, 0.5f, 0.29289f},   {Ease::InExpo, 0.5f, 0.03125f}, {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 1 / 2.75f, 1},  {Ease::InOutSine, 0.5f, 0.5f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << EaseName(c.ease) << " " << c.t;
    // Back dips below the start, elastic swings past the end.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.f);
    // The optional third argument sets how far the curve swings: 3 has to dip deeper than the
    // default.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f, 3.f), Evaluate(Ease::InBack, 0.3f));
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.f);
}

TEST_F(TweenTest, TheDefaultEaseAppliesWhereNoneIsNamed) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b")->transform();
    auto* c = GameObject::Create("c")->transform();
    Tween::Move(a, {0, 0, 10}, 1);                        // project default (OutQuad)
    Tween::Move(b, {0, 0, 10}, 1).SetEase(Ease::Linear);  // named
    Tween::ShakePosition(c, 1, 1.f);                      // shakes stay linear
    Frames(30);
    // At half time OutQuad stands at 0.75, giving 7.5 of 10, while the linear tween stands at 5.
    // The two defaults can't be confused.
    EXPECT_NEAR(a->position().z, 7.5f, 1e-3f);
    EXPECT_NEAR(b->position().z, 5.f, 1e-3f);

    // Changed between tweens, so the new default must be picked up by the next one created.
    // InCubic at half time is 0.125, and 0.125 * 8 = 1.
    tweens.settings.defaultEase = Ease::InCubic;
    auto* d = GameObject::Create("d")->transform();
    Tween::Move(d, {0, 0, 8}, 1);
    Frames(30);
    EXPECT_NEAR(d->position().z, 1.f, 1e-3f);
}

// ---- loops, delays, callbacks -------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    auto* yoyo = GameObject::Create("yoyo")->transform();
    auto* restart = GameObject::Create("restart")->transform();
    int yoyoSteps = 0, yoyoDone = 0;
    Tween::Scale(yoyo, 2, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] { ++yoyoSteps; })
        .OnComplete([&] { ++yoyoDone; });
    Tween::Scale(restart, 2, 0.5f).SetEase(Ease::Linear).SetLoops(2);

    // Each row advances 0.25 s, half a loop. Yoyo runs 1.5, 2, 1.5, 1, 1.5, 2 and so ends on the
    // far value after three loops. Restart shows 2 on the frame that ends its first loop, not the
    // start value 1, and holds 2 once both loops are done.
    struct Expect {
        int frames;
        float yoyo, restart;
    } table[] = {{15, 1.5f, 1.5f}, {15, 2, 2}, {15, 1.5f, 1.5f}, {15, 1, 2}, {15, 1.5f, 2}, {15, 2, 2}};
    for (auto& e : table) {
        Frames(e.frames);
        EXPECT_NEAR(yoyo->localScale().x, e.yoyo, 1e-4f) << "at frame " << Time::frameCount();
        EXPECT_NEAR(restart->localScale().x, e.restart, 1e-4f) << "at frame " << Time::frameCount();
    }
    // The last loop counts as a step too, so three loops give three step callbacks beside the
    // single completion.
    EXPECT_EQ(yoyoSteps, 3);
    EXPECT_EQ(yoyoDone, 1);
    EXPECT_FALSE(Tween::IsTweening(yoyo));

    // An even count of yoyo loops ends where it started; endless ones keep going.
    auto* even = GameObject::Create("even")->transform();
    Tween::Move(even, {0, 4, 0}, 0.25f).SetLoops(2, LoopType::Yoyo);
    auto* endless = GameObject::Create("endless")->transform();
    Tween endlessTween = Tween::Scale(endless, 16, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // Ten seconds, or 20 loops of the endless tween. After an even number of loops its scale is
    // back near 1, so the 16 expected below can only come from Complete.
    Frames(600);
    EXPECT_EQ(even->position(), glm::vec3(0));
    EXPECT_TRUE(endlessTween.IsActive());
    endlessTween.Complete();  // endless: completes on its end value
    EXPECT_EQ(endless->localScale(), glm::vec3(16));

    // Frames short and long, within a loop, onto its end, across several loops at once: an endless
    // tween stays on its curve (the update remembers its loop between frames).
    auto* curve = GameObject::Create("curve")->transform();
    int steps = 0;
    Tween::Scale(curve, 2, 0.3f).SetEase(Ease::Linear).SetLoops(-1).OnStepComplete([&] { ++steps; });
    // The reference clock runs in double but starts from the same float values that the engine
    // receives, which keeps rounding differences far below the tolerances.
    const double d = 0.3f;
    double t = 0;
    for (float dt : {0.05f, 0.05f, 0.2f, 0.01f, 0.7f, 0.04f, 0.3f, 0.001f, 1.25f, 0.3f, 0.02f}) {
        engine.Frame(dt);
        t += dt;
        // The small addition lets a time that falls a rounding error short of a loop boundary
        // count as having reached it.
        double loops = std::floor(t / d + 1e-6);
        double within = t / d - loops;
        // A frame that lands on a loop's end shows the end value 2, and that loop's step callback
        // comes with the next frame. The first three steps add up to 0.3 s: value 2, no steps yet.
        // At 0.31 s the value is about 1.033 with one step, and the jump of 0.7 to 1.01 s reports
        // two more at once.
        float expected = within < 1e-4 && loops > 0 ? 2.f : float(1 + within);
        EXPECT_NEAR(curve->localScale().x, expected, 1e-4f) << "at " << t << " s";
        EXPECT_EQ(steps, int(loops) - (within < 1e-4 && loops > 0 ? 1 : 0)) << "at " << t << " s";
    }
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenItStarts) {
    int started = 0, called = 0;
    Tween t =
        Tween::Move(tr, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++started; });
    Tween::DelayedCall(0.25f, [&] { ++called; });
    // Fourteen frames stay just below 0.25 s, and the fifteenth reaches it, which pins the delayed
    // call to its exact frame.
    Frames(14);
    EXPECT_EQ(called, 0);
    Frames(1);
    EXPECT_EQ(called, 1);
    tr->SetPosition({4, 0, 0});  // moved while the tween waits
    Frames(15);
    EXPECT_NEAR(tr->position().x, 4.f, 1e-3f);
    Frames(15);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(t.IsPlaying());
    // Frame 45 is 0.75 s: 0.5 s of delay plus half of the 0.5 s move. From 4 to 10 that is 7; a
    // start value read at creation would give 5.
    EXPECT_NEAR(tr->position().x, 7.f, 1e-3f);  // half way from 4, not from 0
    Frames(15);
    EXPECT_EQ(tr->position().x, 10.f);
    EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, ATweenStartedByACompletionRunsFromTheNextFrame) {
    // Pop and settle, as a counter text does on a pickup.
    int back = 0;
    Tween::Scale(tr, 2, 0.1f).OnComplete([&] { Tween::Scale(tr, 1, 0.1f).OnComplete([&] { ++back; }); });
    // 0.1 s is six frames. The scale has to be exactly 2 here, so the tween created in the
    // callback may not advance in the same frame; six more frames then finish it.
    Frames(6);
    EXPECT_EQ(tr->localScale(), glm::vec3(2));
    Frames(6);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(tr->localScale(), glm::vec3(1));
}

// ---- kill, complete, targets --------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompletionStopsWhereItIsAndRunsNoCallback) {
    int done = 0;
    Tween t = Tween::Move(tr, {0, -7, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Frames(30);
    // Half of the way to -7 is done, so the value must stay at -3.5. Neither the start nor the end
    // value may be written.
    t.Kill();
    glm::vec3 at = tr->position();
    EXPECT_NEAR(at.y, -3.5f, 1e-3f);
    Frames(60);
    EXPECT_EQ(tr->position(), at);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(t.IsActive());

    // With completion: jumps to the end and calls back once.
    Tween u = Tween::Move(tr, {0, 0, 0}, 1).OnComplete([&] { ++done; });
    Frames(5);
    // Takes effect within the call: the end value and the callback are checked before another
    // frame runs. The later frames prove that the callback isn't repeated.
    u.Kill(true);
    EXPECT_EQ(tr->position(), glm::vec3(0));
    EXPECT_EQ(done, 1);
    Frames(60);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillTweensOfATargetLeavesOthersAlone) {
    auto* other = GameObject::Create("other")->transform();
    int doneTarget = 0, doneOther = 0;
    Tween::Move(tr, {0, -7, 0}, 1).OnComplete([&] { ++doneTarget; });
    Tween::Scale(tr, 3, 1).OnComplete([&] { ++doneTarget; });
    Tween::Move(other, {1, 0, 0}, 1).OnComplete([&] { ++doneOther; });
    Frames(10);
    EXPECT_TRUE(Tween::IsTweening(tr));
    // Returns the number of tweens ended, here the move and the scale, which share the transform
    // as their target.
    EXPECT_EQ(Tween::KillTweensOf(tr), 2);
    EXPECT_FALSE(Tween::IsTweening(tr));
    EXPECT_TRUE(Tween::IsTweening(other));
    glm::vec3 at = tr->position();
    Frames(60);
    EXPECT_EQ(tr->position(), at);
    EXPECT_EQ(doneTarget, 0);
    EXPECT_EQ(doneOther, 1);

    Tween::Scale(tr, 5, 1).OnComplete([&] { ++doneTarget; });
    // No frame has run since this tween was created, yet completing it must still write the end
    // value 5 and call back.
    EXPECT_EQ(Tween::KillTweensOf(tr, true), 1);
    EXPECT_EQ(tr->localScale(), glm::vec3(5));
    EXPECT_EQ(doneTarget, 1);
}

TEST_F(TweenTest, EndedHandlesStaySafeAndNeverReachARecycledTween) {
    Tween ended = Tween::Scale(tr, 2, 0.1f);
    Frames(10);
    ASSERT_FALSE(ended.IsActive());
    // The pool reuses the slot; the old handle must not reach the new tween.
    Tween fresh = Tween::Scale(tr, 3, 1).SetEase(Ease::Linear);
    // Each call on the old handle must do nothing. Had the kill reached the new tween, it would be
    // inactive below; had the callback been attached, it would fail the test on completion.
    ended.Kill(true);
    ended.SetLoops(5).SetEase(Ease::InBack).OnComplete([] { FAIL() << "stale handle reached a new tween"; });
    EXPECT_FALSE(ended.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    Frames(60);
    EXPECT_EQ(tr->localScale(), glm::vec3(3));

    // A default-constructed handle refers to no tween, but accepts the same chained calls and
    // stays inactive.
    Tween empty;
    empty.SetDelay(1).Kill(true);
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedDoesNothingMore) {
    struct Case {
        const char* name;
        bool immediate;
    } cases[] = {{"end of frame", false}, {"immediate", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* piece = GameObject::Create("piece");
        auto* fill = piece->AddComponent<Filled>();
        int completions = 0, updates = 0;
        Tween::Scale(piece->transform(), 0.1f, 0.5f).OnComplete([&] { ++completions; });
        Tween::FillAmount(fill, 1, 0.5f).OnComplete([&] { ++completions; });
        // A delayed call and a plain float tween have no object of their own to follow. SetTarget
        // ties their lifetime to one, here to a game object and on the next line to a component.
        Tween::DelayedCall(0.5f, [&] { ++completions; }).SetTarget(piece);
        Tween::Float(0, 1, 0.5f, [&](float) { ++updates; }).SetTarget(fill);
        Frames(10);
        // Destruction comes after 10 of 30 frames, so the float tween has already been updating.
        // In both cases the count must not rise again, not even in the first frame after a
        // deferred Destroy.
        int updatesBefore = updates;
        if (c.immediate)
            DestroyImmediate(piece);
        else
            Destroy(piece);
        Frames(60);
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(updates, updatesBefore);
        // The four tweens must also have left the system, not merely gone silent.
        EXPECT_EQ(tweens.activeCount(), 0u);
    }
}

TEST_F(TweenTest, ACompletionWhoseTargetDiesInTheSameFrameDoesNothing) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    int bDone = 0;
    // a's completion destroys b at once; b's tween ends in that same frame and must not call back.
    Tween::Scale(a->transform(), 2, 0.5f).OnComplete([b] { DestroyImmediate(b); });
    // Both tweens end on frame 30. The test relies on the one created first completing first; in
    // the other order b would call back before it was destroyed.
    Tween::Scale(b->transform(), 2, 0.5f).OnComplete([&] { ++bDone; });
    Frames(40);
    EXPECT_EQ(bDone, 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesGameTimeTweensOnly) {
    auto* real = GameObject::Create("real")->transform();
    int gameDone = 0, realDone = 0, delayedReal = 0;
    Tween::Move(tr, {0, 5, 0}, 0.5f).OnComplete([&] { ++gameDone; });
    Tween::Move(real, {0, 5, 0}, 0.5f).SetUpdate(true).OnComplete([&] { ++realDone; });
    Tween::DelayedCall(
        0.2f, [&] { ++delayedReal; }, true);
    // Stops the game-time tween at 0.1 s of 0.5 s, so it has a value to hold and 0.4 s left to
    // run.
    Frames(6);
    glm::vec3 frozen = tr->position();
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(tr->position(), frozen);
    EXPECT_EQ(gameDone, 0);
    EXPECT_EQ(realDone, 1);
    EXPECT_EQ(delayedReal, 1);
    EXPECT_EQ(real->position(), glm::vec3(0, 5, 0));
    // The held tween goes on from its old progress: 24 more frames would finish it, and 30 are
    // given.
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(gameDone, 1);
    EXPECT_EQ(tr->position(), glm::vec3(0, 5, 0));
}

// ---- jump and shake -----------------------------------------------------------------------------------

TEST_F(TweenTest, EachJumpPeaksAtItsMiddleInTime) {
    tr->SetPosition({0, 1, 0});
    Tween::Jump(tr, {8, 1, 0}, 3, 2, 1).SetEase(Ease::Linear);
    // The rows hold absolute frames, so the loop runs the difference to the previous row. Two
    // jumps in 1 s put the peaks at 0.25 s and 0.75 s, at y = 1 + 3 = 4, with a landing at y = 1
    // between them.
    struct Expect {
        int frame;
        glm::vec3 at;
    } table[] = {{15, {2, 4, 0}}, {30, {4, 1, 0}}, {45, {6, 4, 0}}, {60, {8, 1, 0}}};
    int frame = 0;
    for (auto& e : table) {
        Frames(e.frame - frame);
        frame = e.frame;
        EXPECT_NEAR(Dist(tr->position(), e.at), 0, 2e-3f) << "frame " << frame;
    }
    // The heights in between stay below the peak.
    Tween::Jump(tr, {8, 1, 10}, 12, 1, 1.25f).SetEase(Ease::Linear);
    float highest = 0;
    for (int i = 0; i < 75; ++i) {
        Frames(1);
        highest = std::max(highest, tr->position().y);
    }
    // The jump begins at y = 1 and rises by 12. Its 75 frames put the middle at frame 37.5,
    // between two samples, so the highest one seen may lie slightly under 13. The next check
    // bounds it from above.
    EXPECT_NEAR(highest, 13.f, 1e-2f);
    EXPECT_LE(highest, 13.f + 1e-4f);
}

TEST_F(TweenTest, AFadingShakeStaysInReachFadesAndEndsExactlyAtItsStart) {
    tr->SetLocalPosition({1, 2, 3});
    Tween::ShakePosition(tr, 1, 0.5f, 20, 90, false, true);
    // The largest offset of the first 20 frames is compared with that of the last 20. Single
    // frames would not do, because a shake can pass close to its centre at any strength.
    float early = 0, late = 0;
    for (int i = 1; i <= 60; ++i) {
        Frames(1);
        float reach = glm::length(tr->localPosition() - glm::vec3(1, 2, 3));
        EXPECT_LE(reach, 0.5f + 1e-4f);
        if (i <= 20) early = std::max(early, reach);
        if (i > 40) late = std::max(late, reach);
    }
    EXPECT_GT(early, 0.2f);
    EXPECT_LT(late, early);
    // Compared without a tolerance: the last frame has to restore the start itself, not a faded
    // offset near it.
    EXPECT_EQ(tr->localPosition(), glm::vec3(1, 2, 3));

    // The anchored shake of a UI rectangle: in its plane, back to its start.
    auto* rect = go->AddComponent<Anchored>();
    Tween::ShakeAnchorPos(rect, 0.1f, 30, 10, 90, false, true);
    // Three of the six frames of this 0.1 s shake, so the rectangle must be off its start; the
    // other three bring it back exactly.
    Frames(3);
    EXPECT_NE(rect->anchoredPosition(), glm::vec2(40, -20));
    Frames(3);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(40, -20));

    // Snapping writes whole numbers only.
    auto* snap = GameObject::Create("snap")->transform();
    Tween::ShakePosition(snap, 0.5f, 4.f, 10, 90, true);
    // Ten of the shake's 30 frames, all sampled while it is still moving.
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        glm::vec3 p = snap->localPosition();
        EXPECT_EQ(p, glm::round(p));
    }
}

// ---- sequences ----------------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceLaysTweensOutOnOneTimeLine) {
    auto* other = GameObject::Create("other")->transform();
    std::vector<std::string> log;
    Sequence s = Sequence::Create();
    s.Append(Tween::Scale(tr, 2, 0.5f).SetEase(Ease::Linear))
        .Join(Tween::Move(other, {0, 1, 0}, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { log.push_back("up"); })
        .AppendInterval(0.25f)
        .Append(Tween::Scale(tr, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("down"); }))
        .Insert(0.25f, Tween::Move(other, {0, 1, 4}, 0.5f).SetEase(Ease::Linear))
        .OnComplete([&] { log.push_back("done"); });
    // The first scale fills 0 to 0.5 s, the interval runs to 0.75 s and the second scale to 1.25
    // s. The joined move starts together with the first scale and the inserted one ends at 0.75 s,
    // so neither adds length.
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    struct Expect {
        int frames;
        float scale;
        glm::vec3 other;
        size_t logged;
    } table[] = {
        {15, 1.5f, {0, 1, 0}, 0},  // 0.25 s: the joined move has ended, the inserted one starts
        {15, 2.f, {0, 1, 2}, 1},   // 0.5 s: the first scale ended, callback ran
        {15, 2.f, {0, 1, 4}, 1},   // 0.75 s: the interval
        {15, 1.5f, {0, 1, 4}, 1},  // 1.0 s: scaling back from 2
        {15, 1.f, {0, 1, 4}, 3},   // 1.25 s: the end
    };
    for (auto& e : table) {
        Frames(e.frames);
        EXPECT_NEAR(tr->localScale().x, e.scale, 1e-4f) << Time::frameCount();
        EXPECT_NEAR(Dist(other->position(), e.other), 0, 1e-4f) << Time::frameCount();
        EXPECT_EQ(log.size(), e.logged) << Time::frameCount();
    }
    // The last two entries come from the same frame, and the child's completion must run before
    // that of its sequence.
    EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "done"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsReplayFromTheStartValuesAndKillStopsTheChildren) {
    int calls = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::LocalMove(tr, {2, 0, 0}, 0.25f).SetEase(Ease::Linear))
        .Append(Tween::LocalMove(tr, {2, 2, 0}, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .SetLoops(3);
    // One loop takes 0.25 + 0.25 = 0.5 s. The frame that ends it shows the end of the second leg,
    // not the start of the next loop.
    Frames(30);
    EXPECT_EQ(tr->localPosition(), glm::vec3(2, 2, 0));
    Frames(8);  // into the second loop: back on the first leg
    EXPECT_NEAR(tr->localPosition().y, 0.f, 1e-5f);
    // The first leg begins again at x = 0, not at the 2 where the previous loop ended: 8 frames
    // are 0.133 s of 0.25 s, so x is about 1.067.
    EXPECT_NEAR(tr->localPosition().x, 8 * kDt / 0.25f * 2, 1e-3f);
    EXPECT_EQ(calls, 1);
    Frames(22);
    EXPECT_EQ(calls, 2);

    Frames(10);
    // Killed 10 frames into the third loop. The children have to stop with the sequence, so the
    // position holds, the callback count stays at 2 and no active tween is left.
    s.Kill();
    glm::vec3 at = tr->position();
    Frames(60);
    EXPECT_EQ(tr->position(), at);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, MisuseIsLoggedAndHarmless) {
    LogCapture log;
    // A null target yields an inactive handle and one log message, and the handle can be used like
    // an ended one.
    Tween none = Tween::Move(nullptr, {1, 1, 1}, 1);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(log.Count("Move: no transform"), 1);

    Tween child = Tween::Scale(tr, 2, 1);
    Sequence a = Sequence::Create(), b = Sequence::Create();
    a.Append(child);
    b.Append(child);
    EXPECT_EQ(log.Count("a tween joins one sequence"), 1);
    // A tween that belongs to a sequence can't be ended by itself: the call logs a message and
    // leaves the child active. The refused second append above likewise leaves it with its first
    // sequence.
    child.Kill();
    EXPECT_EQ(log.Count("kill the sequence instead"), 1);
    EXPECT_TRUE(child.IsActive());
}

TEST_F(TweenTest, PauseHoldsTheValueAndPlayResumesFromThere) {
    int updates = 0;
    Tween t = Tween::Move(tr, {6, 0, 0}, 1).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
    Frames(30);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    int before = updates;
    // A full second passes, longer than the rest of the tween. Neither the value nor the update
    // count may change, and after Play the remaining 30 frames must be enough to arrive.
    Frames(60);
    EXPECT_NEAR(tr->position().x, 3.f, 1e-3f);
    EXPECT_EQ(updates, before);
    t.Play();
    Frames(30);
    EXPECT_EQ(tr->position().x, 6.f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, AYoyoSequencePlaysItsTimeLineBackAndRunsCallbacksGoingForward) {
    int calls = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::LocalMove(tr, {2, 0, 0}, 0.25f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .Append(Tween::LocalMove(tr, {2, 2, 0}, 0.25f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    Frames(30);
    EXPECT_EQ(tr->localPosition(), glm::vec3(2, 2, 0));
    Frames(15);  // a quarter back: down the second leg
    EXPECT_NEAR(tr->localPosition().x, 2.f, 1e-5f);
    EXPECT_NEAR(tr->localPosition().y, 0.f, 1e-4f);
    Frames(15);
    EXPECT_EQ(tr->localPosition(), glm::vec3(0));
    // The callback sits at 0.25 s on the time line, which is crossed at frame 15 going forward and
    // at frame 45 going back. A count of 1 shows that the backward crossing did not run it.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.IsActive());
}
