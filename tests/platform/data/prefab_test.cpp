/*
 * Tests how JSON prefabs and scenes become live object hierarchies, and how live objects are
 * copied, serialized or built later. Small components are registered with named fields so that
 * prefab text can fill them. A typical test parses text or loads a fixture path into a template,
 * instantiates it and inspects the copy, while a LogCapture counts the warnings raised on the way.
 * The fixture points Resources at the test assets before a test and resets the roots after it.
 * AwakeProbe::seen and Later::take are static and outlive a test, so set-up clears the first and
 * the deferral test sets the second itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"

using namespace platform;

namespace pftest {

class Tint : public Behaviour {
  public:
    Color color;
};

// Carries one plain number and one object reference: speed shows whether a value was read or
// overridden, hub whether a reference landed inside the right copy.
class Spinner : public Behaviour {
  public:
    float speed = 0;
    Ref<GameObject> hub;
};

// Covers the reference kinds a field can have: a component, a transform, a template and a list of
// objects. In prefab text the first is written as a "ref" path plus a "component" name, the
// transform as a "ref" path alone, and the template as an "asset" path.
class Holder : public Behaviour {
  public:
    Ref<Spinner> spinner;
    Ref<Transform> tip;
    PrefabRef bomb;
    std::vector<Ref<GameObject>> wheels;
    int count = 0;
};

// Records what its Awake sees: the whole instance must exist, with its references set.
class AwakeProbe : public Behaviour {
  public:
    struct Seen {
        size_t objects;
        bool spinnerSet;
        int count;
        int awakeCalls;
    };
    // The list is a function-local static shared by all probes, so entries from several instances
    // line up in the order their Awake ran. Tests that count entries depend on it being cleared
    // first.
    static std::vector<Seen>& seen() {
        static std::vector<Seen> s;
        return s;
    }
    void Awake() override {
        auto* h = GetComponent<Holder>();
        // For a Cart instance this records 8 objects, a set spinner, count 4 and call 1. The
        // argument true takes in inactive objects, without which the hidden ones would be missing
        // from the 8. A count of -1 tells a missing Holder from one whose count stayed 0.
        seen().push_back({gameObject()->GetComponentsInChildren<Transform>(true).size(), h && h->spinner,
                          h ? h->count : -1, ++_awakes});
    }

  private:
    // Counts per instance, so an Awake that ran twice on the same component would record a 2.
    int _awakes = 0;
};

// Makes another copy of its own prefab (or of its object) from its Awake or its Start. The template is
// named by path, as a file cannot hold a loaded reference to itself.
class SelfMaker : public Behaviour {
  public:
    // Path of the template to load again; not used when copyObject is set.
    std::string self;
    bool fromAwake = false;
    bool copyObject = false;
    void Awake() override {
        if (fromAwake) Make();
    }
    void Start() override {
        if (!fromAwake) Make();
    }

  private:
    // The new copy carries the same component with the same settings, so its own Awake or Start
    // comes back here. Nothing in this class ends the chain: the test relies on Instantiate
    // refusing at its generation limit.
    void Make() {
        if (copyObject)
            Instantiate(gameObject());
        else
            Instantiate(Resources::Load<Prefab>(self));
    }
};

// Not registered: copies of live objects leave it out.
class Unlisted : public Behaviour {};

// Inert components: always, and while frozen.
class Marker : public Component {
  public:
    int mark = 0;
};
class Body : public Component {
  public:
    bool frozen = false;
};

// Keeps every child it is offered for later (or none, to build the same file whole).
class Later : public Behaviour, public ADeferChildren {
  public:
    // One switch for all instances, read at the moment a child is offered. A test that turns it
    // off must turn it on again before it wants children kept.
    static inline bool take = true;
    std::vector<DeferredChild> kept;
    // Returning false leaves the child to be built at once with the rest of the hierarchy.
    // Returning true means this component now holds the child, and it is built when someone calls
    // Build on it.
    bool Defer(DeferredChild child) override {
        if (!take) return false;
        kept.push_back(std::move(child));
        return true;
    }
};

}  // namespace pftest

using namespace pftest;

// The string given to Field is the key looked up in prefab text, so renaming one breaks the files
// that use it. The type name in those files goes without the namespace: "Tint", not
// "pftest::Tint".
PLATFORM_REGISTER_COMPONENT(pftest::Tint) {
    type.Field("color", &Tint::color);
}
PLATFORM_REGISTER_COMPONENT(pftest::Spinner) {
    type.Field("speed", &Spinner::speed).Field("hub", &Spinner::hub);
}
PLATFORM_REGISTER_COMPONENT(pftest::Holder) {
    type.Field("spinner", &Holder::spinner)
        .Field("tip", &Holder::tip)
        .Field("bomb", &Holder::bomb)
        .Field("wheels", &Holder::wheels)
        .Field("count", &Holder::count);
}
PLATFORM_REGISTER_COMPONENT(pftest::AwakeProbe) {}
PLATFORM_REGISTER_COMPONENT(pftest::Marker) {
    type.Inert().Field("mark", &Marker::mark);
}
PLATFORM_REGISTER_COMPONENT(pftest::Body) {
    // The predicate judges the component's JSON, before any Body exists. A missing "frozen" key
    // reads as false, the same as the member's default, so such a Body does not count as inert.
    type.InertWhen([](const Json& j) { return j.value("frozen", false); }).Field("frozen", &Body::frozen);
}
// Has no fields to fill; it is registered so that prefab text can name it as a component type.
PLATFORM_REGISTER_COMPONENT(pftest::Later) {}
PLATFORM_REGISTER_COMPONENT(pftest::SelfMaker) {
    // All three settings must be registered: a copy of a live object takes its values through
    // these fields, and an unregistered copyObject would fall back to false in the second
    // generation.
    type.Field("self", &SelfMaker::self)
        .Field("fromAwake", &SelfMaker::fromAwake)
        .Field("copyObject", &SelfMaker::copyObject);
}

namespace {

class PrefabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path is joined by literal concatenation, so COCKPIT_FIXTURES must expand to a string
        // literal.
        Resources::SetRoots({COCKPIT_FIXTURES "/data/assets"});
        AwakeProbe::seen().clear();
    }
    void TearDown() override { Resources::ResetRoots(); }

    // Gives null for a path that leads nowhere, so a test can assert on the object before it uses
    // it.
    static GameObject* Child(GameObject* go, std::string_view path) {
        Transform* t = go->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // GoogleTest makes a new fixture object for each test, so each test starts with its own engine
    // and scene.
    Engine engine;
};

// Counts lines of the "data" category at Warning or above. Lines of other categories do not
// disturb the tests that expect exactly zero or one.
int DataWarnings(const LogCapture& log) {
    int n = 0;
    for (auto& l : log.lines())
        if (l.category == "data" && l.level >= LogLevel::Warning) ++n;
    return n;
}

TEST_F(PrefabTest, NestedInstancesWithOverridesBuildIndependentCopies) {
    LogCapture log;
    PrefabRef cart = Resources::Load<Prefab>("Prefabs/Cart");
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->objectCount(), 8u);
    // Compares the handles, not the contents: the second load must return the very same template.
    EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Cart"), cart);  // parsed once, cached

    GameObject* a = Instantiate(cart);
    GameObject* b = Instantiate(cart);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(DataWarnings(log), 0) << (log.lines().empty() ? "" : log.lines()[0].message);

    // Awake ran once per instance, after the whole hierarchy and its references existed.
    ASSERT_EQ(AwakeProbe::seen().size(), 2u);
    for (auto& s : AwakeProbe::seen()) {
        // Equals the template's objectCount above, which shows that no object was still to be
        // created when Awake ran.
        EXPECT_EQ(s.objects, 8u);
        EXPECT_TRUE(s.spinnerSet);
        EXPECT_EQ(s.count, 4);
        EXPECT_EQ(s.awakeCalls, 1);
    }

    for (GameObject* go : {a, b}) {
        EXPECT_EQ(go->name(), "Cart");
        EXPECT_EQ(go->tag(), "Mecha");
        EXPECT_EQ(go->layer(), 9);
        EXPECT_EQ(go->transform()->localPosition(), glm::vec3(1, 2, 3));
        EXPECT_EQ(go->transform()->localScale(), glm::vec3(2));
        glm::vec3 fwd = go->transform()->forward();
        // Forward is +z when unrotated, as the half turn at the end of this test shows by giving
        // -1, so an x near 1 means the root was turned to face +x.
        EXPECT_NEAR(fwd.x, 1, 1e-5);

        GameObject* wl = Child(go, "WheelL");
        GameObject* wr = Child(go, "WheelR");
        ASSERT_TRUE(wl && wr && Child(go, "WheelR/Extra") && Child(go, "Body/Tip"));
        EXPECT_FALSE(Child(go, "Body/Tip")->activeSelf());
        EXPECT_EQ(wr->transform()->localPosition(), glm::vec3(1, 0, 0));  // the instance's pose wins
        EXPECT_EQ(wl->GetComponent<Spinner>()->speed, 1);
        EXPECT_EQ(wr->GetComponent<Spinner>()->speed, 5);                          // overridden
        EXPECT_EQ(wr->GetComponent<Tint>()->color, (Color{0.5f, 0.5f, 0.5f, 1}));  // added to the instance
        GameObject* hubR = Child(go, "WheelR/Hub");
        EXPECT_FALSE(hubR->activeSelf());
        EXPECT_EQ(hubR->GetComponent<Tint>()->color, (Color{0, 0, 1, 1}));
        EXPECT_FALSE(hubR->GetComponent<Tint>()->enabled());
        // The left wheel comes from the same nested file but keeps its own colour: overrides on
        // the right instance must not leak into the shared template.
        EXPECT_EQ(Child(go, "WheelL/Hub")->GetComponent<Tint>()->color, (Color{0, 1, 0, 1}));

        // References point inside their own copy, nested files' references inside their own instance.
        auto* h = go->GetComponent<Holder>();
        EXPECT_EQ(h->spinner.get(), wl->GetComponent<Spinner>());
        EXPECT_EQ(h->tip.get(), Child(go, "Body/Tip")->transform());
        ASSERT_EQ(h->wheels.size(), 3u);
        EXPECT_EQ(h->wheels[1].get(), wr);
        EXPECT_EQ(h->wheels[2].get(), hubR);
        // Both wheels come from one file with one reference path, so the path has to be resolved
        // against each nested instance and not against the Cart root.
        EXPECT_EQ(wl->GetComponent<Spinner>()->hub.get(), Child(go, "WheelL/Hub"));
        EXPECT_EQ(wr->GetComponent<Spinner>()->hub.get(), hubR);
        EXPECT_EQ(h->bomb, Resources::Load<Prefab>("Prefabs/Bomb"));
        EXPECT_EQ(go->GetComponent<Holder>()->typeName(), "Holder");
    }

    // Destroying one copy leaves the other whole.
    Holder* hb = b->GetComponent<Holder>();
    Destroy(a);
    // Destroy takes effect as frames run, so a frame must pass before the root count is checked.
    // DestroyImmediate, used in other tests, needs none.
    engine.RunFrames(1);
    EXPECT_EQ(engine.scene().rootGameObjects().size(), 1u);
    EXPECT_TRUE(hb->spinner && hb->tip && hb->wheels[0] && hb->wheels[2]);
    EXPECT_EQ(hb->spinner->hub.get(), Child(b, "WheelL/Hub"));

    // A template held by a field instantiates at a world pose under a parent.
    GameObject* bomb = Instantiate(hb->bomb, glm::vec3(0, 5, 0), EulerToQuat({0, 180, 0}), hb->tip.get());
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->transform()->parent(), hb->tip.get());
    // The parent sits under a Cart that is moved to (1, 2, 3), turned and scaled by 2. Reading
    // back y = 5 and x = 0 in world space shows that the given pose was converted to a local one
    // and not stored as it was.
    glm::vec3 p = bomb->transform()->position();
    EXPECT_NEAR(p.y, 5, 1e-4);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_EQ(bomb->tag(), "Item");
    EXPECT_EQ(bomb->layer(), 3);
    EXPECT_NEAR(bomb->transform()->forward().z, -1, 1e-4);
}

TEST_F(PrefabTest, SerializedInstancesReadBackAsTheSameHierarchy) {
    GameObject* a = Instantiate(Resources::Load<Prefab>("Prefabs/Cart"));
    Json text = SerializeObject(a);
    LogCapture log;
    PrefabRef again = Prefab::Parse(text, "serialized");
    ASSERT_TRUE(again);
    EXPECT_EQ(DataWarnings(log), 0) << (log.lines().empty() ? "" : log.lines()[0].message);
    GameObject* b = Instantiate(again);
    // Comparing the serialized text covers names, poses, fields and reference paths in one step.
    // The next check adds that the path leads to an object of b and not to one of a.
    EXPECT_EQ(SerializeObject(b), text);
    EXPECT_EQ(b->GetComponent<Holder>()->wheels[2].get(), Child(b, "WheelR/Hub"));
}

TEST_F(PrefabTest, LiveCopiesRemapInnerReferencesAndKeepOuterOnes) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Rig");
    GameObject* arm = GameObject::Create("Arm", root->transform());
    GameObject* hidden = GameObject::Create("Hidden", arm->transform());
    hidden->SetActive(false);
    arm->transform()->SetLocalPosition({0, 1, 0});
    root->SetTag("Player");
    auto* spin = arm->AddComponent<Spinner>();
    spin->speed = 3;
    spin->hub = hidden;
    auto* h = root->AddComponent<Holder>();
    h->spinner = spin;
    h->tip = arm->transform();
    // One target lies outside the hierarchy to be copied and one inside it, so a single list
    // exercises both rules: outer references stay, inner ones are remapped.
    h->wheels = {outside, hidden};
    h->count = 7;
    h->bomb = Resources::Load<Prefab>("Prefabs/Bomb");
    root->AddComponent<Unlisted>();
    root->AddComponent<AwakeProbe>();
    auto* tint = arm->AddComponent<Tint>();
    tint->SetEnabled(false);
    // Drops whatever the original's own probe recorded, so that the single entry expected below
    // belongs to the copy.
    AwakeProbe::seen().clear();

    LogCapture log;
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    GameObject* copy = Instantiate(root, glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(log.Count("unregistered type pftest::Unlisted", LogLevel::Warning), 1);
    EXPECT_EQ(copy->GetComponent<Unlisted>(), nullptr);
    ASSERT_EQ(AwakeProbe::seen().size(), 1u);
    EXPECT_TRUE(AwakeProbe::seen()[0].spinnerSet);
    EXPECT_EQ(AwakeProbe::seen()[0].count, 7);

    GameObject* arm2 = Child(copy, "Arm");
    GameObject* hidden2 = Child(copy, "Arm/Hidden");
    ASSERT_TRUE(arm2 && hidden2);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->transform()->position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(arm2->transform()->localPosition(), glm::vec3(0, 1, 0));
    EXPECT_FALSE(hidden2->activeSelf());
    EXPECT_FALSE(arm2->GetComponent<Tint>()->enabled());
    auto* h2 = copy->GetComponent<Holder>();
    EXPECT_EQ(h2->spinner.get(), arm2->GetComponent<Spinner>());
    EXPECT_EQ(h2->tip.get(), arm2->transform());
    EXPECT_EQ(h2->wheels[0].get(), outside);  // outside the copied hierarchy: unchanged
    EXPECT_EQ(h2->wheels[1].get(), hidden2);
    EXPECT_EQ(h2->bomb, h->bomb);
    EXPECT_EQ(arm2->GetComponent<Spinner>()->hub.get(), hidden2);
    EXPECT_EQ(arm2->GetComponent<Spinner>()->speed, 3);

    // A copy of a component returns the copy's matching component; a second copy logs nothing more.
    Spinner* spin3 = Instantiate(spin);
    ASSERT_TRUE(spin3);
    EXPECT_NE(spin3, spin);
    EXPECT_EQ(spin3->hub.get(), Child(spin3->gameObject(), "Hidden"));
    // Copying a component copies the object it sits on with its children, here Arm and Hidden. Arm
    // has a parent, yet the copy becomes a root, which is why "Hidden" is found directly below it.
    EXPECT_EQ(spin3->gameObject()->transform()->parent(), nullptr);
    EXPECT_EQ(log.Count("unregistered", LogLevel::Warning), 1);

    // Original untouched by destroying the copy.
    DestroyImmediate(copy);
    EXPECT_EQ(h->spinner.get(), spin);
    EXPECT_EQ(h->wheels[1].get(), hidden);
}

TEST_F(PrefabTest, FaultsInFilesAreLoggedOnceAndSkipped) {
    struct Case {
        const char* name;
        const char* text;
        bool loads;        // a prefab still comes out
        const char* line;  // the one warning expected
    } cases[] = {
        {"broken.json", R"({"name": "A", "children": [)", false, "broken.json"},
        {"notobject.json", R"([1, 2])", false, "must hold a JSON object"},
        {"type.json", R"({"name": "A", "components": [{"type": "Nope"}, {"type": "Spinner", "speed": 2}]})",
         true, "type.json: A: unknown component type 'Nope'"},
        {"field.json", R"({"name": "A", "components": [{"type": "Spinner", "sped": 2, "speed": 2}]})", true,
         "A: unknown field Spinner.sped"},
        {"value.json", R"({"name": "A", "components": [{"type": "Spinner", "speed": "fast"}]})", true,
         "A: Spinner.speed: expected a number, got a string"},
        {"ref.json",
         R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Spinner", "hub": {"ref": "C"}}]}]})",
         true, "A/B: Spinner.hub: no object at 'C'"},
        {"refcomp.json",
         R"({"name": "A", "components": [{"type": "Holder", "spinner": {"ref": "", "component": "Spinner"}}]})",
         true, "A: Holder.spinner: '' has no component Spinner"},
        {"asset.json",
         R"({"name": "A", "components": [{"type": "Holder", "bomb": {"asset": "Prefabs/Nope"}}]})", true,
         "Holder.bomb: no asset 'Prefabs/Nope' (Prefab)"},
        {"nested.json", R"({"name": "A", "children": [{"prefab": "Prefabs/Nope"}, {"name": "B"}]})", true,
         "A: prefab 'Prefabs/Nope' could not be loaded; skipped"},
        {"override.json",
         R"({"name": "A", "children": [{"prefab": "Prefabs/Wheel", "overrides": {"Rim": {"active": false}}}]})",
         true, "A/Wheel: overrides: no object at 'Rim'"},
        {"key.json", R"({"name": "A", "colour": 1})", true, "A: unknown key 'colour' ignored"},
        {"layer.json", R"({"name": "A", "layer": 40})", true,
         "A: layer: expected a whole number from 0 to 31"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The second argument is the name that log lines give for the text, which lets the cases
        // look for "type.json" or "broken.json".
        PrefabRef p = Prefab::ParseText(c.text, c.name);
        EXPECT_EQ(bool(p), c.loads) << c.name;
        // The total and the text are checked together: the expected line must appear, and no
        // second warning may follow from the same fault.
        EXPECT_EQ(DataWarnings(log), 1) << c.name;
        EXPECT_EQ(log.Count(c.line, LogLevel::Warning), 1)
            << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0].message);
        if (!p) continue;
        // What remains instantiates without further lines.
        GameObject* go = Instantiate(p);
        ASSERT_TRUE(go) << c.name;
        // The same capture is still running, so a total that stays at 1 shows that instantiating
        // does not report the parse fault again.
        EXPECT_EQ(DataWarnings(log), 1) << c.name;
    }

    // The valid parts stay.
    LogCapture log;
    // Index 3 is the "field.json" case, so inserting a row above it would change what is tested.
    // Its misspelt "sped" is dropped while the correct "speed" of 2 beside it is kept.
    GameObject* go = Instantiate(Prefab::ParseText(cases[3].text, "f.json"));
    EXPECT_EQ(go->GetComponent<Spinner>()->speed, 2);

    // A prefab that contains itself, and a broken file through Resources, each report once.
    log.Clear();
    PrefabRef loop = Resources::Load<Prefab>("Prefabs/Loop");
    ASSERT_TRUE(loop);
    EXPECT_EQ(
        log.Count("Prefabs/Loop.json: Loop/Inner: prefab 'Prefabs/Loop' contains itself", LogLevel::Warning),
        1);
    // The object that would have held the nested copy still exists, but stays without children;
    // that is where the recursion is cut.
    EXPECT_EQ(Instantiate(loop)->transform()->Find("Inner")->childCount(), 0);
    log.Clear();
    EXPECT_EQ(Resources::Load<Prefab>("Broken/Cut"), nullptr);
    // The second load gives null again without another warning, so a broken file asked for
    // repeatedly does not fill the log.
    EXPECT_EQ(Resources::Load<Prefab>("Broken/Cut"), nullptr);
    EXPECT_EQ(DataWarnings(log), 1);
    EXPECT_EQ(log.Count("Broken/Cut.json", LogLevel::Warning), 1);
    EXPECT_EQ(Instantiate(PrefabRef()), nullptr);
}

TEST_F(PrefabTest, LoadSceneReplacesTheSceneButKeepsPersistentRoots) {
    GameObject* kept = GameObject::Create("Framework");
    DontDestroyOnLoad(kept);
    GameObject::Create("Old");
    ASSERT_TRUE(LoadScene("Scenes/Test"));

    std::vector<std::string> names;
    for (GameObject* r : engine.scene().rootGameObjects()) names.push_back(r->name());
    // The order matters too: the persistent root comes first, then the roots from the scene file.
    // "Old" is gone because it was not marked persistent.
    EXPECT_EQ(names, (std::vector<std::string>{"Framework", "Game", "World", "Bomb"}));
    GameObject* game = GameObject::Find("Game");
    ASSERT_TRUE(game);
    // Scene references start with the name of a root.
    EXPECT_EQ(game->GetComponent<Holder>()->tip.get(), GameObject::Find("Spot")->transform());
    EXPECT_EQ(GameObject::Find("Bomb")->transform()->position(), glm::vec3(0, 1, 0));

    LogCapture log;
    EXPECT_FALSE(LoadScene("Scenes/Nope"));
    EXPECT_EQ(log.Count("no Prefab 'Scenes/Nope'", LogLevel::Warning), 1);
    // A scene that cannot be loaded leaves the current one in place: the four roots counted above
    // are still there.
    EXPECT_EQ(engine.scene().rootGameObjects().size(), 4u);
}

}  // namespace

TEST_F(PrefabTest, AFileNestedTooDeepIsRefusedWithOneLine) {
    // 20 000 objects, each the only child of the one before.
    std::string text;
    const int depth = 20000;
    // Each step opens an object and its children array, and the second loop closes both, so the
    // text is valid JSON whose only fault is its depth.
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += "{}";
    for (int i = 0; i < depth; ++i) text += "]}";
    LogCapture log;
    EXPECT_FALSE(Prefab::ParseText(text, "Prefabs/Deep"));
    EXPECT_EQ(log.Count("nested more than 100 deep; the file is not loaded", LogLevel::Warning), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    // Real depths load as before.
    std::string fine;
    for (int i = 0; i < 50; ++i) fine += R"({"name": "n", "children": [)";
    fine += "{}";
    for (int i = 0; i < 50; ++i) fine += "]}";
    PrefabRef p = Prefab::ParseText(fine, "Prefabs/Fine");
    ASSERT_TRUE(p);
    // The 50 named objects plus the empty innermost one, which counts as an object too.
    EXPECT_EQ(p->objectCount(), 51u);
}

TEST_F(PrefabTest, APrefabThatMakesItselfStopsWithOneLine) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that happen at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("self-maker-" + std::to_string(::getpid()));
    fs::create_directories(root / "Prefabs");
    struct Case {
        const char* name;
        const char* fields;
    } cases[] = {
        {"Start", R"("self": "Prefabs/MakerStart")"},
        {"Awake", R"("self": "Prefabs/MakerAwake", "fromAwake": true)"},
        {"Copy", R"("copyObject": true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = std::string("Maker") + c.name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before Resources reads it.
        std::ofstream(root / "Prefabs" / (file + ".json"))
            << R"({"name": "M", "components": [{"type": "SelfMaker", )" << c.fields << "}]}";
        Resources::SetRoots({root, COCKPIT_FIXTURES "/data/assets"});
        LogCapture log;
        PrefabRef maker = Resources::Load<Prefab>("Prefabs/" + file);
        ASSERT_TRUE(maker);
        // Measured anew for each case, so the difference below counts only the objects this case
        // made.
        size_t before = engine.scene().objectCount();
        Instantiate(maker);
        engine.RunFrames(5, 1.f / 60);
        // Generation 0 to the limit, then no more: the frames end, and memory stays put.
        EXPECT_EQ(engine.scene().objectCount() - before, 33u);
        EXPECT_EQ(
            log.Count("generations deep (an object that makes itself?); not instantiated", LogLevel::Error),
            1);
        for (GameObject* r : engine.scene().GetRootGameObjects())
            if (r->name() == "M") DestroyImmediate(r);
    }
    fs::remove_all(root);
}

// An asset that names itself through a field recursed until the stack ran out, at every launch. The loop
// is refused where it closes, with one line naming it, and everything else of the files loads.
TEST_F(PrefabTest, ACycleOfAssetReferencesIsRefusedWithOneLineNamingIt) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("asset-cycle-" + std::to_string(::getpid()));
    fs::create_directories(root / "Prefabs");
    auto write = [&](const std::string& name, const std::string& body) {
        std::ofstream(root / "Prefabs" / (name + ".json")) << body;
    };
    // Builds a file whose Holder has a plain count beside the asset reference. The count shows
    // later that refusing the reference does not cost the component its other fields.
    auto holder = [](const std::string& name, const std::string& target) {
        return R"({"name": ")" + name +
               R"(", "components": [{"type": "Holder", "count": 3, "bomb": {"asset": "Prefabs/)" + target +
               R"("}}]})";
    };
    write("Bomb", holder("Bomb", "Bomb"));
    write("A", holder("A", "B"));
    write("B", holder("B", "A"));
    // Mixes the two ways one file can pull in another: Outer nests Inner as a child, and Inner
    // points back to Outer through an asset field. The loop check has to follow both.
    write("Outer", R"({"name": "Outer", "children": [{"prefab": "Prefabs/Inner"}]})");
    write("Inner", holder("Inner", "Outer"));
    struct Case {
        const char* load;
        // The chain starts at the file being loaded and ends at the name that closes the loop, so
        // the first and last entries are the same.
        const char* chain;
    } cases[] = {
        {"Prefabs/Bomb", "Prefabs/Bomb -> Prefabs/Bomb"},
        {"Prefabs/A", "Prefabs/A -> Prefabs/B -> Prefabs/A"},
        {"Prefabs/Outer", "Prefabs/Outer -> Prefabs/Inner -> Prefabs/Outer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        // Only the temporary folder is a root here. The shared test assets also hold a
        // Prefabs/Bomb, which must not be found in place of the one written above.
        Resources::SetRoots({root});
        LogCapture log;
        PrefabRef p = Resources::Load<Prefab>(c.load);
        ASSERT_TRUE(p) << "the file itself is sound";
        EXPECT_EQ(log.Count(std::string("a cycle of asset references: ") + c.chain), 1);
        EXPECT_EQ(DataWarnings(log), 1);
        GameObject* go = Instantiate(p);
        ASSERT_TRUE(go);
        // Searches children as well, because in the Outer case the Holder sits on the nested Inner
        // and not on the root.
        auto* h = go->GetComponentInChildren<Holder>(true);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->count, 3) << "the rest of the component is kept";
        EXPECT_EQ(DataWarnings(log), 1) << "instantiating adds nothing";
        DestroyImmediate(go);
    }
    fs::remove_all(root);
}

// A root that builds children later is offered exactly the inert instances that nothing in its file points
// at and that add nothing of their own; each builds later as it would have been built with the rest.
TEST_F(PrefabTest, InertChildrenWaitForTheRootThatDefersThemAndBuildTheSameLater) {
    // Far and Turned may wait: they change only name, pose, scale or layer. Of the others, Aimed
    // is the target of the Holder's tip, Marked adds a component, Overridden changes an inner
    // object, and Bare is not a prefab instance. Course has a position of its own so that a child
    // built under the wrong parent shows up.
    const char* text = R"({"name": "Level", "components": [{"type": "Later"},
        {"type": "Holder", "tip": {"ref": "Course/Aimed"}}],
      "children": [{"name": "Course", "position": [0, 0, 5], "children": [
        {"prefab": "Prefabs/Post", "name": "Far", "position": [2, 0, 300], "scale": [1, 3, 1]},
        {"prefab": "Prefabs/Post", "name": "Turned", "rotation": [0, 90, 0], "layer": 6},
        {"prefab": "Prefabs/Post", "name": "Aimed"},
        {"prefab": "Prefabs/Post", "name": "Marked", "components": [{"type": "Marker", "mark": 2}]},
        {"prefab": "Prefabs/Post", "name": "Overridden", "overrides": {"Cap": {"layer": 2}}},
        {"prefab": "Prefabs/Swing", "name": "Falls"},
        {"prefab": "Prefabs/Wheel", "name": "Runs"},
        {"name": "Bare", "components": [{"type": "Marker"}]}]}]})";
    LogCapture log;
    PrefabRef level = Prefab::ParseText(text, "level.json");
    ASSERT_TRUE(level);

    // With deferral refused, the same template is built in one go. This copy is the reference that
    // the late-built children are compared with.
    Later::take = false;
    GameObject* whole = Instantiate(level);
    Later::take = true;
    GameObject* lazy = Instantiate(level);
    ASSERT_TRUE(whole && lazy);
    EXPECT_EQ(DataWarnings(log), 0) << (log.lines().empty() ? "" : log.lines()[0].message);

    auto& kept = lazy->GetComponent<Later>()->kept;
    // Children are kept in the order of the file, so index 0 is Far and index 1 is Turned in the
    // checks below.
    ASSERT_EQ(kept.size(), 2u);  // Far and Turned
    EXPECT_EQ(kept[0].prefab(), Resources::Load<Prefab>("Prefabs/Post"));
    Transform* course = lazy->transform()->Find("Course");
    for (const char* built : {"Aimed", "Marked", "Overridden", "Falls", "Runs", "Bare"})
        EXPECT_TRUE(course->Find(built)) << built;
    EXPECT_FALSE(course->Find("Far"));
    // This is why a referenced child cannot wait: the field must point at a real object as soon as
    // the instance exists.
    EXPECT_EQ(lazy->GetComponent<Holder>()->tip.get(), course->Find("Aimed"));
    EXPECT_EQ(kept[0].parent(), course);
    EXPECT_EQ(kept[0].localPosition(), glm::vec3(2, 0, 300));
    EXPECT_EQ(kept[0].localScale(), glm::vec3(1, 3, 1));
    EXPECT_EQ(kept[1].localPosition(), glm::vec3(0, 1, 0));  // the template's own
    glm::vec3 e = QuatToEuler(kept[1].localRotation());
    EXPECT_NEAR(e.y, 90, 1e-3);

    for (const DeferredChild& c : kept) {
        GameObject* go = c.Build();
        ASSERT_TRUE(go);
        // Finds the counterpart by name, which works because the names under Course are unique and
        // Build applies the instance's own name.
        GameObject* twin = whole->transform()->Find("Course/" + go->name())->gameObject();
        EXPECT_EQ(SerializeObject(go), SerializeObject(twin)) << go->name();
        // World position adds what the serialized text of the child does not hold, its place under
        // the parent: Far at z 300 below Course at z 5 must end at z 305 in both copies.
        EXPECT_EQ(go->transform()->position(), twin->transform()->position());
    }

    // Its parent gone, a waiting child builds nothing.
    Later::take = true;
    GameObject* gone = Instantiate(level);
    // Taken by value, because the list it comes from belongs to a component that the next line
    // destroys. The copy must then notice that its parent is gone, giving null instead of a
    // dangling pointer.
    DeferredChild orphan = gone->GetComponent<Later>()->kept.at(0);
    engine.scene().DestroyImmediate(gone);
    EXPECT_EQ(orphan.parent(), nullptr);
    EXPECT_EQ(orphan.Build(), nullptr);
}
