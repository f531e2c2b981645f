// The renderer's components read from and write to prefab JSON through the type registry.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/meshrenderer.h"

namespace platform {
namespace {

// Looks up each key of the JSON object on the component's runtime type and lets the field found
// read the value. It stops at the first failure with false, and fields read before that keep their
// new values. Keys missing from the object are not visited, so those fields stay as they were.
bool ReadAll(Component& c, const Json& j, ReadContext& ctx) {
    const TypeInfo* t = Registry::TypeOf(c);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t->FindField(it.key());
        // An unknown key is an error here, so a misspelt name in a test's JSON fails the test
        // instead of being skipped.
        if (!f) {
            ctx.error = "no field " + it.key();
            return false;
        }
        if (!f->Read(c, it.value(), ctx)) return false;
    }
    return true;
}

// Writes all the fields the type lists, whether or not they were ever set. Indexing `out` by name
// creates the slot that the field then fills, so the result has the shape ReadAll takes.
Json WriteAll(const Component& c) {
    WriteContext wc;
    Json out = Json::object();
    for (const FieldInfo* f : Registry::TypeOf(c)->fields()) f->Write(c, out[f->name()], wc);
    return out;
}

TEST(RenderRegistration, ComponentsRoundTripThroughJson) {
    Engine engine;
    GameObject* go = GameObject::Create("Mecha");
    ASSERT_TRUE(Registry::Find("SkinnedMeshRenderer"));
    EXPECT_TRUE(Registry::Find("SkinnedMeshRenderer")->IsA(*Registry::Find("MeshRenderer")));

    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    ReadContext rc("mecha.json");
    // The second material and the second part leave members out on purpose: the checks below
    // expect their defaults.
    ASSERT_TRUE(ReadAll(*skin, Json::parse(R"({
        "mesh": "Capsule",
        "materials": [{"name": "SkinCharacter", "color": [1, 0.5, 0]}, {"name": "Metal"}],
        "parts": [{"bone": "Body/Head", "mesh": "Sphere", "material": 1, "position": [0, 1, 0],
                   "rotation": [0, 90, 0], "scale": [2, 2, 2]},
                  {"mesh": "Cylinder"}]})"),
                        rc))
        << rc.error;
    EXPECT_EQ(skin->mesh, PrimitiveType::Capsule);
    ASSERT_EQ(skin->materials.size(), 2u);
    EXPECT_EQ(skin->materials[0].name, "SkinCharacter");
    // Three numbers were given for the colour, so alpha comes out as 1.
    EXPECT_EQ(skin->materials[0].color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(skin->materials[1].color, Color{});  // left out: white
    ASSERT_EQ(skin->parts.size(), 2u);
    EXPECT_EQ(skin->parts[0].bone, "Body/Head");
    EXPECT_EQ(skin->parts[0].mesh, PrimitiveType::Sphere);
    EXPECT_EQ(skin->parts[0].scale, glm::vec3(2));
    EXPECT_EQ(skin->parts[1].bone, "");
    EXPECT_EQ(skin->parts[1].scale, glm::vec3(1));

    Json written = WriteAll(*skin);
    EXPECT_EQ(written["parts"][0]["mesh"], "Sphere");
    auto* copy = GameObject::Create("Copy")->AddComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(ReadAll(*copy, written, rc)) << rc.error;
    // Comparing the two written forms covers every listed field, including those not checked one
    // by one above, such as a part's rotation.
    EXPECT_EQ(WriteAll(*copy), written);

    auto* cam = go->AddComponent<Camera>();
    ASSERT_TRUE(ReadAll(*cam,
                        Json::parse(R"({"fieldOfView": 40, "clearColor": "#102030", "clearFlags": "DepthOnly",
                                              "depth": 2, "cullingMask": 6})"),
                        rc))
        << rc.error;
    EXPECT_EQ(cam->fieldOfView, 40.f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::DepthOnly);
    // 6 is binary 110: layers 1 and 2.
    EXPECT_EQ(cam->cullingMask, 6u);
    // The middle pair of "#102030" is hex 20, which is 32 of 255.
    EXPECT_NEAR(cam->clearColor.g, 32 / 255.f, 1e-6);

    auto* light = go->AddComponent<Light>();
    ASSERT_TRUE(ReadAll(*light, Json::parse(R"({"intensity": 0.5, "ambientColor": [0.1, 0.2, 0.3]})"), rc));
    EXPECT_EQ(light->intensity, 0.5f);
    EXPECT_EQ(light->ambientColor.b, 0.3f);
}

// Calls Read on the field itself, not through ReadAll, so the reason checked is the field's own.
TEST(RenderRegistration, BadMaterialsAndPartsAreRefusedWithAReason) {
    Engine engine;
    auto* skin = GameObject::Create("Mecha")->AddComponent<SkinnedMeshRenderer>();
    const FieldInfo* materials = Registry::TypeOf(*skin)->FindField("materials");
    const FieldInfo* parts = Registry::TypeOf(*skin)->FindField("parts");
    struct Case {
        const FieldInfo* field;
        const char* json;
        // Needs only to occur somewhere within the error text.
        const char* reason;
    };
    const Case cases[] = {
        {materials, R"([{"name": "A", "colour": [1, 0, 0]}])", "unknown member 'colour'"},
        {materials, R"([{"color": "red"}])", "color: expected a colour"},
        {materials, R"(["Metal"])", "expected an object"},
        {parts, R"([{"mesh": "Cone"}])", "no enum value named 'Cone'"},
        {parts, R"([{"scale": [1, 2]}])", "scale: expected an array of 3 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new context for each case, so an error left by an earlier one cannot satisfy the
        // search.
        ReadContext rc("mecha.json");
        EXPECT_FALSE(c.field->Read(*skin, Json::parse(c.json), rc));
        EXPECT_NE(rc.error.find(c.reason), std::string::npos) << rc.error;
    }
    // Refused values leave the fields as they were.
    ASSERT_EQ(skin->materials.size(), 1u);
    // All the cases read into the same component, so one check after the loop covers them: had the
    // first case stored its half-read material, the name here would be "A".
    EXPECT_EQ(skin->materials[0].name, "Default");
    EXPECT_TRUE(skin->parts.empty());
}

}  // namespace
}  // namespace platform
