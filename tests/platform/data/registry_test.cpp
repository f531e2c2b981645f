/*
 * Registers an enum and two component types, then drives them through the registry to check lookup
 * by name, JSON reading and writing, refusal of bad values, and copying. ReadAll and WriteAll go
 * through a component's registered fields, so the tests seldom name a field's C++ type. References
 * travel as paths: LiveScope turns a path into an object below a root on reading, and a
 * WriteContext holds the root that paths are written from. Each test creates an Engine before it
 * makes any game object.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"

using namespace platform;

namespace regtest {

enum class Mode { Idle, Run, Fly };
// Has no registered names, unlike Mode, so its values pass through JSON as numbers: 1 reads as B
// and B is written as 1.
enum class Raw { A, B };

class Part : public Behaviour {
  public:
    float weight = 1;
    std::string label;
};

class Gadget : public Part {
  public:
    int count = 0;
    bool on = false;
    double precise = 0;
    Mode mode = Mode::Idle;
    Raw raw = Raw::A;
    glm::vec3 offset{0};
    glm::vec2 size{0};
    glm::vec4 rect{0};
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    std::vector<int> steps;
    std::map<std::string, double> values;
    std::vector<std::vector<float>> grid;
    Ref<GameObject> target;
    Ref<Part> part;
    std::vector<Ref<Transform>> points;

    float speed() const { return _speed; }
    void SetSpeed(float s) {
        _speed = s;
        ++setCalls;
    }
    // Not registered, so it never shows up in JSON. It lets a test tell a call of SetSpeed from a
    // direct write to _speed.
    int setCalls = 0;

  private:
    float _speed = 0;
};

}  // namespace regtest

using regtest::Gadget;
using regtest::Mode;
using regtest::Part;

// These strings are the JSON form of the values: "Fly" reads as Mode::Fly, and a name not listed
// here, such as "Swim", is refused.
PLATFORM_REGISTER_ENUM(regtest::Mode, {{"Idle", Mode::Idle}, {"Run", Mode::Run}, {"Fly", Mode::Fly}});

PLATFORM_REGISTER_COMPONENT(regtest::Part) {
    type.Field("weight", &Part::weight).Field("label", &Part::label);
}

PLATFORM_REGISTER_COMPONENT(regtest::Gadget) {
    // Puts Part's two fields ahead of the ones added below, so "count" lands at index 2.
    type.Base<Part>()
        .Field("count", &Gadget::count)
        .Field("on", &Gadget::on)
        .Field("precise", &Gadget::precise)
        .Field("mode", &Gadget::mode)
        .Field("raw", &Gadget::raw)
        .Field("offset", &Gadget::offset)
        .Field("size", &Gadget::size)
        .Field("rect", &Gadget::rect)
        .Field("turn", &Gadget::turn)
        .Field("tint", &Gadget::tint)
        .Field("steps", &Gadget::steps)
        .Field("values", &Gadget::values)
        .Field("grid", &Gadget::grid)
        .Field("target", &Gadget::target)
        .Field("part", &Gadget::part)
        .Field("points", &Gadget::points)
        .Property("speed", &Gadget::speed, &Gadget::SetSpeed)
        .ReadOnly("doubled", [](const Gadget& g) { return g.count * 2; });
}

namespace {

// Resolves paths below one live root, as an instantiated file does.
class LiveScope : public RefScope {
  public:
    explicit LiveScope(GameObject* root) : _root(root) {}
    // The empty path means the root itself, so {"ref": ""} is a valid reference and not a missing
    // one. Other paths are followed down from the root, as "Arm/Hand" is; null tells the reader
    // that nothing is there.
    GameObject* FindObject(std::string_view path) const override {
        if (path.empty()) return _root;
        Transform* t = _root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }

  private:
    // Borrowed: the root must outlive the scope.
    GameObject* _root;
};

// The keys of j decide what is read, so fields it doesn't mention keep their values. It stops at
// the first unknown key or refused value, and fields read before that stay changed. The
// component's type must be registered, as the TypeInfo is used unchecked.
bool ReadAll(Component& c, const Json& j, ReadContext& ctx) {
    const TypeInfo* t = Registry::TypeOf(c);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t->FindField(it.key());
        if (!f || !f->Read(c, it.value(), ctx)) return false;
    }
    return true;
}

Json WriteAll(const Component& c, WriteContext& ctx) {
    Json out = Json::object();
    // out[name] creates the member and Write fills it in. Read-only fields are included, which is
    // why "doubled" has to be erased before the result can be read back.
    for (const FieldInfo* f : Registry::TypeOf(c)->fields()) f->Write(c, out[f->name()], ctx);
    return out;
}

}  // namespace

TEST(Registry, TypesAreFoundByNameAndCarryTheirNameAndBaseFields) {
    Engine engine;
    // The type is registered as regtest::Gadget but found without its namespace.
    const TypeInfo* gadget = Registry::Find("Gadget");
    const TypeInfo* part = Registry::Find<Part>();
    ASSERT_TRUE(gadget && part);
    EXPECT_EQ(gadget->base(), part);
    EXPECT_TRUE(gadget->IsA(*part));
    EXPECT_FALSE(part->IsA(*gadget));
    // Base fields first, then the type's own.
    ASSERT_GE(gadget->fields().size(), 3u);
    EXPECT_EQ(gadget->fields()[0]->name(), "weight");
    // Part's weight and label take indices 0 and 1. The size check above keeps this index in
    // range.
    EXPECT_EQ(gadget->fields()[2]->name(), "count");
    EXPECT_FALSE(gadget->FindField("doubled")->writable());
    EXPECT_TRUE(gadget->FindField("target")->hasRefs());
    // A list counts as holding references when its elements are references; the list of ints below
    // does not.
    EXPECT_TRUE(gadget->FindField("points")->hasRefs());
    EXPECT_FALSE(gadget->FindField("steps")->hasRefs());

    // A component added in code and one made by the registry both carry the registered name.
    GameObject* go = GameObject::Create("g");
    EXPECT_EQ(go->AddComponent<Gadget>()->typeName(), "Gadget");
    EXPECT_EQ(go->AddComponent(gadget->Create())->typeName(), "Gadget");
    EXPECT_EQ(go->AddComponent<Behaviour>()->typeName(), "");
}

TEST(Registry, FieldsRoundTripThroughJson) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* arm = GameObject::Create("Arm", root->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    auto* handPart = hand->AddComponent<Part>();
    auto* g = root->AddComponent<Gadget>();

    Json in = Json::parse(R"({
        "weight": 2.5, "label": "box", "count": 7, "on": true, "precise": 0.125, "mode": "Fly", "raw": 1,
        "offset": [1, 2, 3], "size": [4, 5], "rect": [1, 2, 3, 4], "turn": [0, 90, 0], "tint": "#FF000080",
        "steps": [3, 1, 2], "values": {"a": 1.5, "b": -2}, "grid": [[1], [2, 3]],
        "target": {"ref": "Arm/Hand"}, "part": {"ref": "Arm/Hand", "component": "Part"},
        "points": [{"ref": "Arm"}, {"ref": ""}, null], "speed": 4.5})");
    LiveScope scope(root);
    ReadContext rc("test.json", &scope);
    ASSERT_TRUE(ReadAll(*g, in, rc)) << rc.error;

    EXPECT_EQ(g->weight, 2.5f);
    EXPECT_EQ(g->mode, Mode::Fly);
    EXPECT_EQ(g->raw, regtest::Raw::B);
    EXPECT_EQ(g->size, glm::vec2(4, 5));
    glm::vec3 fwd = g->turn * glm::vec3(0, 0, 1);  // 90 degrees about y turns +z to +x
    EXPECT_NEAR(fwd.x, 1, 1e-5);
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so 128/255, about 0.502.
    EXPECT_NEAR(g->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(g->tint.r, 1.f);
    EXPECT_EQ(g->target.get(), hand);
    EXPECT_EQ(g->part.get(), handPart);
    ASSERT_EQ(g->points.size(), 3u);
    EXPECT_EQ(g->points[0].get(), arm->transform());
    // The empty path resolves to Root, and because the element is a Ref<Transform> the result is
    // Root's transform.
    EXPECT_EQ(g->points[1].get(), root->transform());
    EXPECT_FALSE(g->points[2]);
    EXPECT_EQ(g->speed(), 4.5f);
    EXPECT_EQ(g->setCalls, 1);  // the setter ran, not a write around it

    WriteContext wc{root};
    Json out = WriteAll(*g, wc);
    // Computed by the getter from the count of 7 read above.
    EXPECT_EQ(out["doubled"], 14);
    EXPECT_EQ(out["mode"], "Fly");
    EXPECT_EQ(out["raw"], 1);  // an enum without names is written as its number
    EXPECT_EQ(out["tint"][3].get<float>(), 128 / 255.f) << out["tint"];  // shortest text that reads back
    EXPECT_EQ(out["part"], Json::parse(R"({"ref": "Arm/Hand", "component": "Part"})"));
    // Rotations are written as angles in degrees, y at index 1. The trip through a quaternion
    // costs some precision, hence the tolerance.
    EXPECT_NEAR(out["turn"][1].get<double>(), 90, 1e-3);
    EXPECT_EQ(out["precise"], 0.125);
    EXPECT_EQ(out["weight"].dump(), "2.5");

    // Written JSON reads back into an equal component (read-only fields are skipped).
    out.erase("doubled");
    // The copy sits under Root, but rc still resolves from Root, so "Arm/Hand" leads both gadgets
    // to the same hand.
    auto* copy = GameObject::Create("Copy", root->transform())->AddComponent<Gadget>();
    ASSERT_TRUE(ReadAll(*copy, out, rc)) << rc.error;
    EXPECT_EQ(WriteAll(*copy, wc), WriteAll(*g, wc));

    // A reference outside the written hierarchy is written as null.
    WriteContext armOnly{arm};
    // Paths are relative to the context's root: Hand is "Arm/Hand" from Root but just "Hand" from
    // Arm.
    EXPECT_EQ(WriteAll(*g, armOnly)["target"], Json::parse(R"({"ref": "Hand"})"));
    // points[1] is Root's transform, which lies above Arm.
    EXPECT_TRUE(WriteAll(*g, armOnly)["points"][1].is_null());
}

TEST(Registry, BadValuesAreRefusedWithAReasonAndLeaveTheFieldAlone) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject::Create("Arm", root->transform());
    auto* g = root->AddComponent<Gadget>();
    // A known value, so that the check after the loop can show that none of the five refused
    // "count" rows wrote anything.
    g->count = 3;
    const TypeInfo* t = Registry::TypeOf(*g);
    LiveScope scope(root);
    struct Case {
        const char* field;
        const char* json;
        const char* reason;
    } cases[] = {
        {"count", R"("seven")", "expected a number"},
        {"count", "1.5", "whole number"},
        // Numbers beyond the field's type would convert to anything at all.
        {"count", "1e40", "out of range"},
        {"count", "-3000000000", "out of range"},
        {"count", "18446744073709551615", "out of range"},
        {"mode", "1e12", "out of range"},
        {"on", R"("yes")", "true or false"},
        {"mode", R"("Swim")", "no enum value named 'Swim'"},
        {"offset", "[1, 2]", "array of 3 numbers"},
        {"tint", R"("#12345")", "colour"},
        {"steps", R"([1, "x"])", "[1]: expected a number"},
        {"values", R"({"a": true})", "[\"a\"]: expected a number"},
        {"target", R"({"ref": "Nowhere"})", "no object at 'Nowhere'"},
        {"part", R"({"ref": "Arm"})", "has no component"},
        {"target", R"("Arm")", "expected a reference"},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps one case's error from satisfying the next.
        ReadContext rc("t.json", &scope);
        EXPECT_FALSE(t->FindField(c.field)->Read(*g, Json::parse(c.json), rc)) << c.field << " " << c.json;
        EXPECT_NE(rc.error.find(c.reason), std::string::npos) << c.field << ": " << rc.error;
    }
    EXPECT_EQ(g->count, 3);
}

TEST(Registry, DecodedValuesApplyManyTimesAndCopiesRemapReferences) {
    Engine engine;
    const TypeInfo* t = Registry::Find("Gadget");
    // Has no scope, so a reference can be decoded but not looked up yet. The lookup waits for
    // Apply, which gets a context with a scope.
    ReadContext parse("t.json");
    auto count = t->FindField("count")->Decode(Json(5), parse);
    auto target = t->FindField("target")->Decode(Json::parse(R"({"ref": "Child"})"), parse);
    ASSERT_TRUE(count && target);
    EXPECT_EQ(t->FindField("count")->Decode(Json("x"), parse), nullptr);

    // The same decoded values build two independent instances, references into their own copy.
    GameObject* roots[2];
    for (GameObject*& r : roots) {
        r = GameObject::Create("R");
        GameObject::Create("Child", r->transform());
        auto* g = r->AddComponent<Gadget>();
        // Each root gets its own scope, so the one decoded path "Child" finds a different object
        // each time.
        LiveScope scope(r);
        ReadContext rc("t.json", &scope);
        EXPECT_TRUE(count->Apply(*g, rc));
        EXPECT_TRUE(target->Apply(*g, rc));
    }
    auto* g0 = roots[0]->GetComponent<Gadget>();
    auto* g1 = roots[1]->GetComponent<Gadget>();
    EXPECT_EQ(g0->count, 5);
    EXPECT_EQ(g0->target.get(), roots[0]->transform()->Find("Child")->gameObject());
    EXPECT_EQ(g1->target.get(), roots[1]->transform()->Find("Child")->gameObject());

    // Copy with a remap: references into the copied hierarchy follow it, others stay.
    struct Swap : RemapContext {
        Object* from;
        Object* to;
        // Matches by exact pointer and returns everything else unchanged, so only references to
        // the object in from are redirected.
        Object* Map(Object* o) const override { return o == from ? to : o; }
    } remap;
    remap.from = g0->target.get();
    remap.to = roots[1];
    // This transform is not the object being mapped, so it must come through the copy as it is.
    g0->points = {roots[1]->transform()};
    for (const FieldInfo* f : t->fields()) f->Copy(*g0, *g1, &remap);
    // Before the copy this pointed at the second root's own Child, so the new value can only come
    // from the remap.
    EXPECT_EQ(g1->target.get(), roots[1]);
    EXPECT_EQ(g1->points[0].get(), roots[1]->transform());
    EXPECT_EQ(g1->count, 5);
}
