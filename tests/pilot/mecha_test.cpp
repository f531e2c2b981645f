// The mecha: set-up, footsteps and shockwaves, the panel halves, recolouring and the chase-aware charge.
#include <glm/geometric.hpp>

#include "levels/cam.h"
#include "pilot_world.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/meshrenderer.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

// The tests call the mecha's methods directly and judge them by what they leave behind: children
// of the map, colliders, sounds and animator values. The world they act in, with its loading,
// stepping and obstacles, comes from PilotWorld.
class MechaTest : public PilotWorld {
  protected:
    // Copies of the shockwave effect under the map, in creation order.
    std::vector<GameObject*> ShockwaveFx() {
        // Looks at the map's direct children only, where the footstep test expects one copy for
        // each footfall.
        std::vector<GameObject*> out;
        for (Transform* c : mapT()->children())
            if (c->gameObject()->name() == "FxShockwave") out.push_back(c->gameObject());
        return out;
    }
    // An obstacle counts as flung when its collider is off and its body is free on all axes; both
    // are required. The object must have a Collider and a Rigidbody, as neither is checked for
    // null.
    static bool Flung(GameObject* o) {
        return !o->GetComponent<Collider>()->enabled() &&
               o->GetComponent<Rigidbody>()->constraints() == RigidbodyConstraints::None;
    }
};

}  // namespace

TEST_F(MechaTest, SetUpAttachesTheSpeedEffectAndShowsBothPanelHalves) {
    Load();
    // Switched on by hand first: otherwise the check for false at the end could pass without the
    // new mecha having changed anything.
    Physics::IgnoreLayerCollision(Mecha::kMechaLayer, Mecha::kObstacleLayer, true);
    NextLevel({});
    ASSERT_TRUE(player()->EffectFx);
    Transform* fx = player()->EffectFx->transform();
    EXPECT_EQ(fx->parent(), mecha()->transform());
    EXPECT_NEAR(glm::distance(fx->localPosition(), glm::vec3(0, 5, -3)), 0, 1e-5);
    EXPECT_FALSE(player()->EffectFx->isPlaying());
    EXPECT_EQ(mecha()->animator.get(), mecha()->GetComponent<Animator>());
    EXPECT_TRUE(mecha()->Button->activeSelf());
    EXPECT_TRUE(mecha()->Control->activeSelf());
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Mecha::kMechaLayer, Mecha::kObstacleLayer))
        << "a new mecha lets the obstacles hit it again";
    EXPECT_EQ(mecha()->life(), 2);
}

// Sounds and shake need the Playing state and a map without a boss; the shockwave depends on its
// flag alone and so also runs at Home and on a boss map. That is why the table holds the two
// expectations apart.
TEST_F(MechaTest, FootstepsByStateMapAndShockwaveFlag) {
    struct Case {
        const char* name;
        bool playing;
        bool boss;
        bool shockwave;
        bool sounds;  // the big footstep and the light shake
    };
    const std::vector<Case> cases = {
        {"walking", true, false, false, true},
        {"walking with shockwaves", true, false, true, true},
        {"at Home", false, false, true, false},
        {"on a boss map", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapSpec spec;
        spec.boss = c.boss;
        Load(spec);
        if (c.playing) Play();
        // With the animator off, the feet also keep their pose, so their positions can be compared
        // with those of the effects afterwards.
        mecha()->animator->SetEnabled(false);  // the test calls the footfalls itself
        mecha()->shockwave = c.shockwave;
        std::vector<GameObject*> obstacles;
        // Four obstacles at x = -4, -1, 2 and 5 and z = 12, 18, 24 and 30, near enough ahead for
        // the shockwaves to reach all of them.
        for (int i = 0; i < 4; ++i)
            obstacles.push_back(AddObstacle({float(i * 3 - 4), 5, 12 + 6.f * float(i)}));
        Frames(1);
        // Drops the sounds of loading and starting play, so a BigFootstep heard later comes from
        // the calls below.
        ForgetSounds();
        CameraShake* shake = VHBehaviour::CAM->cameraShake.get();
        // Starts from zero, so a positive duration right after the first footfall was set by it.
        shake->shakeDuration = 0;
        for (int i = 0; i < 4; ++i) {
            mecha()->FootStep();
            EXPECT_EQ(shake->shakeDuration > 0, c.sounds);
            Frames(1);
        }
        EXPECT_EQ(Played("BigFootstep"), c.sounds);
        std::vector<GameObject*> fx = ShockwaveFx();
        ASSERT_EQ(fx.size(), c.shockwave ? 4u : 0u);
        for (size_t i = 0; i < fx.size(); ++i) {
            // The right foot steps first, so even indices belong to it. The effect appears 2 below
            // the foot.
            Transform* foot = (i % 2 == 0 ? mecha()->FootR : mecha()->FootL).get();
            glm::vec3 expected = foot->position() - glm::vec3(0, 2, 0);
            // The effects travel with the map: compare across it.
            EXPECT_NEAR(fx[i]->transform()->position().x, expected.x, 1e-3) << "right, left, right, left";
            EXPECT_NEAR(fx[i]->transform()->position().y, expected.y, 1e-3);
        }
        for (GameObject* o : obstacles) EXPECT_EQ(Flung(o), c.shockwave);
    }
}

TEST_F(MechaTest, WalkingClipCallsTheFootfalls) {
    Load();
    Play();
    ForgetSounds();
    // 40 frames are 0.8 s, longer than the half second between footfalls, so at least one falls
    // inside wherever the cycle starts.
    Frames(40);  // the walk cycle has a footfall every half second
    EXPECT_TRUE(Played("BigFootstep"));
    mecha()->shockwave = true;
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        bool right = mecha()->isRightFeet();
        Frames(1);
        // Each change of foot between two frames is one footfall. 60 frames are 1.2 s, or 2.4 half
        // seconds, so 2 or 3 footfalls fit depending on where the walk cycle stands at the start.
        steps += mecha()->isRightFeet() != right;
    }
    EXPECT_GE(steps, 2) << "1.2 s of walking";
    EXPECT_LE(steps, 3);
}

TEST_F(MechaTest, ShockwaveFlingsWhatIsOnTheObstacleLayerInsideItsBox) {
    Load();
    GameObject* inside = AddObstacle({5, 3, 30});
    GameObject* ahead = AddObstacle({0, 3, 45});   // beyond 40 ahead
    GameObject* aside = AddObstacle({16, 3, 20});  // beyond 12.5 to the side
    GameObject* other = AddObstacle({-5, 3, 20});
    // Well inside the box, so only its layer can spare it.
    other->SetLayer(0);
    Frames(1);
    glm::vec3 start = inside->transform()->position();
    // Centre and half sizes: the box covers x from -12.5 to 12.5, y from 0 to 15 and z from 0 to
    // 40. The obstacle at (5, 3, 30) is in, z = 45 and x = 16 are out.
    mecha()->Shockwave({0, 7.5f, 20}, {12.5f, 7.5f, 20});
    EXPECT_TRUE(Flung(inside));
    EXPECT_FALSE(Flung(ahead));
    EXPECT_FALSE(Flung(aside));
    EXPECT_FALSE(Flung(other));
    Frames(50);
    glm::vec3 moved = inside->transform()->position() - start;
    // Compares horizontal directions only, with the mecha at the origin. A dot product above 0.9
    // allows about 25 degrees of deviation from straight away.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec3(moved.x, 0, moved.z)),
                       glm::normalize(glm::vec3(start.x, 0, start.z))),
              0.9f)
        << "pushed away from the mecha";
    EXPECT_GT(glm::length(moved), 5);
    // Together with the 50 frames above this makes 5.2 s, just past the 5 s of shrinking.
    Frames(210);
    EXPECT_NEAR(inside->transform()->localScale().x, 0, 1e-4) << "shrunk to nothing in 5 s";
    EXPECT_FALSE(inside->destroyPending()) << "not destroyed";

    // Nothing in the box: nothing happens.
    mecha()->Shockwave({0, 7.5f, -200}, {1, 1, 1});
    EXPECT_FALSE(Flung(ahead));
}

// Both halves show after set-up. The first switch leaves the buttons, and from then on the halves
// alternate.
TEST_F(MechaTest, SwitchModeShowsOneHalfAfterTheOther) {
    Load();
    mecha()->SwitchMode();
    EXPECT_TRUE(mecha()->Button->activeSelf());
    EXPECT_FALSE(mecha()->Control->activeSelf());
    mecha()->SwitchMode();
    EXPECT_FALSE(mecha()->Button->activeSelf());
    EXPECT_TRUE(mecha()->Control->activeSelf());
    EXPECT_TRUE(Played("SelectSwitch"));
}

TEST_F(MechaTest, SetColorRampsTheValueFromTheFirstMaterial) {
    struct Case {
        Color color;
        int materials;
        std::vector<float> values;  // by index
    };
    // In the bright rows the value climbs from half the colour's own: with value 0.8 and two
    // materials, 0.8 * 0.5 = 0.4 and 0.8 * 0.75 = 0.6. The full value is not reached, even by the
    // last material. The dark rows expect the same falling pair for 0.2 and for 0.05.
    const std::vector<Case> cases = {
        {Color::HSVToRGB(0.6f, 0.8f, 1), 4, {0.5f, 0.625f, 0.75f, 0.875f}},
        {Color::HSVToRGB(0.6f, 0.8f, 0.8f), 2, {0.4f, 0.6f}},
        {Color::HSVToRGB(0.1f, 0.5f, 0.2f), 2, {0.3f, 0.15f}},  // dark: the value does not matter
        {Color::HSVToRGB(0.1f, 0.5f, 0.05f), 2, {0.3f, 0.15f}},
    };
    Load();
    for (const Case& c : cases) {
        auto& mats = mecha()->meshRenderer->materials;
        mats.resize(size_t(c.materials));
        // Every material starts with another hue, another saturation and alpha 0.2, so the checks
        // below show that all of these are overwritten and not merely left as they were.
        for (auto& m : mats) m.color = Color{0.3f, 0.1f, 0.7f, 0.2f};
        mecha()->SetColor(c.color);
        float h0, s0, v0;
        Color::RGBToHSV(c.color, h0, s0, v0);
        for (int i = 0; i < c.materials; ++i) {
            float h, s, v;
            Color::RGBToHSV(mats[size_t(i)].color, h, s, v);
            EXPECT_NEAR(v, c.values[size_t(i)], 1e-4) << "material " << i;
            EXPECT_NEAR(h, h0, 1e-3);
            EXPECT_NEAR(s, s0, 1e-3);
            EXPECT_FLOAT_EQ(mats[size_t(i)].color.a, 1);
        }
    }
}

TEST_F(MechaTest, ChaseAwareChargeRunsTheAnimatorBackwardsOnAChaseMap) {
    for (bool chase : {false, true}) {
        SCOPED_TRACE(chase ? "chase" : "normal");
        Load();
        // Set after loading, so the charge has to go by the map's current flag.
        map()->chase = chase;
        // Started by hand so that the end of the charge has something to stop.
        player()->EffectFx->Play();
        mecha()->ChargeSpeed();
        EXPECT_FLOAT_EQ(player()->speedMecha, 50);
        EXPECT_TRUE(mecha()->charge);
        // Charging and its end keep the sign of the map's direction: 5 and then 1 forwards, -3 and
        // then -1 on a chase map. The mecha's speed is the same on both, 50 and then back to 4.
        EXPECT_FLOAT_EQ(mecha()->animator->speed, chase ? -3 : 5);
        mecha()->ChargeSpeedEnd();
        EXPECT_FALSE(mecha()->charge);
        EXPECT_FLOAT_EQ(mecha()->animator->speed, chase ? -1 : 1);
        EXPECT_FLOAT_EQ(player()->speedMecha, 4);
        EXPECT_FALSE(player()->EffectFx->isPlaying());
    }
}
