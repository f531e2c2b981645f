/*
 * Runs an animator on a small object tree, Body with a FootL child, and checks what comes out: the
 * current state, the pose written to the transforms and the events delivered to a listening
 * component. The fixture loads a controller from the test assets, and each fixture test then sets
 * parameters or forces a state, runs a number of fixed frames and reads the result. Parameters and
 * Play take effect as frames run, so the frame counts are times in disguise: 60 frames make one
 * second. The last two tests cover how a controller is built from JSON and how a prefab refers to
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"

using namespace platform;

namespace {
constexpr float kDt = 1.f / 60;

// Records the animation events it receives, with the game time of each.
struct Listener : Behaviour {
    std::vector<std::pair<std::string, float>> calls;
    void Awake() override {
        // The lambda copies the pointer m, which points at a string literal, so the name is still
        // valid when an event arrives long after this loop has ended.
        for (const char* m : {"FootStep", "Dead"})
            BindMethod(m, [this, m] { calls.emplace_back(m, Time::time()); });
    }
    int Count(const std::string& m) const {
        int n = 0;
        for (auto& c : calls) n += c.first == m;
        return n;
    }
};

struct AnimatorTest : ::testing::Test {
    // The fixture owns the engine by value, while the pointers below are borrowed. A test that
    // destroys one of these objects has to reassign its pointer or stop using it.
    Engine engine;
    GameObject* go;
    Transform* body;
    Transform* foot;
    Animator* anim;
    Listener* listener;

    void SetUp() override {
        // The roots must be set before the Load further down, which looks up the controller by a
        // path relative to them.
        Resources::SetRoots({COCKPIT_FIXTURES "/anim/assets"});
        go = GameObject::Create("walker");
        body = GameObject::Create("Body", go->transform())->transform();
        foot = GameObject::Create("FootL", body)->transform();
        listener = go->AddComponent<Listener>();
        anim = go->AddComponent<Animator>();
        anim->SetController(Resources::Load<AnimatorController>("Animators/Walker"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null controller.
        ASSERT_TRUE(anim->controller());
    }
    // The roots are static state of Resources and would otherwise carry over into the next test.
    void TearDown() override { Resources::ResetRoots(); }
    void Frames(int n) { engine.RunFrames(n, kDt); }
    std::string State() const { return std::string(anim->GetCurrentStateInfo().name); }
    // Straight into the walk, with its flag set so the walk does not end at once.
    void Walk(Animator* a, float at = 0) {
        // `at` is a fraction of the clip, not seconds: 0.5 starts at the key where the foot's
        // height is about 1.
        a->SetBool("Walk", true);
        a->Play("Walk", at);
    }
};
}  // namespace

TEST_F(AnimatorTest, FlagsDriveTransitionsWithACrossFade) {
    EXPECT_EQ(State(), "Idle");
    anim->SetBool("Walk", true);
    Frames(1);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_TRUE(anim->GetNextStateInfo().IsName("Walk"));
    Frames(5);  // 0.1 s into the 0.2 s fade: the foot is part way to the walk pose
    float blended = foot->localPosition().y;
    // Makes 13 frames in all, about 0.217 s, just past the end of the 0.2 s fade.
    Frames(7);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(State(), "Walk");
    EXPECT_GT(blended, 0.f);
    EXPECT_LT(blended, foot->localPosition().y);

    // Half a loop in: the key at 0.5 s.
    float t = anim->GetCurrentStateInfo().normalizedTime;
    // normalizedTime goes on counting past 1 in a loop, so 1.5 is the middle of the second round.
    // The clip lasts one second, so the difference is also in seconds: from t = 0.2 it is 1.3 s,
    // or 78 frames. Rounding matters because a quotient just under 78 would be cut to 77.
    Frames(int(std::round((1.5f - t) / kDt)));
    EXPECT_NEAR(foot->localPosition().y, 1.f, 0.05f);
    EXPECT_NEAR(QuatToEuler(body->localRotation()).y, 20.f, 1.f);

    anim->SetBool("Walk", false);
    Frames(1);
    EXPECT_EQ(State(), "Idle");  // no fade: at once
    EXPECT_TRUE(anim->GetCurrentStateInfo().loop);

    // The values 2 and 3 sit on either side of the condition's limit: the first must leave Idle
    // alone, the second must move it on.
    anim->SetInteger("Gear", 2);
    Frames(2);
    EXPECT_EQ(State(), "Idle");
    anim->SetInteger("Gear", 3);
    Frames(1);
    EXPECT_EQ(State(), "Geared");
}

TEST_F(AnimatorTest, ATriggerFiresItsTransitionOnceAndWaitsUntilOneUsesIt) {
    anim->SetTrigger("Die");
    Frames(1);
    EXPECT_EQ(State(), "Die");
    // Going back to Idle by force is what exposes a leftover trigger: Die was reached from Idle
    // above, so a trigger still set would leave again within these ten frames.
    anim->Play("Idle");
    Frames(10);
    EXPECT_EQ(State(), "Idle") << "the trigger was consumed by the transition that used it";

    // Nothing leaves Idle on Stumble: the trigger stays set until Walk can use it.
    anim->SetTrigger("Stumble");
    Frames(10);
    EXPECT_EQ(State(), "Idle");
    anim->SetBool("Walk", true);
    Frames(13);  // the 0.2 s fade to Walk, then Walk's transitions are tested
    EXPECT_EQ(State(), "Stumble");
    Frames(15);  // half the stumble: squashed
    EXPECT_NEAR(body->localScale().y, 0.5f, 0.05f);
    Frames(20);  // its exit time: back to walking, and it does not stumble again
    EXPECT_EQ(State(), "Walk");
    Frames(60);
    EXPECT_EQ(State(), "Walk");

    // A reset trigger never fires.
    anim->SetTrigger("Stumble");
    // No frame runs between the set and the reset, so no transition gets to see the trigger.
    anim->ResetTrigger("Stumble");
    Frames(5);
    EXPECT_EQ(State(), "Walk");
}

TEST_F(AnimatorTest, AnimationEventsCallTheNamedMethodAtTheirClipTimes) {
    Walk(anim);
    Frames(120);  // 2 s: footfalls at 0.25, 0.75, 1.25, 1.75
    // Asserted rather than expected, because the loop below indexes four entries.
    ASSERT_EQ(listener->Count("FootStep"), 4);
    float expected[] = {0.25f, 0.75f, 1.25f, 1.75f};
    // An event goes out in the first frame that reaches its time, so its stamp can be up to one
    // frame late. The small extra covers rounding in the summed frame times.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(listener->calls[size_t(i)].second, expected[i], kDt + 1e-4f);
}

TEST_F(AnimatorTest, EventsComeFasterWithSpeedAndNoneIsSkippedOnLongFrames) {
    // The clip has two footfalls a second, so the expected count is twice the clip time covered:
    // frames x frameTime x speed x boost. "long frames, fast" covers 3 x 0.5 x 4 = 6 s, hence 12
    // steps. Every case ends on a whole loop, a quarter second away from the nearest footfall, so
    // rounding cannot change the count.
    struct Case {
        const char* name;
        float speed, boost;
        int frames;
        float frameTime;
        int footsteps;
    } cases[] = {
        {"speed 1", 1, 1, 120, kDt, 4},
        {"speed 2", 2, 1, 120, kDt, 8},
        {"state speed parameter", 1, 4, 120, kDt, 16},
        {"backwards", -1, 1, 120, kDt, 4},
        {"one long frame", 1, 1, 1, 2.f, 4},
        {"long frames, fast", 4, 1, 3, 0.5f, 12},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one animator and listener. Clearing the calls and restarting the walk
        // from 0 keeps one case's events and position out of the next.
        listener->calls.clear();
        Walk(anim);
        anim->speed = c.speed;
        anim->SetFloat("Boost", c.boost);
        engine.RunFrames(c.frames, c.frameTime);
        EXPECT_EQ(listener->Count("FootStep"), c.footsteps);
    }
}

TEST_F(AnimatorTest, AOneShotClipSendsItsEndEventOnceAndHolds) {
    anim->SetTrigger("Die");
    Frames(90);
    EXPECT_EQ(listener->Count("Dead"), 1);
    // Exact equality is meant: 1.5 s is past the clip's end, and the pose must be the last key's
    // own value, not something near it.
    EXPECT_EQ(body->localPosition(), glm::vec3(0, -2, 0));
    EXPECT_FLOAT_EQ(anim->GetCurrentStateInfo().normalizedTime, 1.f);
}

TEST_F(AnimatorTest, TimeScaleZeroStopsGameTimeAnimatorsOnly) {
    Walk(anim);
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(listener->Count("FootStep"), 0);
    anim->unscaledTime = true;
    // One second of unscaled time passes the footfalls at 0.25 and 0.75 s. A higher count would
    // mean that the stopped second before it had been saved up.
    Frames(60);
    EXPECT_EQ(listener->Count("FootStep"), 2);
}

TEST_F(AnimatorTest, RebindFindsANewBodyAndRestartsFromTheDefaults) {
    anim->SetBool("Walk", true);
    anim->SetFloat("Boost", 3);
    Frames(30);
    EXPECT_EQ(State(), "Walk");

    // The body is replaced, as a skin change does; the old one is gone.
    DestroyImmediate(body->gameObject());
    body = GameObject::Create("Body", go->transform())->transform();
    foot = GameObject::Create("FootL", body)->transform();
    anim->Rebind();
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(anim->GetBool("Walk"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Boost"), 1.f);
    // Starting at the foot's peak lets a single frame show that the curves now write to the new
    // object.
    Walk(anim, 0.5f);
    Frames(1);
    EXPECT_NEAR(foot->localPosition().y, 1.f, 0.05f);
}

TEST_F(AnimatorTest, AnEventHandlerMayChangeTheStateOrDestroyTheAnimator) {
    int steps = 0;
    listener->BindMethod("FootStep", [&] {
        ++steps;
        anim->Play("Idle");
    });
    Walk(anim);
    engine.RunFrames(1, 2.f);  // four footfalls crossed, but the first one leaves the state
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(State(), "Idle");

    // Binding the same name again replaces the first handler. This one destroys the listener whose
    // handler is running and the animator that is sending the event, so afterwards only `steps`
    // and the engine may be touched.
    listener->BindMethod("FootStep", [&] {
        ++steps;
        DestroyImmediate(go);
    });
    Walk(anim);
    engine.RunFrames(1, 2.f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(engine.System<AnimatorSystem>().count(), 0u);
}

TEST_F(AnimatorTest, MistakesAreLoggedOnce) {
    LogCapture log;
    anim->SetBool("Run", true);
    // Repeated on purpose: the count below must stay at 1.
    anim->SetBool("Run", true);
    anim->SetBool("Die", true);  // a trigger, not a bool
    anim->Play("Swim");
    EXPECT_EQ(log.Count("no bool parameter 'Run'"), 1);
    EXPECT_EQ(log.Count("no bool parameter 'Die'"), 1);
    EXPECT_EQ(log.Count("no state 'Swim'"), 1);

    // A walk with nobody listening for its footfalls.
    listener->SetEnabled(false);
    DestroyImmediate(listener);
    Walk(anim);
    Frames(120);
    EXPECT_EQ(log.Count("animation event 'FootStep' of clip 'Walk' has no receiver"), 1);

    // This object has no children, so the clip's paths lead nowhere. The complaint comes from
    // SetController itself, before a frame runs, and the frame at the end shows that unbound
    // curves do no harm.
    auto* bare = GameObject::Create("bare")->AddComponent<Animator>();
    bare->SetController(anim->controller());
    EXPECT_EQ(log.Count("clip 'Walk' animates 'Body/FootL', which is not below it"), 1);
    Frames(1);
}

TEST(AnimatorControllerJson, FaultyEntriesAreLeftOutWithALogLine) {
    LogCapture log;
    // Good and bad entries are mixed so that one fault can be seen not to spoil its neighbours.
    // The clip gives no length, so its key at 2 s sets it; that puts the event at 9 out of range
    // and keeps the one at 1.
    Json j = Json::parse(R"({
        "parameters": [{"name": "Go", "type": "bool"}, {"name": "Bad", "type": "colour"}],
        "clips": [{"name": "A", "loop": true,
                   "curves": [{"path": "X", "property": "position", "keys": [{"time": 2, "value": [0, 1, 0]}]},
                              {"path": "X", "property": "size", "keys": [{"time": 0, "value": [0, 0, 0]}]}],
                   "events": [{"time": 9, "function": "Late"}, {"time": 1, "function": "Ok"}]}],
        "states": [{"name": "S", "clip": "A"}, {"name": "T", "clip": "Missing"}],
        "defaultState": "T",
        "transitions": [{"from": "S", "to": "Nowhere", "conditions": [{"parameter": "Go"}]},
                        {"from": "S", "to": "T", "conditions": [{"parameter": "Go", "mode": "greater"}]},
                        {"from": "S", "to": "T"},
                        {"from": "*", "to": "S", "conditions": [{"parameter": "Go"}]}]
    })");
    auto c = AnimatorController::FromJson(j, "test");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->parameters.size(), 1u);
    ASSERT_EQ(c->clips.size(), 1u);
    EXPECT_EQ(c->clips[0].curves.size(), 1u);
    EXPECT_FLOAT_EQ(c->clips[0].length, 2.f);  // at least its last key
    ASSERT_EQ(c->clips[0].events.size(), 1u);
    // A state whose clip is missing is logged but kept, so T still counts and the default state is
    // its index, 1. Of the four transitions, the one from "*" survives.
    EXPECT_EQ(c->states.size(), 2u);
    EXPECT_EQ(c->defaultState, 1);
    EXPECT_EQ(c->transitions.size(), 1u);
    for (const char* line :
         {"parameter 'Bad' has no type", "no property position, rotation or scale",
          "an event needs a function and a time within the clip", "no clip 'Missing'", "names no state",
          "mode 'greater' does not fit its type", "neither conditions nor an exit time"})
        EXPECT_EQ(log.Count(line), 1) << line;

    EXPECT_FALSE(AnimatorController::FromJson(Json::parse(R"({"states": []})"), "empty"));
    EXPECT_EQ(log.Count("empty: no states"), 1);
}

TEST_F(AnimatorTest, APrefabCarriesAnAnimatorWithItsControllerByAssetPath) {
    auto prefab = Resources::Load<Prefab>("Prefabs/Walker");
    ASSERT_TRUE(prefab);
    GameObject* w = Instantiate(prefab);
    ASSERT_TRUE(w);
    auto* a = w->GetComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->controller(), anim->controller()) << "one cached controller asset";
    EXPECT_FLOAT_EQ(a->speed, 2.f);
    Walk(a, 0.5f);
    Frames(1);
    // The tolerance is twice that of the Rebind test because this animator runs at speed 2 and
    // moves twice as far past the key in one frame.
    EXPECT_NEAR(w->transform()->Find("Body/FootL")->localPosition().y, 1.f, 0.1f);
}
