/*
 * Checks the camera rig: where its two placements put it, which of its two cameras shows, and how
 * a shake moves the main camera and then lets it go. Each test starts from one small rig, built in
 * a batch and run for one frame. Time advances in fixed steps of 1/60 s, so shake durations are
 * counted in frames. Rest means exact equality with the camera's starting local position, which a
 * finished shake must restore.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/vhbehaviour.h"
#include "levels/cam.h"
#include "platform/core/core.h"
#include "platform/render/camera.h"

using namespace Varnholt;
using namespace platform;

namespace {

constexpr float kDt = 1.f / 60.f;
const glm::vec3 kRest{0, 13, -15};

// The rig as the main scene has it: the main camera with its shake, and a hidden chest camera.
struct CamTest : ::testing::Test {
    Engine engine;
    Cam* cam = nullptr;
    Camera* main = nullptr;
    Camera* chest = nullptr;
    CameraShake* shake = nullptr;

    // cameraShake is not assigned here: the closing assertions show that after the first frame the
    // rig has found the shake and put itself in CAM. CAM is static, so a rig left from an earlier
    // test is dropped first.
    void SetUp() override {
        VHBehaviour::CAM.reset();
        engine.scene().BeginBatch();
        auto* rig = GameObject::Create("CameraRig");
        cam = rig->AddComponent<Cam>();
        auto* m = GameObject::Create("Main Camera", rig->transform());
        m->transform()->SetLocalPosition(kRest);
        main = m->AddComponent<Camera>();
        shake = m->AddComponent<CameraShake>();
        auto* c = GameObject::Create("ChestCamera", rig->transform());
        c->SetActive(false);
        chest = c->AddComponent<Camera>();
        cam->vhCamera = main;
        cam->CameraChest = chest;
        engine.scene().EndBatch();
        engine.Frame(kDt);
        ASSERT_EQ(VHBehaviour::CAM.get(), cam);
        ASSERT_EQ(cam->cameraShake.get(), shake);
    }
    glm::vec3 CamPos() const { return main->transform()->localPosition(); }
    float Offset() const { return glm::length(CamPos() - kRest); }
    // Runs frames until the camera is back at rest; returns how many frames it was off it, and the largest
    // distance from rest it reached.
    std::pair<int, float> Shaking(int maxFrames = 60) {
        // A first frame already at rest gives {0, 0}, and a camera that does not come back gives
        // maxFrames. The comparison is exact, so a camera left slightly off counts as still
        // shaking.
        int frames = 0;
        float far = 0;
        for (int i = 0; i < maxFrames; ++i) {
            engine.Frame(kDt);
            if (CamPos() == kRest) break;
            ++frames;
            far = std::max(far, Offset());
        }
        return {frames, far};
    }
};

}  // namespace

TEST_F(CamTest, RigPlacementsMoveTheRigAndTiltTheMainCamera) {
    struct Case {
        const char* name;
        void (Cam::*place)();
        glm::vec3 rig, tilt;
    } cases[] = {
        {"CamInit", &Cam::CamInit, {0, 0, 0}, {30, 0, 0}},
        {"CamBoss", &Cam::CamBoss, Cam::kBossRig, {Cam::kBossTilt, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a wrong position and a wrong yaw and roll, so a placement that leaves one of
        // them alone fails.
        cam->transform()->SetPosition({4, 4, 4});
        main->transform()->SetLocalEulerAngles({0, 45, 10});
        (cam->*c.place)();
        glm::vec3 p = cam->transform()->position(), e = main->transform()->localEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], c.rig[i], 1e-5f);
            EXPECT_NEAR(e[i], c.tilt[i], 1e-3f);
        }
        EXPECT_EQ(CamPos(), kRest) << "the camera keeps its place on the rig";
    }
}

TEST_F(CamTest, ChestCameraShowsExactlyWhenAsked) {
    for (bool isChest : {true, false, true, false}) {
        cam->ShowChestCamera(isChest);
        EXPECT_EQ(main->gameObject()->activeSelf(), !isChest);
        EXPECT_EQ(chest->gameObject()->activeSelf(), isChest);
    }
}

TEST_F(CamTest, PresetsJitterForTheirDurationWithinTheirRadiusThenRestExactly) {
    // Twelve frames of 1/60 s make 0.2 s; the spare frame in the longer cases allows for rounding
    // as the steps add up.
    struct Case {
        const char* name;
        void (Cam::*shake)();
        float radius;
        int minFrames, maxFrames;  // at 60 frames per second
    } cases[] = {
        {"CamShakeLight", &Cam::CamShakeLight, 0.1f, 1, 1},  // shorter than one frame
        {"CamShakeHeavy", &Cam::CamShakeHeavy, 0.35f, 6, 7},
        {"CamShakeHard", &Cam::CamShakeHard, 0.35f, 12, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (cam->*c.shake)();
        auto [frames, far] = Shaking();
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        EXPECT_GT(far, 0.f);
        EXPECT_LE(far, c.radius + 1e-5f);
        engine.RunFrames(3, kDt);
        EXPECT_EQ(CamPos(), kRest);
    }
}

TEST_F(CamTest, NewShakeReplacesTheRunningOne) {
    cam->CamShakeHard();
    engine.RunFrames(5, kDt);
    ASSERT_GT(Offset(), 0.f);
    cam->CamShake(0.05f, 0.01f);  // three frames more, not the hard shake's seven on top
    auto [frames, far] = Shaking();
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4);
    // The hard shake may reach 0.35, so staying within 0.01 shows that the radius was replaced
    // along with the duration.
    EXPECT_LE(far, 0.01f + 1e-5f);
    EXPECT_EQ(CamPos(), kRest);
}

TEST_F(CamTest, TimeScaleZeroHoldsTheCameraWhereTheLastJitterPutIt) {
    cam->CamShakeHard();
    engine.RunFrames(3, kDt);
    Time::SetTimeScale(0);
    const glm::vec3 held = CamPos();
    ASSERT_NE(held, kRest);
    // Twenty frames are more than the shake has left (12 - 3 = 9), so one that ignored the time
    // scale would be over by now. The same nine, give or take one, are expected once time runs
    // again.
    engine.RunFrames(20, kDt);
    EXPECT_EQ(CamPos(), held);
    Time::SetTimeScale(1);
    auto [frames, far] = Shaking();
    EXPECT_GE(frames, 8) << "the shake goes on where it stopped";
    EXPECT_LE(frames, 10);
    EXPECT_EQ(CamPos(), kRest);
}
