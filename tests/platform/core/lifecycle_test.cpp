/*
 * Runs small scenes through an engine frame by frame and checks which lifecycle hooks fire, in
 * what order, and how destruction, reparenting and searches behave. Probes append each hook to one
 * shared log, so the order across different objects shows up as well as the order within one. The
 * fixture empties that log before each test, and Take() empties it again after each look, so an
 * expectation covers just the hooks since the previous one. Tests that don't compare hooks read
 * poses, references and search results directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"

using namespace platform;

namespace {
std::vector<std::string> g_log;

// Records every hook it receives as "name:Hook".
class Probe : public Behaviour {
  public:
    explicit Probe(std::string name = "") : id(std::move(name)) {}
    std::string id;
    // Both are optional and run after the probe's own log entry, so hooks they set off in other
    // objects are logged behind it.
    std::function<void(Probe*)> onAwake, onUpdate;
    void Awake() override {
        g_log.push_back(id + ":Awake");
        if (onAwake) onAwake(this);
    }
    void OnEnable() override { g_log.push_back(id + ":OnEnable"); }
    void Start() override { g_log.push_back(id + ":Start"); }
    void FixedUpdate() override { g_log.push_back(id + ":FixedUpdate"); }
    void Update() override {
        g_log.push_back(id + ":Update");
        if (onUpdate) onUpdate(this);
    }
    void LateUpdate() override { g_log.push_back(id + ":LateUpdate"); }
    void OnDisable() override { g_log.push_back(id + ":OnDisable"); }
    void OnDestroy() override { g_log.push_back(id + ":OnDestroy"); }
};

// On an active object outside a batch, Awake has already run when this returns: an onAwake set on
// the result comes too late, while onUpdate is still in time for the next frame.
Probe* AddProbe(GameObject* go, std::string id) {
    return go->AddComponent<Probe>(std::move(id));
}

struct CoreTest : ::testing::Test {
    // Constructed before SetUp() and new for each test, so objects and frame time don't carry over
    // from one test to the next.
    Engine engine;
    void SetUp() override { g_log.clear(); }
    std::vector<std::string> Take() {
        auto out = g_log;
        g_log.clear();
        return out;
    }
};
}  // namespace

TEST_F(CoreTest, FrameOrderAndFirstFrame) {
    auto* go = GameObject::Create("a");
    // AddComponent on an active object runs the creation hook at once.
    AddProbe(go, "a");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    engine.Frame(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    engine.Frame(0.01f);  // half a fixed step: no FixedUpdate
    EXPECT_EQ(Take(), (std::vector<std::string>{"a:Update", "a:LateUpdate"}));
}

TEST_F(CoreTest, HiddenObjectWakesOnFirstActivationOnly) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->transform());
    AddProbe(child, "c");
    EXPECT_TRUE(Take().empty());  // not active in the hierarchy: no creation hook yet
    engine.Frame(0.02f);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    // Switching off and on again repeats only the enable pair; Awake stays a one-time hook.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));
    // Start waits for the first frame after activation. 0.005 is below the 0.02 fixed step, so no
    // FixedUpdate appears in the log.
    engine.Frame(0.005f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c:Start", "c:Update", "c:LateUpdate"}));
}

TEST_F(CoreTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("spawner");
    auto* p = AddProbe(go, "s");
    bool spawned = false;
    p->onUpdate = [&](Probe*) {
        // Update runs again in the second frame; without this guard another "late" would be
        // created there and add its own entries.
        if (spawned) return;
        spawned = true;
        AddProbe(GameObject::Create("late"), "late");
    };
    Take();
    engine.Frame(0.005f);
    auto first = Take();
    // Created from a callback: its creation hooks run at once, its first frame waits for the next frame.
    EXPECT_EQ(first, (std::vector<std::string>{"s:Start", "s:Update", "late:Awake", "late:OnEnable",
                                               "s:LateUpdate"}));
    engine.Frame(0.005f);
    // Start of the new object comes before any Update, even that of the older spawner, and both
    // Updates come before the first LateUpdate.
    EXPECT_EQ(Take(), (std::vector<std::string>{"late:Start", "s:Update", "late:Update", "s:LateUpdate",
                                                "late:LateUpdate"}));
}

TEST_F(CoreTest, BatchCreatesWholeHierarchyBeforeHooks) {
    // Without the batch, Awake would run inside AddProbe, before onAwake is set and before the
    // child exists.
    engine.scene().BeginBatch();
    auto* root = GameObject::Create("root");
    std::string seenChild;
    auto* p = AddProbe(root, "r");
    p->onAwake = [&](Probe* self) {
        auto* c = self->transform()->Find("child");
        // A missing child gives an empty name, so the check below fails instead of the hook
        // reading through null.
        seenChild = c ? c->gameObject()->name() : "";
    };
    auto* child = GameObject::Create("child", root->transform());
    AddProbe(child, "c");
    EXPECT_TRUE(Take().empty());
    engine.scene().EndBatch();
    EXPECT_EQ(seenChild, "child");
    EXPECT_EQ(Take(), (std::vector<std::string>{"r:Awake", "r:OnEnable", "c:Awake", "c:OnEnable"}));
}

TEST_F(CoreTest, DestroyIsDeferredAndRefsReadEmptyAfter) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent->transform());
    AddProbe(child, "c");
    Ref<GameObject> rp(parent);
    Ref<Probe> rc(child->GetComponent<Probe>());
    Take();
    // Only the parent is named, yet the child and its probe must go with it.
    Destroy(parent);
    EXPECT_TRUE(rp);  // still there until the end of the frame
    engine.Frame(0.005f);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    auto log = Take();
    // Keeps size() - 2 below from wrapping around on a short log. Only the tail is compared, as
    // ordinary frame hooks may come before it.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "c:OnDisable");
    EXPECT_EQ(log.back(), "c:OnDestroy");
    EXPECT_TRUE(engine.scene().rootGameObjects().empty());
}

TEST_F(CoreTest, DestroyComponentKeepsObject) {
    auto* go = GameObject::Create("a");
    auto* p = AddProbe(go, "a");
    Ref<Probe> ref(p);
    // Takes effect at once: the checks below run without a frame in between.
    DestroyImmediate(p);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(CoreTest, ReparentingKeepsOrResetsWorldPose) {
    auto* a = GameObject::Create("a");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetEulerAngles({0, 90, 0});
    auto* b = GameObject::Create("b");
    b->transform()->SetPosition({10, 0, 5});
    // With true the world pose is kept: b stays at (10, 0, 5), which under the turned parent is
    // local (-5, 0, 0).
    b->transform()->SetParent(a->transform(), true);
    auto wp = b->transform()->position();
    EXPECT_NEAR(wp.x, 10, 1e-4);
    EXPECT_NEAR(wp.z, 5, 1e-4);
    // Local +z of b maps to a's forward, which is +x after the 90 degree turn.
    auto f = a->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    auto* c = GameObject::Create("c");
    c->transform()->SetLocalPosition({0, 0, 1});
    // With false the local pose is kept: local (0, 0, 1) turns into world +x, so c lands at 10 + 1
    // = 11 with z 0.
    c->transform()->SetParent(a->transform(), false);
    auto cp = c->transform()->position();
    EXPECT_NEAR(cp.x, 11, 1e-4);
    EXPECT_NEAR(cp.z, 0, 1e-4);
    // Moving the parent moves the children and bumps their world version.
    auto v = c->transform()->worldVersion();
    a->transform()->Translate({0, 1, 0}, Space::World);
    EXPECT_NE(c->transform()->worldVersion(), v);
    EXPECT_NEAR(c->transform()->position().y, 1, 1e-5);
    // Reparenting took b and c off the root list, leaving a.
    EXPECT_EQ(engine.scene().rootGameObjects().size(), 1u);
}

// Poses below a transform are worked out when read: every change above (several with no read between,
// a new parent, a scale) reaches the pose, its inverse and its world version, however deep.
TEST_F(CoreTest, PosesBelowFollowEveryChangeAboveReadOrNot) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root->transform());
    mid->transform()->SetLocalPosition({0, 0, 10});
    auto* leaf = GameObject::Create("leaf", mid->transform());
    leaf->transform()->SetLocalPosition({1, 0, 0});
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(leaf->transform()->position(), {1, 0, 10}));
    (void)mid->transform()->worldToLocalMatrix();  // cached now
    uint64_t before = leaf->transform()->worldVersion();
    root->transform()->Translate({0, 0, -5}, Space::World);
    // A second move with no read in between must add to the first: z goes 10 - 5 - 5 = 0.
    root->transform()->Translate({0, 0, -5}, Space::World);
    EXPECT_GT(leaf->transform()->worldVersion(), before);
    EXPECT_TRUE(near(leaf->transform()->position(), {1, 0, 0}));
    // mid now sits at the origin, so the point maps to itself; the inverse cached earlier, at z
    // 10, would give z -10.
    EXPECT_TRUE(near(mid->transform()->InverseTransformPoint({1, 0, 0}), {1, 0, 0}));
    auto* other = GameObject::Create("other");
    other->transform()->SetPosition({100, 0, 0});
    before = leaf->transform()->worldVersion();
    mid->transform()->SetParent(other->transform(), false);
    EXPECT_GT(leaf->transform()->worldVersion(), before);
    // mid keeps its local (0, 0, 10) under the new parent: x is 100 + 1, z is 10.
    EXPECT_TRUE(near(leaf->transform()->position(), {101, 0, 10}));
    other->transform()->SetLocalScale({2, 2, 2});
    // The scale doubles the offsets below other but not its own position: x is 100 + 2 * 1, z is 2
    // * 10.
    EXPECT_TRUE(near(leaf->transform()->position(), {102, 0, 20}));
    EXPECT_TRUE(near(leaf->transform()->lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(near(mid->transform()->InverseTransformPoint({102, 0, 20}), {1, 0, 0}));
}

TEST_F(CoreTest, ComponentSearchesHonourInactive) {
    auto* root = GameObject::Create("root");
    auto* hidden = GameObject::Create("hidden", root->transform());
    hidden->SetActive(false);
    // deep is not switched off itself; it is inactive only through its parent.
    auto* deep = GameObject::Create("deep", hidden->transform());
    AddProbe(deep, "d");
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 1u);
    // The search starts at the object itself, so deep's own transform is found before its
    // parents'.
    EXPECT_EQ(deep->GetComponentInParent<Transform>(true), deep->transform());
    EXPECT_EQ(GameObject::Find("deep"), nullptr);  // name searches see active objects only
    // Unlike the search by name above, a path from a transform also reaches inactive objects.
    EXPECT_EQ(root->transform()->Find("hidden/deep"), deep->transform());
}

TEST_F(CoreTest, EulerRoundTrip) {
    for (glm::vec3 e :
         {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(45, 0, 350), glm::vec3(300, 120, 15)}) {
        glm::vec3 back = QuatToEuler(EulerToQuat(e));
        glm::quat a = EulerToQuat(e), b = EulerToQuat(back);
        // Rotations are compared, not angles, since different angle triples can describe the same
        // turn. The absolute value is needed because q and -q are the same rotation, with a dot
        // product of -1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
}
