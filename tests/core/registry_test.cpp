/*
 * Checks the process-wide registry in VHBehaviour, which components fill as they are created,
 * together with the helpers the same base gives them: a teardown hook, delayed callbacks and the
 * on-screen keyboard, plus the two singleton bases. Tests build small scenes on a real engine and
 * step it by hand, since the effects of Destroy, of a callback and of a confirmed keyboard are
 * looked for after frames have run.
 */
#include <gtest/gtest.h>

#include "core/datamanager.h"
#include "core/registry_reset.h"
#include "core/singleton.h"
#include "flow/game.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "levels/resourcesmanager.h"
#include "modules/module.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/services/keyboard.h"

using namespace Varnholt;
using namespace platform;

namespace {
// The registry is process-wide; every test starts from empty entries.
struct RegistryTest : ::testing::Test {
    Engine engine;
    void SetUp() override { game_test::ResetGameRegistry(); }
    // Builds the five central objects, the camera under its own later root; some hidden.
    void BuildScene() {
        engine.scene().BeginBatch();
        auto* world = GameObject::Create("World");
        auto* hidden = GameObject::Create("Hidden", world->transform());
        // Hidden before Game and Player are added beneath it, so those two do not run creation
        // hooks of their own; a visible component has to find them for the registry.
        hidden->SetActive(false);
        GameObject::Create("Game", hidden->transform())->AddComponent<Game>();
        GameObject::Create("Data", world->transform())->AddComponent<DataManager>();
        GameObject::Create("Maps", world->transform())->AddComponent<ResourcesManager>();
        GameObject::Create("Pilot", hidden->transform())->AddComponent<Player>();
        GameObject::Create("Rig")->AddComponent<Cam>();
        engine.scene().EndBatch();
    }
};

// Counts the teardown hook's runs in the test's own variable, which outlives the component; calls
// must be set before destruction, as the hook uses it unchecked.
struct Teardown : VHBehaviour {
    int* calls = nullptr;
    void OnDestroyNotQuitting() override { ++*calls; }
};

// The two bases differ in what a duplicate costs: ISingleton removes the component alone,
// VHSingleton the whole object.
struct CoinLike : ISingleton<CoinLike> {};
struct StripLike : VHSingleton<StripLike> {};
}  // namespace

TEST_F(RegistryTest, FillsFromHiddenObjectsAndReadsEmptyAfterDestruction) {
    BuildScene();
    EXPECT_TRUE(VHBehaviour::IsInit());
    EXPECT_EQ(VHBehaviour::GAME->gameObject()->name(), "Game");
    EXPECT_EQ(VHBehaviour::CAM->gameObject()->name(), "Rig");

    Ref<Player> old = VHBehaviour::PLAYER;
    Destroy(old->gameObject());
    engine.Frame(0.01f);
    EXPECT_FALSE(VHBehaviour::PLAYER);
    EXPECT_FALSE(VHBehaviour::IsInit());

    // A new pilot under a hidden parent has not run its creation hook: not found yet.
    auto* holder = GameObject::Create("Holder");
    holder->SetActive(false);
    GameObject::Create("Pilot2", holder->transform())->AddComponent<Player>();
    EXPECT_FALSE(VHBehaviour::PLAYER);
    // The next creation of any game component finds it.
    GameObject::Create("Other")->AddComponent<VHBehaviour>();
    ASSERT_TRUE(VHBehaviour::PLAYER);
    EXPECT_EQ(VHBehaviour::PLAYER->gameObject()->name(), "Pilot2");
}

TEST_F(RegistryTest, RootIsPickedUpByLaterComponentsAndNotPartOfInit) {
    BuildScene();
    EXPECT_FALSE(VHBehaviour::VHMANAGER);
    auto* root = GameObject::Create("Framework");
    root->AddComponent<GameUtils::VHManager>();
    // Every creation refreshes the root entry, even when the five others are complete.
    GameObject::Create("Late")->AddComponent<VHBehaviour>();
    EXPECT_TRUE(VHBehaviour::VHMANAGER);
    EXPECT_TRUE(VHBehaviour::IsInit());
}

TEST_F(RegistryTest, DestructionHookSkipsTeardownWhileQuitting) {
    int calls = 0;
    auto* a = GameObject::Create("a")->AddComponent<Teardown>();
    a->calls = &calls;
    Destroy(a->gameObject());
    engine.Frame(0.01f);
    EXPECT_EQ(calls, 1);

    // The same component once the engine is quitting: it is destroyed at once, without another
    // frame, and the count stays at the 1 from the first half.
    auto* b = GameObject::Create("b")->AddComponent<Teardown>();
    b->calls = &calls;
    engine.ApplicationQuit();
    EXPECT_TRUE(b->isQuitting);
    DestroyImmediate(b->gameObject());
    EXPECT_EQ(calls, 1);
}

TEST_F(RegistryTest, InvokeCallbackRunsLaterInGameTimeAndDiesWhenHidden) {
    auto* go = GameObject::Create("owner");
    auto* c = go->AddComponent<VHBehaviour>();
    int now = 0, paused = 0, real = 0, hidden = 0;
    // A delay of 0 still waits for the next frame rather than running inside the call.
    c->InvokeCallback(0, [&] { ++now; });
    EXPECT_EQ(now, 0);
    engine.Frame(1.f / 60);
    EXPECT_EQ(now, 1);

    // With game time stopped, 30 frames bring only the callback whose last argument is true, as it
    // counts real time; the other fires once the scale is back at 1.
    Time::SetTimeScale(0);
    c->InvokeCallback(0.2f, [&] { ++paused; });
    c->InvokeCallback(
        0.2f, [&] { ++real; }, true);
    engine.RunFrames(30);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    engine.RunFrames(15);
    EXPECT_EQ(paused, 1);

    c->InvokeCallback(0.1f, [&] { ++hidden; });
    // Hiding drops the waiting call instead of pausing it: the 30 frames after the object is shown
    // again would be enough for its 0.1 seconds.
    go->SetActive(false);
    engine.RunFrames(3);
    go->SetActive(true);
    engine.RunFrames(30);
    EXPECT_EQ(hidden, 0);
}

TEST_F(RegistryTest, SingletonsRemoveDuplicates) {
    auto* first = GameObject::Create("coins")->AddComponent<CoinLike>();
    auto* dupObject = GameObject::Create("coins2");
    auto* other = dupObject->AddComponent<VHBehaviour>();
    dupObject->AddComponent<CoinLike>();
    engine.Frame(0.01f);
    EXPECT_EQ(CoinLike::Instance(), first);
    ASSERT_TRUE(Ref<GameObject>(dupObject));  // only the duplicate component goes
    EXPECT_EQ(dupObject->GetComponent<CoinLike>(), nullptr);
    EXPECT_EQ(dupObject->GetComponent<VHBehaviour>(), other);
    Destroy(first);
    engine.Frame(0.01f);
    EXPECT_EQ(CoinLike::Instance(), nullptr);

    auto* s1 = GameObject::Create("strip")->AddComponent<StripLike>();
    // Held through a Ref because the object is destroyed in the next frame: a Ref then reads as
    // empty, where a raw pointer would dangle.
    Ref<GameObject> s2(GameObject::Create("strip2"));
    s2->AddComponent<StripLike>();
    engine.Frame(0.01f);
    EXPECT_FALSE(s2);  // the duplicate's whole object goes
    EXPECT_EQ(StripLike::Instance(), s1);
    Destroy(s1->gameObject());
    engine.Frame(0.01f);
    // With the holder destroyed the slot is free, and a newcomer takes it without a frame in
    // between.
    auto* s3 = GameObject::Create("strip3")->AddComponent<StripLike>();
    EXPECT_EQ(StripLike::Instance(), s3);
}

TEST_F(RegistryTest, KeyboardConfirmCallsBackCancelDoesNot) {
    auto* c = GameObject::Create("kb")->AddComponent<VHBehaviour>();
    std::vector<std::string> got;
    // The final 5 limits the text, so the eight letters set below come back as abcde.
    c->OpenKeyboard([&](const std::string& s) { got.push_back(s); }, "abc", 0, true, false, false, false, "",
                    5);
    auto kb = TouchScreenKeyboard::current();
    ASSERT_TRUE(kb);
    kb->SetText("abcdefgh");
    engine.RunFrames(3);
    EXPECT_TRUE(got.empty());  // still shown
    kb->Confirm();
    engine.RunFrames(2);
    EXPECT_EQ(got, (std::vector<std::string>{"abcde"}));

    c->OpenKeyboard([&](const std::string& s) { got.push_back(s); }, "x");
    TouchScreenKeyboard::current()->Cancel();
    engine.RunFrames(2);
    EXPECT_EQ(got.size(), 1u);
}
