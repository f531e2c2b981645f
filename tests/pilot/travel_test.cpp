// The run's travel: speeds under boosts, flight and charges, the map's scroll each physics step, the
// knock-back and the freeze while an ad covers the game.
#include <functional>

#include "ads/adsmanager.h"
#include "levels/game_reads.h"
#include "pilot_world.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/audio/audiosystem.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {
using TravelTest = PilotWorld;
}

TEST_F(TravelTest, SpeedTableOfBoostsFlightAndCharges) {
    // A sequence of calls on the player and the state it must leave, checked at once without
    // running frames.
    struct Case {
        const char* name;
        std::function<void(Player&)> ops;
        int boosts;
        float speedMecha;
        float mechaAnimSpeed;
        bool boostMode;
        bool flying;
    };
    // Each boost is worth 16 of speed, four times the map's 4, and 4 of animator speed: two give
    // 32 and 8. Flight started with true travels at 10 when no boost is on, and a charge sets 50
    // and counts as one booster.
    const std::vector<Case> cases = {
        {"one boost", [](Player& p) { p.BoostMode(); }, 1, 16, 4, true, false},
        {"two boosts",
         [](Player& p) {
             p.BoostMode();
             p.BoostMode();
         },
         2, 32, 8, true, false},
        {"both off",
         [](Player& p) {
             p.BoostMode();
             p.BoostMode();
             p.StopBoost(false);
             p.StopBoost(false);
         },
         0, 4, 1, false, false},
        {"a switch's end keeps the count",
         [](Player& p) {
             // With true, as a switch ends, the boost stays in force: the count and the speed
             // remain as they were.
             p.BoostMode();
             p.StopBoost(true);
         },
         1, 16, 4, true, false},
        {"fly without boost", [](Player& p) { p.StartFly(true); }, 0, 10, 1, false, true},
        {"fly, speed kept", [](Player& p) { p.StartFly(false); }, 0, 4, 1, false, true},
        {"last boost off while flying",
         [](Player& p) {
             p.BoostMode();
             p.StartFly(true);
             // The flight outlives the boost, so the speed falls to the flight's 10, not the map's
             // 4, and the boost mode flag stays set.
             p.StopBoost(false);
         },
         0, 10, 1, true, true},
        {"fly under boost",
         [](Player& p) {
             p.BoostMode();
             p.StartFly(true);
         },
         1, 16, 4, true, true},
        {"land under boost",
         [](Player& p) {
             p.BoostMode();
             p.StartFly(true);
             // Landing must not drop the speed to 4 while a boost is still on.
             p.EndFly(false);
         },
         1, 16, 4, true, false},
        {"land",
         [](Player& p) {
             p.StartFly(true);
             p.EndFly(true);
         },
         0, 4, 1, false, false},
        {"charge", [](Player& p) { p.ChargeSpeed(0); }, 1, 50, 5, false, false},
        {"charge ends",
         [](Player& p) {
             p.ChargeSpeed(0);
             p.ChargeSpeedEnd();
         },
         0, 4, 1, false, false},
        {"charge during boost",
         [](Player& p) {
             p.BoostMode();
             // The charge is the second booster, but the speed is its fixed 50 and not the 32 of
             // two boosts.
             p.ChargeSpeed(0);
         },
         2, 50, 8, true, false},
        {"charge ends during boost",
         [](Player& p) {
             p.BoostMode();
             p.ChargeSpeed(0);
             // Ending the charge gives back the speed of the boost still held, 16, and not the
             // map's.
             p.ChargeSpeedEnd();
         },
         1, 16, 4, true, false},
        // The boost ends before the charge does: nothing is left in force.
        {"charge outlasts the boost",
         [](Player& p) {
             p.BoostMode();
             p.ChargeSpeed(0);
             // The count goes 1, 2, 1, 0. The charge's end must work out the speed from what is
             // still on, not bring back the 16 from before it.
             p.StopBoost(false);
             p.ChargeSpeedEnd();
         },
         0, 4, 1, false, false},
        // Ends of stations that never started (the walk/panel toggle ends every station) owe nothing: a
        // boost afterwards still travels at four times the map's speed, not at zero.
        {"unstarted charge end, then boost",
         [](Player& p) {
             p.ChargeSpeedEnd();
             p.BoostMode();
         },
         1, 16, 4, true, false},
        {"unstarted boost end, then boost",
         [](Player& p) {
             p.StopBoost(false);
             p.BoostMode();
         },
         1, 16, 4, true, false},
    };
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one loaded level, so these lines undo by hand what the previous case
        // left: boosts, mode flag, flight, animator speed and charge.
        player()->SetCharacter();  // a new level's set-up clears the boost count
        player()->boostModeActivate = false;
        player()->EndFly(false);
        mecha()->animator->speed = 1;
        mecha()->charge = false;
        c.ops(*player());
        EXPECT_EQ(player()->boostersActivated(), c.boosts);
        EXPECT_FLOAT_EQ(player()->speedMecha, c.speedMecha);
        EXPECT_FLOAT_EQ(mecha()->animator->speed, c.mechaAnimSpeed);
        EXPECT_EQ(player()->boostModeActivate, c.boostMode);
        EXPECT_EQ(player()->isFlyActivated(), c.flying);
        EXPECT_EQ(mecha()->animator->GetBool("Fly"), c.flying);
        // The expected charge flag comes from the case's name: it must begin with "charge" and the
        // speed be 50. Renaming a case can therefore change what is checked.
        EXPECT_EQ(mecha()->charge, std::string(c.name).find("charge") == 0 && c.speedMecha == 50);
    }
}

TEST_F(TravelTest, LandingUnderBoostSetsThePilotsOwnAnimatorSpeed) {
    Load();
    player()->BoostMode();
    player()->BoostMode();
    player()->StartFly(true);
    player()->EndFly(false);
    // Two boosts at 4 each. The speed table checks the mecha's animator; this is the pilot's own,
    // which landing sets as well.
    EXPECT_FLOAT_EQ(player()->animator()->speed, 8);
}

TEST_F(TravelTest, MapScrollsAtTheTravelSpeedOnlyWhilePlaying) {
    Load();
    float z0 = mapT()->position().z;
    // Half a second, in which a moving map would have gone 2 units.
    Frames(25);
    EXPECT_FLOAT_EQ(mapT()->position().z, z0) << "at Home the level waits";
    Play();
    z0 = mapT()->position().z;
    // 50 steps of 0.02 s. Travelling forward lowers the map's z.
    Frames(50);
    EXPECT_NEAR(mapT()->position().z, z0 - 4, 1e-3) << "one second at speed 4";
    player()->BoostMode();
    // Measures again from here, so that the second distance holds only travel under the boost.
    z0 = mapT()->position().z;
    Frames(50);
    EXPECT_NEAR(mapT()->position().z, z0 - 16, 1e-3) << "one second under one boost";
}

TEST_F(TravelTest, TimedChargeRunsOneSecondThenBackToTheMapSpeed) {
    Load();
    Play();
    player()->ChargeSpeed(1);
    EXPECT_TRUE(player()->EffectFx && player()->EffectFx->isPlaying());
    EXPECT_TRUE(Played("ChargeShot"));
    EXPECT_TRUE(Played("Boost"));
    // 0.9 s into the charge it must still run; ten frames later, at 1.1 s, it must be over. The
    // two checks bracket its one second.
    Frames(45);
    EXPECT_FLOAT_EQ(player()->speedMecha, 50);
    EXPECT_TRUE(mecha()->charge);
    Frames(10);
    EXPECT_FLOAT_EQ(player()->speedMecha, 4);
    EXPECT_FALSE(mecha()->charge);
    EXPECT_FALSE(player()->EffectFx->isPlaying());
    EXPECT_EQ(player()->boostersActivated(), 0);
}

TEST_F(TravelTest, FlightSinksTheMapAndLandingRaisesIt) {
    Load();
    // Places the map off the origin, to show that the flight changes its height and leaves x as it
    // was.
    mapT()->SetPosition({3, 0, 10});
    player()->StartFly(true);
    Frames(55);
    EXPECT_NEAR(mapT()->position().y, -7, 1e-4);
    EXPECT_NEAR(mapT()->position().x, 3, 1e-4);
    player()->EndFly(false);
    // Stops 0.2 s into the landing, while the map is still between -7 and 0.
    Frames(10);
    EXPECT_GT(mapT()->position().y, -7);
    EXPECT_LT(mapT()->position().y, 0);
    player()->StartFly(false);  // kills the landing tween where it is and sinks again
    Frames(55);
    EXPECT_NEAR(mapT()->position().y, -7, 1e-4);
    player()->EndFly(false);
    // 0.6 s is enough for the whole rise from -7 to 0.
    Frames(30);
    EXPECT_NEAR(mapT()->position().y, 0, 1e-4);
}

TEST_F(TravelTest, KnockBackThrowsTheMapTwelveBackExceptOnABossMap) {
    struct Case {
        bool boss;
        float expectedDz;  // over the knock-back's 0.2 s and the 0.3 s after it
    };
    // On a normal map the throw of 12 replaces the travel for 0.2 s, then 0.3 s at speed 4 takes
    // back 1.2, which leaves 10.8. A boss map is not thrown and travels for the whole 0.5 s,
    // giving -2.
    for (Case c : {Case{false, 12 - 4 * 0.3f}, Case{true, -4 * 0.5f}}) {
        SCOPED_TRACE(c.boss ? "boss map" : "normal map");
        MapSpec spec;
        spec.boss = c.boss;
        Load(spec);
        Play();
        float z0 = mapT()->position().z;
        player()->GetHitWall();
        EXPECT_TRUE(player()->GetHit);
        Frames(25);
        EXPECT_FALSE(player()->GetHit);
        // The throw covers 12 units in 0.2 s, a speed of 60, so the tolerance allows for its end
        // falling one physics step, 1.2 units, early or late.
        EXPECT_NEAR(mapT()->position().z - z0, c.expectedDz, 60 * kStep + 1e-3);
    }
}

TEST_F(TravelTest, AnAdOnScreenFreezesPilotAndMap) {
    Load();
    Play();
    auto* ads = VHBehaviour::VHMANAGER->adsManager.get();
    ASSERT_TRUE(ads);
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        menu()->uiJoystick->onMove.Invoke({1, 0}, UiJoystick::e_Action::BEGAN);
        // The joystick stays pushed for the whole ad, so the pilot would move if the ad did not
        // hold him.
        menu()->uiJoystick->onMove.Invoke({1, 0}, UiJoystick::e_Action::EXECUTING);
        (rewarded ? ads->rewardedVisible : ads->interstitialVisible) = true;
        // Taken once the ad is up, so both positions must still hold 20 frames later.
        glm::vec3 map0 = mapT()->position(), body0 = body()->position();
        Frames(20);
        EXPECT_EQ(mapT()->position(), map0);
        EXPECT_NEAR(body()->position().x, body0.x, 1e-4);
        (rewarded ? ads->rewardedVisible : ads->interstitialVisible) = false;
        // No new joystick event is sent: the push from before the ad has to take effect again by
        // itself.
        Frames(5);
        EXPECT_LT(mapT()->position().z, map0.z);
        EXPECT_GT(body()->position().x, body0.x + 0.1f);
        menu()->uiJoystick->onMove.Invoke({1, 0}, UiJoystick::e_Action::ENDED);
        // Puts the pilot back, so that the second kind of ad starts with room to run to the right.
        PutPilot(0, -1.4f);
        Frames(2);
    }
}

// The busiest mix of a level: the mecha's footsteps eight times a second under two boosts, the pilot's
// running, a charge, crashes. The limiter and the mix's headroom keep every sample inside full scale.
TEST_F(TravelTest, TheBusiestMixNeverClips) {
    Load();
    auto& audio = engine().System<AudioSystem>();
    // Capturing starts before play, so the samples cover the whole mix from its first sound.
    audio.EnableCapture("");
    Play();
    player()->BoostMode();
    player()->BoostMode();
    menu()->uiJoystick->onMove.Invoke({1, 0}, UiJoystick::e_Action::BEGAN);
    menu()->uiJoystick->onMove.Invoke({1, 0}, UiJoystick::e_Action::EXECUTING);
    Frames(150);
    player()->ChargeSpeed(1);
    // Two crash sounds start together every half second for three seconds, the first of them
    // during the one-second charge.
    for (int i = 0; i < 6; ++i) {
        PlayPilotSound("CrashMachine", 1);
        PlayPilotSound("ShieldExplode", 1);
        Frames(25);
    }
    const std::vector<float>& s = audio.capturedSamples();
    // 352800 samples at 44100 a second and two channels. Without a minimum, an empty capture would
    // pass the clipping check.
    ASSERT_GT(s.size(), 44100u * 2 * 4) << "four seconds of stereo";
    float peak = 0;
    size_t clipped = 0;
    for (float x : s) {
        peak = std::max(peak, std::abs(x));
        // Full scale is 1 in either direction, and a sample that just reaches it already counts as
        // clipped.
        if (std::abs(x) >= 1.f) ++clipped;
    }
    EXPECT_EQ(clipped, 0u) << "peak " << peak;
    EXPECT_GT(peak, 0.1f) << "the mix is not silent";
}
