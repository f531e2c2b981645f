// The renderer drawing real frames offscreen: what a camera shows, what hides things, batching, colours.
#include <cstdio>
#include <filesystem>

#include "platform/render/sprite.h"
#include "render_fixture.h"

namespace platform::test {
namespace {

// Builds small scenes, runs one engine frame through the fixture's Render and judges the result
// from the pixels read back or from the renderer's counters, which describe the latest drawn
// frame. Each test gets its own engine, window and scene. Pixel checks either take the centre,
// where the main object is placed, or project a world point with WorldToScreenPoint and read it
// with AtScreen, which flips y because frames are stored from the top row. Tests that compare
// exact colours add a flat light first.
class RendererTest : public RenderTest {};

TEST_F(RendererTest, AttachesToAGles3Context) {
    EXPECT_TRUE(renderer->attached());
    EXPECT_NE(renderer->glVersion().find("OpenGL ES 3"), std::string::npos) << renderer->glVersion();
    EXPECT_FALSE(renderer->glRenderer().empty());
}

TEST_F(RendererTest, RedCubeBeforeTheCameraOnBlue) {
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    Frame f = Render();
    ASSERT_EQ(f.width, kWidth);
    ASSERT_EQ(f.height, kHeight);
    EXPECT_TRUE(IsRed(f.Centre()));
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_TRUE(IsBlue(f.At(x, y))) << "corner " << x << "," << y;
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_EQ(renderer->stats().cameras, 1);
}

// Each case hides one thing of the fixture scene; `blueBackground` says whether a camera still clears.
struct HideCase {
    // Names the case in the failure trace.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // camera and the cube as arguments.
    void (*hide)(Camera*, MeshRenderer*);
    bool blueBackground;
};

TEST_F(RendererTest, HiddenOrDisabledThingsDrawNothing) {
    const HideCase cases[] = {
        {"camera object hidden", [](Camera* c, MeshRenderer*) { c->gameObject()->SetActive(false); }, false},
        {"camera disabled", [](Camera* c, MeshRenderer*) { c->SetEnabled(false); }, false},
        {"camera destroyed", [](Camera* c, MeshRenderer*) { DestroyImmediate(c->gameObject()); }, false},
        {"cube object hidden", [](Camera*, MeshRenderer* r) { r->gameObject()->SetActive(false); }, true},
        {"cube renderer disabled", [](Camera*, MeshRenderer* r) { r->SetEnabled(false); }, true},
        {"cube's parent hidden",
         [](Camera*, MeshRenderer* r) { r->transform()->parent()->gameObject()->SetActive(false); }, true},
        {"cube destroyed", [](Camera*, MeshRenderer* r) { Destroy(r->gameObject()); }, true},
    };
    for (const HideCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left something hidden or destroyed, and a leftover camera or cube
        // would spoil the counts.
        engine.scene().Clear();
        Camera* cam = MakeCamera();
        MeshRenderer* cube = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
        // Every case gets the parent, so that the one hiding it has something to reach. It sits at
        // the origin and does not move the cube.
        cube->transform()->SetParent(GameObject::Create("Parent")->transform());
        // Proves the cube was visible beforehand, so an empty frame afterwards comes from the
        // hiding.
        ASSERT_TRUE(IsRed(Render().Centre()));
        c.hide(cam, cube);
        engine.Frame(1.f / 60.f);  // deferred destruction lands at the end of this frame
        Frame f = Render();
        if (c.blueBackground) {
            EXPECT_TRUE(IsBlue(f.Centre()));
        } else {
            // With no camera nothing clears to blue, and the frame must be black rather than keep
            // the red cube of the frame before.
            EXPECT_TRUE(IsBlack(f.Centre()));
            EXPECT_TRUE(IsBlack(f.At(0, 0)));
            EXPECT_EQ(renderer->stats().cameras, 0);
        }
        // Holds for both kinds of case: a cube without a camera costs no draw call either.
        EXPECT_EQ(renderer->stats().drawCalls, 0);
    }
}

TEST_F(RendererTest, ShowingAgainDrawsAgain) {
    MakeCamera();
    MeshRenderer* cube = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    cube->gameObject()->SetActive(false);
    EXPECT_TRUE(IsBlue(Render().Centre()));
    cube->gameObject()->SetActive(true);
    EXPECT_TRUE(IsRed(Render().Centre()));
}

// The engine's axes on screen: +z ahead, +x to the right, +y up; a turned camera sees what lies behind.
TEST_F(RendererTest, CameraLooksAlongItsForwardAxis) {
    // The checks below ask for channels above 200 and below 30, which needs material colours
    // unchanged by shading.
    MakeFlatLight();
    Camera* cam = MakeCamera();
    MakeMesh(PrimitiveType::Cube, {1.2f, 0, 4}, {1, 0, 0, 1}, "Right");
    MakeMesh(PrimitiveType::Cube, {0, 2.f, 4}, {0, 1, 0, 1}, "Up");
    MakeMesh(PrimitiveType::Cube, {0, 0, -4}, {1, 1, 0, 1}, "Behind");
    Frame f = Render();
    glm::vec3 right = cam->WorldToScreenPoint({1.2f, 0, 4}), up = cam->WorldToScreenPoint({0, 2.f, 4});
    EXPECT_GT(right.x, kWidth / 2.f);
    // The cube lies at the camera's own height, so it projects to the middle row, 80 of 160.
    EXPECT_NEAR(right.y, kHeight / 2.f, 1.f);
    EXPECT_GT(up.y, kHeight / 2.f);
    EXPECT_TRUE(IsRed(f.AtScreen(right.x, right.y)));
    Rgba g = f.AtScreen(up.x, up.y);
    EXPECT_TRUE(g.g > 200 && g.r < 30);
    EXPECT_TRUE(IsBlue(f.Centre()));  // the yellow cube behind is not seen

    // Half a turn about y points the camera along -z, at the yellow cube. Yellow is red and green
    // without blue, so it cannot be mistaken for the background.
    cam->transform()->SetEulerAngles({0, 180, 0});
    f = Render();
    Rgba c = f.Centre();
    EXPECT_TRUE(c.r > 200 && c.g > 200 && c.b < 30) << c.r << "," << c.g << "," << c.b;
    // Turned around, +x of the world is on the left.
    EXPECT_LT(cam->WorldToScreenPoint({1.2f, 0, -4}).x, kWidth / 2.f);
}

TEST_F(RendererTest, PitchedCameraLooksDown) {
    // The game's camera rig tilts its camera 30 degrees about x to look down at the mecha.
    MakeFlatLight();
    Camera* cam = MakeCamera({0, 3, -5.2f});
    // The camera is 3 up and 5.2 back, and 5.2 * tan(30) is about 3, so the centre of the view
    // passes through the origin. A positive angle about x tilts it down; the opposite sign would
    // miss the sphere.
    cam->transform()->SetEulerAngles({30, 0, 0});
    MakeMesh(PrimitiveType::Sphere, {0, 0, 0}, {1, 0, 0, 1});
    EXPECT_TRUE(IsRed(Render().Centre()));
}

TEST_F(RendererTest, ScreenPointsAndRaysAgree) {
    Camera* cam = MakeCamera({1, 2, -3});
    cam->transform()->SetEulerAngles({10, 20, 0});
    for (glm::vec3 p : {glm::vec3{1, 2, 5}, {3, 1, 4}, {-1, 3, 8}}) {
        // The z of the screen point carries the depth, which ScreenToWorldPoint needs to find the
        // same point again along the ray.
        glm::vec3 s = cam->WorldToScreenPoint(p);
        glm::vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f);
        CameraRay ray = cam->ScreenPointToRay({s.x, s.y});
        // Measured from the ray's own origin, so the check holds wherever along the line the ray
        // starts. A dot product of 0.9999 allows about 0.8 degrees.
        glm::vec3 toP = glm::normalize(p - ray.origin);
        EXPECT_GT(glm::dot(toP, ray.direction), 0.9999f);
    }
    // Switched on a camera already used in perspective: both conversions must follow the new
    // projection at once.
    cam->orthographic = true;
    glm::vec3 s = cam->WorldToScreenPoint({2, 2, 6});
    EXPECT_NEAR(glm::distance(cam->ScreenToWorldPoint(s), glm::vec3(2, 2, 6)), 0.f, 1e-3f);
}

TEST_F(RendererTest, NearerObjectsHideFartherOnes) {
    MakeCamera();
    // Created far-last and near-last: depth, not drawing order, decides.
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    MakeMesh(PrimitiveType::Sphere, {0, 0, 6}, {0, 1, 0, 1});
    EXPECT_TRUE(IsRed(Render().Centre()));
    // The red cube was made before the far sphere and also before this near one. Winning against
    // the first and losing to the second rules out any fixed drawing order.
    MakeMesh(PrimitiveType::Sphere, {0, 0, 2}, {0, 1, 0, 1});
    Rgba c = Render().Centre();
    EXPECT_TRUE(c.g > 150 && c.r < 60);
}

TEST_F(RendererTest, ManyObjectsOfOneMeshShareADrawCall) {
    MakeCamera({0, 0, -20});
    // A grid of 20 columns and 10 rows, x from -5 to 4.5 and y from -2.5 to 2, all within view of
    // the camera at z = -20. Two colours alternate, so colour must travel with the instance and
    // not split the batch.
    for (int i = 0; i < 200; ++i)
        MakeMesh(PrimitiveType::Cube, {float(i % 20) * 0.5f - 5, float(i / 20) * 0.5f - 2.5f, 0},
                 {float(i % 2), 0.5f, 0, 1});
    Render();
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_EQ(renderer->stats().instances, 200);
    // Only ten positions for thirty spheres: three share each place and still count as three
    // instances. The second mesh adds one draw call.
    for (int i = 0; i < 30; ++i) MakeMesh(PrimitiveType::Sphere, {float(i % 10) - 5, 3, 0}, {0, 1, 0, 1});
    Render();
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().instances, 230);
}

TEST_F(RendererTest, ObjectsOutsideTheViewAreNotDrawn) {
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    MakeMesh(PrimitiveType::Cube, {50, 0, 3}, {1, 0, 0, 1});
    MakeMesh(PrimitiveType::Cube, {0, 0, -3}, {1, 0, 0, 1});
    MakeMesh(PrimitiveType::Cube, {0, 0, 2000}, {1, 0, 0, 1});  // beyond the far plane
    Render();
    // One is left of the four: the others lie off to the side, behind the camera and past the far
    // plane. The instance count shows they were dropped before drawing, which pixels alone could
    // not.
    EXPECT_EQ(renderer->stats().instances, 1);
}

// A long row under a moving parent, most of it behind the camera (a level's obstacles passed): what is in
// front is drawn and nothing else, as the parent moves either way, as one far behind is moved in front
// within the row or given another parent there, and as some are hidden from the middle of the row.
TEST_F(RendererTest, ALongRowDrawsWhatIsInFrontWhateverChangesUnderIt) {
    MakeCamera();
    GameObject* map = GameObject::Create("map");
    GameObject* row = GameObject::Create("row", map->transform());
    std::vector<MeshRenderer*> cubes;
    for (int i = 0; i < 300; ++i) {
        MeshRenderer* r = MakeMesh(PrimitiveType::Cube, {0, 0, -499.5f + 2.f * float(i)}, {1, 0, 0, 1});
        r->transform()->SetParent(row->transform(), true);
        cubes.push_back(r);
    }
    auto inFront = [&] {
        int n = 0;
        for (MeshRenderer* r : cubes)
            if (r->gameObject()->activeInHierarchy() && r->transform()->position().z > 0) ++n;
        return n;
    };
    auto check = [&](const char* step) {
        Render();
        EXPECT_EQ(renderer->stats().instances, inFront()) << step;
    };
    check("built");
    ASSERT_EQ(inFront(), 50);
    map->transform()->Translate({0, 0, -50});
    check("the map moved on");
    cubes[3]->transform()->SetLocalPosition({0, 0, 20});
    check("one far behind moved in front within the row");
    GameObject* ahead = GameObject::Create("ahead");
    ahead->transform()->SetPosition({0, 0, 30});
    cubes[5]->transform()->SetParent(ahead->transform(), false);
    check("one far behind given a parent in front");
    for (int i = 260; i < 280; ++i) cubes[size_t(i)]->gameObject()->SetActive(false);
    check("some in front hidden");
    map->transform()->Translate({0, 0, 120});
    check("the map moved back");
    for (int i = 260; i < 280; ++i) cubes[size_t(i)]->gameObject()->SetActive(true);
    check("shown again");
}

TEST_F(RendererTest, MirroredObjectsStillShowTheirOutside) {
    MakeCamera();
    // Lit from the camera's side: the near face is bright, the far face (seen if culling were wrong) dark.
    Light* light = GameObject::Create("Sun")->AddComponent<Light>();
    // A face turned away from the light gets only this, about 51 of 255, far from the 250 asked
    // for below.
    light->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    light->color = {1, 1, 1, 1};
    MeshRenderer* cube = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    EXPECT_GT(Render().Centre().r, 250);
    // The first three scales have an odd number of negative axes, which reverses the winding of
    // the triangles, so culling has to be reversed with it. The last is not mirrored but uneven,
    // and must not dim the near face.
    for (glm::vec3 scale : {glm::vec3{-1, 1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, 1, 2}}) {
        cube->transform()->SetLocalScale(scale);
        EXPECT_GT(Render().Centre().r, 250) << scale.x << "," << scale.y << "," << scale.z;
    }
    // Squashed to nothing: not drawn at all.
    cube->transform()->SetLocalScale({0, 1, 1});
    EXPECT_TRUE(IsBlue(Render().Centre()));
}

TEST_F(RendererTest, HighDynamicRangeColoursKeepTheirHue) {
    MakeFlatLight();
    MakeCamera();
    MeshRenderer* cube = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {2.f, 1.f, 0.f, 1});
    Rgba c = Render().Centre();
    // Dividing by the largest channel turns (2, 1, 0) into (1, 0.5, 0), hence 255, 128, 0. Cutting
    // each channel off at 1 would give 255, 255, 0, yellow instead of orange.
    EXPECT_EQ(c.r, 255);
    EXPECT_NEAR(c.g, 128, 2);
    EXPECT_LT(c.b, 3);
    cube->SetColor({0.5f, 0.25f, 0, 1});  // in range: drawn as it is
    c = Render().Centre();
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.g, 64, 2);
}

TEST_F(RendererTest, LightBrightensFacesTurnedToIt) {
    MakeCamera({0, 0, -3});
    Light* light = GameObject::Create("Sun")->AddComponent<Light>();
    light->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    light->color = {1, 1, 1, 1};
    MakeMesh(PrimitiveType::Cube, {0, 0, 0}, {1, 1, 1, 1});
    // Shining along +z, like the camera looks: straight onto the face the camera sees.
    light->transform()->SetEulerAngles({0, 0, 0});
    int bright = Render().Centre().r;
    // Shining along -z: onto the back of the cube, the camera sees the unlit front.
    light->transform()->SetEulerAngles({0, 180, 0});
    int dark = Render().Centre().r;
    // 0.2 * 255 is 51: light from behind adds nothing, but must not take away from the ambient
    // part either.
    EXPECT_NEAR(dark, 51, 3);  // ambient only
    EXPECT_GT(bright, 250);
}

TEST_F(RendererTest, BlendedMaterialsShowWhatIsBehind) {
    MakeFlatLight();
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 0.5f});
    Rgba c = Render().Centre();
    // Half red over blue gives 0.5 * 255, about 128, in both channels. Were the cube's back face
    // blended too, red would rise to about 191 and blue fall to 64.
    EXPECT_NEAR(c.r, 128, 3);
    EXPECT_NEAR(c.b, 128, 3);
}

TEST_F(RendererTest, CamerasDrawInDepthOrderAndByLayer) {
    MakeFlatLight();
    Camera* back = MakeCamera({0, 0, 0}, "Back");
    back->depth = -1;
    Camera* front = MakeCamera({0, 0, 0}, "Front");
    // Keeps the colours of the camera before it but clears the depth. Otherwise the green cube at
    // 10 would be hidden by the depth the red one left at 3.
    front->clearFlags = CameraClearFlags::DepthOnly;
    // The two masks are complements, so each cube is drawn by exactly one camera.
    front->cullingMask = 1u << 5;
    back->cullingMask = ~(1u << 5);
    MeshRenderer* world = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    MeshRenderer* overlay = MakeMesh(PrimitiveType::Cube, {0, 0, 10}, {0, 1, 0, 1});
    overlay->gameObject()->SetLayer(5);
    // The front camera draws later and only layer 5: its far green cube covers the near red one.
    Rgba c = Render().Centre();
    EXPECT_TRUE(c.g > 200 && c.r < 30) << c.r << "," << c.g;
    EXPECT_EQ(renderer->stats().cameras, 2);
    // Below the back camera's -1, so the order swaps. The green cube is drawn first and then lost
    // to the back camera's full clear.
    front->depth = -2;  // now the back camera clears over it
    c = Render().Centre();
    EXPECT_TRUE(IsRed(c));
    (void)world;
}

TEST_F(RendererTest, MainCameraIsTheTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera({0, 0, 0}, "Other");
    // An untagged camera is no substitute, even when it is the only one.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* tagged = MakeCamera({0, 0, 0}, "Main");
    tagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->gameObject()->SetActive(false);
    // A tagged camera on an inactive object does not count, and the untagged one does not step in.
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

TEST_F(RendererTest, SkinnedPartsFollowTheirBonesWithTheirMaterials) {
    MakeFlatLight();
    Camera* cam = MakeCamera({0, 0, -6});
    GameObject* model = GameObject::Create("Pilot");
    GameObject* arm = GameObject::Create("Arm", model->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    hand->transform()->SetLocalPosition({0, -1, 0});
    auto* skin = model->AddComponent<SkinnedMeshRenderer>();
    skin->materials = {{"SkinCharacter", {1, 0, 0, 1}}, {"Metal", {0, 1, 0, 1}}};
    // Each part gives its bone, mesh, material index, position, rotation and scale. The bone is a
    // path below the skin's object, without that object's own name; an empty path is the object
    // itself, so the red cube sits at (0, 1, 0).
    skin->parts = {{"", PrimitiveType::Cube, 0, {0, 1, 0}, {0, 0, 0}, {1, 1, 1}},
                   {"Arm/Hand", PrimitiveType::Sphere, 1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                   {"Missing/Bone", PrimitiveType::Cube, 0, {}, {}, {1, 1, 1}}};
    // Projects with the camera as it is at the time of the call, so it suits frames taken before
    // the camera moves.
    auto at = [&](const Frame& f, glm::vec3 p) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        return f.AtScreen(s.x, s.y);
    };
    Frame f = Render();
    EXPECT_EQ(renderer->stats().instances, 2);  // the missing bone draws nothing
    EXPECT_TRUE(IsRed(at(f, {0, 1, 0})));
    Rgba hc = at(f, {0, -1, 0});
    EXPECT_TRUE(hc.g > 200 && hc.r < 30);

    // Animating the bone moves its part; recolouring a material by name recolours its parts.
    arm->transform()->SetLocalPosition({1.2f, 0, 0});
    skin->FindMaterial("SkinCharacter")->color = {1, 1, 0, 1};
    f = Render();
    Rgba moved = at(f, {1.2f, -1, 0});
    EXPECT_TRUE(moved.g > 200 && moved.r < 30);
    // The old place is empty again: the part moved and was not drawn twice.
    EXPECT_TRUE(IsBlue(at(f, {0, -1, 0})));
    Rgba body = at(f, {0, 1, 0});
    EXPECT_TRUE(body.r > 200 && body.g > 200 && body.b < 30);

    hand->SetActive(false);  // a hidden bone hides its part
    Render();
    EXPECT_EQ(renderer->stats().instances, 1);
}

TEST_F(RendererTest, ScreenshotWritesTheLastFrame) {
    std::string path = (std::filesystem::temp_directory_path() / "render_test_shot.png").string();
    // A file left by an earlier run would make the check that nothing was written fail.
    std::filesystem::remove(path);
    {
        // The inner scope ends this capture before the second one starts, so each counts only its
        // own warnings.
        LogCapture log;
        EXPECT_FALSE(renderer->Screenshot(path));
        EXPECT_EQ(log.Count("no frame was drawn", LogLevel::Warning), 1);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    Frame f = Render();
    ASSERT_TRUE(renderer->Screenshot(path));
    int w = 0, h = 0;
    std::vector<uint8_t> png;
    ASSERT_TRUE(LoadImageFile(path, w, h, png));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // PNG is lossless, so the decoded file must match the frame byte for byte, alpha and row order
    // included.
    EXPECT_EQ(png, f.pixels);
    std::filesystem::remove(path);

    LogCapture log;
    EXPECT_FALSE(renderer->Screenshot("/nonexistent-dir/shot.png"));
    EXPECT_EQ(log.Count("cannot write", LogLevel::Warning), 1);
}

TEST_F(RendererTest, FramesOnDemandAreDrawnForTheScreenshot) {
    renderer->SetDrawEveryFrame(false);
    MakeCamera();
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    // The engine still runs its frames; only the drawing is left out.
    engine.RunFrames(3);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(renderer->ReadPixels(px, w, h));  // nothing drawn by the frames
    std::string path = (std::filesystem::temp_directory_path() / "render_test_demand.png").string();
    // Draws the frame itself, since none exists to be saved.
    ASSERT_TRUE(renderer->Screenshot(path));
    ASSERT_TRUE(LoadImageFile(path, w, h, px));
    Frame f{w, h, px};
    EXPECT_TRUE(IsRed(f.Centre()));
    EXPECT_TRUE(IsBlue(f.At(0, 0)));
    std::filesystem::remove(path);
}

TEST_F(RendererTest, MultisampledFramesResolveForReading) {
    MakeCamera();
    MeshRenderer* cube = MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {1, 0, 0, 1});
    // Turned by 45 degrees, the edges cut across the pixel grid. Upright edges could fall between
    // pixels and leave almost nothing to blend.
    cube->transform()->SetEulerAngles({0, 0, 45});
    // Pixels along the cube's slanted edges that blend red and blue.
    auto blended = [](const Frame& f) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                Rgba c = f.At(x, y);
                // Adds 1 for a pixel with middling amounts of both red and blue. The pure cube and
                // background colours each lack one of them and are not counted.
                n += c.r > 40 && c.r < 215 && c.b > 40 && c.b < 215;
            }
        return n;
    };
    EXPECT_EQ(blended(Render()), 0);  // offscreen frames are not multisampled by default
    // Changed after a frame was already drawn, so the next one must use a new render target with 4
    // samples.
    renderer->SetMultisampling(4);
    Frame f = Render();
    EXPECT_TRUE(IsRed(f.Centre()));
    EXPECT_TRUE(IsBlue(f.At(0, 0)));
    EXPECT_GT(blended(f), 10);
}

TEST_F(RendererTest, ClosingTheWindowDetachesTheRenderer) {
    MakeCamera();
    Render();
    window.Close();
    // Closing the window is enough; the test never detaches the renderer itself.
    EXPECT_FALSE(renderer->attached());
    engine.Frame(1.f / 60.f);  // draws nothing, touches no dead context
    std::vector<uint8_t> px;
    int w, h;
    EXPECT_FALSE(renderer->ReadPixels(px, w, h));
}

}  // namespace
}  // namespace platform::test
