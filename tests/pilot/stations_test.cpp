// The cockpit's stations and the panel: the pilot's body walking onto trigger volumes, the movers, the
// boss platform, the panel buttons pressed through the UI, and the walk/panel toggle.
#include <functional>
#include <set>

#include <glm/geometric.hpp>

#include "pilot_world.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/meshrenderer.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

// Walks are simulated by placing the pilot's body and letting physics run, panel presses by
// feeding pointer events to the input system. The helpers advance the frames they need, so a check
// right after one sees the result.
class StationsTest : public PilotWorld {
  protected:
    // The position is local to the station's parent and StandOn hands it to PutPilot unchanged, so
    // both must use the same frame. The result's y holds the station's z.
    glm::vec2 StationXZ(const std::string& name) {
        glm::vec3 p = Station(name)->transform()->localPosition();
        return {p.x, p.z};
    }
    void StandOn(const std::string& name) {
        glm::vec2 p = StationXZ(name);
        PutPilot(p.x, p.y);
        // Moving the body does not raise trigger events by itself; the physics steps in these
        // frames find the overlap and update the station's count.
        Frames(3);
    }
    void StepAway() {
        PutPilot(0, 0);  // the cockpit's centre, off every pad
        Frames(3);
    }
    bool Typing() { return player()->animator()->GetBool("Typing"); }
    // A second collider of the pilot, tagged like the body, on a child object.
    GameObject* AddSecondPilotCollider() {
        // As a child of the body, the feet follow each PutPilot, while a change of their local
        // position moves them alone.
        GameObject* feet = GameObject::Create("Feet", body());
        feet->SetTag("Player");
        feet->SetLayer(Mecha::kMechaLayer);
        feet->transform()->SetLocalPosition({0, 0.2f, 0});
        feet->AddComponent<SphereCollider>()->SetRadius(0.2f);
        return feet;
    }
    // Finds the control's position by name and remembers it under the pointer id for Release. The
    // ASSERT leaves this helper, not the calling test, so a missing control also shows up as
    // failures further on.
    void Press(const std::string& control, int pointer) {
        auto pos = engine().System<UISystem>().FindControl(control);
        ASSERT_TRUE(pos) << control;
        _held[pointer] = *pos;
        engine().System<Input>().PointerDown(pointer, *pos);
        Frames(1);
    }
    // Call it after Press with the same pointer id: the map would otherwise create a zero position
    // and lift the pointer there.
    void Release(int pointer) {
        engine().System<Input>().PointerUp(pointer, _held[pointer]);
        Frames(1);
    }
    // The same button opens and closes the panel and nothing here tracks which, so an even number
    // of calls brings the pilot back to walking.
    void TogglePanel() {
        ASSERT_TRUE(engine().System<UISystem>().ClickByName("bPanel"));
        Frames(2);
    }
    // Where each pointer went down, by pointer id, so that its release happens at the same spot.
    std::map<int, glm::vec2> _held;
};

}  // namespace

TEST_F(StationsTest, StepOnAndOffWithOneCollider) {
    Load();
    Play();
    StandOn("Boost");
    Activator* boost = Station("Boost");
    EXPECT_TRUE(boost->activate());
    EXPECT_EQ(boost->count(), 1);
    EXPECT_TRUE(Typing());
    EXPECT_EQ(player()->boostersActivated(), 1);
    EXPECT_TRUE(Played("ButtonPush"));
    EXPECT_TRUE(Played("Boost"));
    // The commands grow to 1.25 times the stored scale while the station is on and must return to
    // exactly that scale after the step off.
    EXPECT_FLOAT_EQ(boost->commands->transform()->localScale().x, boost->scaler.x * 1.25f);
    EXPECT_TRUE(boost->GetComponent<Animator>()->GetBool("Action"));
    StepAway();
    EXPECT_FALSE(boost->activate());
    EXPECT_EQ(boost->count(), 0);
    EXPECT_FALSE(Typing());
    EXPECT_EQ(player()->boostersActivated(), 0);
    // 4 is the map's own speed; a single boost raises it to 16.
    EXPECT_FLOAT_EQ(player()->speedMecha, 4);
    EXPECT_FLOAT_EQ(boost->commands->transform()->localScale().x, boost->scaler.x);
}

// The count is the number of pilot colliders on the pad. It goes 2, 1, 0 here, and the station may
// end only at 0.
TEST_F(StationsTest, TwoPilotCollidersKeepAStationOnUntilBothLeave) {
    Load();
    Play();
    GameObject* feet = AddSecondPilotCollider();
    StandOn("LeverR");
    Activator* lever = Station("LeverR");
    EXPECT_EQ(lever->count(), 2);
    EXPECT_TRUE(lever->activate());
    // The body stays on the pad while its child moves 1.5 units back, which is enough to take a
    // sphere of radius 0.2 off it.
    feet->transform()->SetLocalPosition({0, 0.2f, -1.5f});  // only the feet step off
    Frames(3);
    EXPECT_EQ(lever->count(), 1);
    EXPECT_TRUE(lever->activate());
    EXPECT_TRUE(Typing()) << "the body is still there";
    StepAway();
    EXPECT_EQ(lever->count(), 0);
    EXPECT_FALSE(lever->activate());
}

// With the switcher flag a step off changes nothing and the next step on flips the state, so the
// steps here give on, off, on.
TEST_F(StationsTest, SwitchStationTogglesOnEachNewStep) {
    Load();
    Play();
    Activator* lever = Station("LeverL");
    lever->switcher = true;
    StandOn("LeverL");
    EXPECT_TRUE(lever->activate());
    EXPECT_FALSE(Typing()) << "switches do not type";
    StepAway();
    EXPECT_TRUE(lever->activate()) << "stays on after the step off";
    // The first step on already played the push sound; without this the check below could pass on
    // that old entry.
    ForgetSounds();
    StandOn("LeverL");
    EXPECT_FALSE(lever->activate());
    EXPECT_TRUE(Played("ButtonPush"));
    StepAway();

    // A second collider entering while the first is inside changes nothing.
    GameObject* feet = AddSecondPilotCollider();
    // Keeps the feet off the pad so that the body enters alone. The station was left off, so this
    // third step turns it on.
    feet->transform()->SetLocalPosition({0, 0.2f, -1.5f});
    StandOn("LeverL");
    EXPECT_TRUE(lever->activate());
    // Now the feet enter while the body is inside. If each collider counted as a new step, the
    // station would flip to off here.
    feet->transform()->SetLocalPosition({0, 0.2f, 0});
    Frames(3);
    EXPECT_TRUE(lever->activate());
}

TEST_F(StationsTest, MoverTakesTheSideSpeedSetsTheAnimatorAndKeepsTheMapInBounds) {
    Load();
    Play();
    Activator* right = Station("LeverR");
    EXPECT_EQ(right->otherSideSpeed, 0);
    float x0 = mapT()->position().x;
    right->PushButton(true, false);
    Frames(1);
    EXPECT_FLOAT_EQ(right->otherSideSpeed, 4);
    // A frame is one physics step of 0.02 s, so a speed of 4 moves the map 0.08 units. The right
    // lever moves it towards negative x.
    EXPECT_NEAR(mapT()->position().x, x0 - 4 * kStep, 1e-4);
    EXPECT_FLOAT_EQ(mecha()->animator->speed, 1) << "the first step only takes the speed";
    EXPECT_TRUE(mecha()->animator->GetBool("R"));
    Frames(1);
    // The mecha's animator doubles its speed from the second step on, once the lever holds a side
    // speed.
    EXPECT_FLOAT_EQ(mecha()->animator->speed, 2);
    EXPECT_TRUE(Played("LeverActive"));
    // 500 steps of 0.08 would carry the map 40 units, far past the edge, so stopping at exactly
    // -17 shows the clamp.
    Frames(500);
    EXPECT_FLOAT_EQ(mapT()->position().x, -17);
    right->PushButton(false, false);
    EXPECT_FALSE(mecha()->animator->GetBool("R"));
    EXPECT_FLOAT_EQ(mecha()->animator->speed, 1);
    EXPECT_TRUE(Played("LeverDesactive"));

    Activator* left = Station("LeverL");
    left->PushButton(true, false);
    // From -17 to 17 is 34 units, or 425 frames at speed 4; the remaining frames push against the
    // other bound.
    Frames(1000);
    EXPECT_FLOAT_EQ(mapT()->position().x, 17);
    EXPECT_TRUE(mecha()->animator->GetBool("L"));
    left->PushButton(false, false);

    // Whatever moves the map sideways, the stations keep it in bounds, in every state.
    game()->SetState(Game::States::Lose);
    // Starts far outside the bounds with a non-zero z: the clamp has to correct x within one frame
    // and leave z alone.
    mapT()->SetPosition({40, 0, 3});
    Frames(1);
    EXPECT_FLOAT_EQ(mapT()->position().x, 17);
    EXPECT_FLOAT_EQ(mapT()->position().z, 3);
}

// On a boss map the levers rotate the arena. The sideways move still runs at the lever's own
// otherSideSpeed, which stays 0 unless something sets it.
TEST_F(StationsTest, OnABossMapTheLeversTurnThePlatform) {
    MapSpec spec;
    spec.boss = true;
    Load(spec);
    Play();
    Transform* arena = map()->PlatformBoss.get();
    Station("LeverR")->PushButton(true, false);
    Frames(50);
    // 50 frames are one second, so the platform turns 75 degrees a second, or 1.5 degrees a frame.
    EXPECT_NEAR(arena->localEulerAngles().y, 75, 0.01f);
    EXPECT_FLOAT_EQ(mapT()->position().x, 0) << "the map does not move";
    EXPECT_FLOAT_EQ(Station("LeverR")->otherSideSpeed, 0);
    // The right lever has to end first, or the two would turn the platform against each other.
    Station("LeverR")->PushButton(false, false);
    Station("LeverL")->PushButton(true, false);
    Frames(25);
    // Half a second the other way takes back 37.5 of the 75 degrees.
    EXPECT_NEAR(arena->localEulerAngles().y, 37.5f, 0.01f);
    EXPECT_FLOAT_EQ(mapT()->position().x, 0) << "the left lever's own speed is 0";
    // With a speed of its own the left lever also moves the map: 2 units a second for 25 frames
    // gives 1 unit towards positive x.
    Station("LeverL")->otherSideSpeed = 2;
    Frames(25);
    EXPECT_NEAR(mapT()->position().x, 1, 1e-3);
}

TEST_F(StationsTest, PanelButtonKinds) {
    // One kind of panel button, with the boost count and the station's state expected after each
    // of the five input steps.
    struct Case {
        bool held;
        bool fill;
        // Boosts added after: press, release, press again at once, release, a press after the refill.
        std::vector<int> boosts;
        std::vector<bool> on;
    };
    // A held button follows the finger: on, off, on, off, on. A plain one flips at each press and
    // ignores releases: on, on, off, off, on. With a fill image both become one-shots, so the held
    // flag makes no difference.
    const std::vector<Case> cases = {
        {true, false, {1, 0, 1, 0, 1}, {true, false, true, false, true}},
        {false, false, {1, 1, 0, 0, 1}, {true, true, false, false, true}},
        // A one-shot turns its station on again after the refill; a station already on adds no second
        // boost, which would outlast it.
        {true, true, {1, 1, 1, 1, 1}, {true, true, true, true, true}},
        {false, true, {1, 1, 1, 1, 1}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " fill " << c.fill);
        // A fresh level for each kind, so that no station or boost left on by the previous case
        // shifts the counts.
        Load();
        Play();
        TogglePanel();
        auto* button = mecha()->PanelControl->transform()->Find("Control/bBoost")->gameObject();
        auto* sa = button->GetComponent<SwitchActive>();
        sa->shouldHeld = c.held;
        if (c.fill) {
            GameObject* f = CreateUIObject("Fill", button->transform());
            Image* img = f->AddComponent<Image>();
            // The image is a child lying over the button; with raycasts off, the pointer hits the
            // button and not the fill.
            img->raycastTarget = false;
            // Having a fill image is what makes the button a one-shot that has to refill.
            sa->FillamountButton = img;
        }
        std::vector<int> boosts;
        std::vector<bool> on;
        // The toggle ended every station, the charge station's end included, which lowers the count.
        const int b0 = player()->boostersActivated();
        auto look = [&] {
            // Stored as a difference from b0, because the count need not start at 0 after the
            // toggle.
            boosts.push_back(player()->boostersActivated() - b0);
            on.push_back(Station("Boost")->activate());
        };
        Press("bBoost", 1);
        look();
        EXPECT_EQ(sa->Element->sprite, sa->SpriteActive);
        Release(1);
        look();
        // No wait after the release: for the fill kinds this press lands during the refill and
        // must not add a boost.
        Press("bBoost", 1);
        look();
        Release(1);
        look();
        // 40 frames are 0.8 s, just past the refill, so the next press counts as a new shot.
        Frames(40);  // the refill takes 0.75 s
        Press("bBoost", 1);
        look();
        EXPECT_EQ(boosts, c.boosts);
        EXPECT_EQ(on, c.on);
    }
}

// The panel opens with both halves shown. The first swap leaves Button alone, the second leaves
// Control alone.
TEST_F(StationsTest, SwitchButtonSwapsThePanelHalves) {
    Load();
    Play();
    TogglePanel();
    EXPECT_TRUE(mecha()->Button->activeSelf());
    EXPECT_TRUE(mecha()->Control->activeSelf()) << "both halves show before the first swap";
    Press("bSwap", 2);
    EXPECT_TRUE(mecha()->Button->activeSelf());
    EXPECT_FALSE(mecha()->Control->activeSelf());
    // The pointer has to come up before the next press, so that the second swap comes from a new
    // press.
    Release(2);
    Press("bSwap", 2);
    EXPECT_FALSE(mecha()->Button->activeSelf());
    EXPECT_TRUE(mecha()->Control->activeSelf());
    EXPECT_TRUE(Played("SelectSwitch"));
}

TEST_F(StationsTest, WalkPanelToggleLowersEveryCountAndEndsWhatThePilotStoodOn) {
    Load();
    Play();
    StandOn("Boost");
    EXPECT_EQ(player()->boostersActivated(), 1);
    std::vector<Activator*> stations;
    for (Transform* t : mecha()->Activator->transform()->children())
        if (auto* a = t->gameObject()->GetComponent<Activator>(); a && a->col) stations.push_back(a);
    // Guards the loops below, which would pass without checking anything if the list were empty.
    ASSERT_GE(stations.size(), 8u);
    std::vector<int> before;
    // Taken while the pilot stands on Boost, so that later checks compare each station with its
    // own earlier count.
    for (Activator* a : stations) before.push_back(a->count());

    TogglePanel();
    EXPECT_FALSE(player()->isCharacterPlay);
    EXPECT_TRUE(mecha()->PanelControl->activeSelf());
    // The animator may still be blending after two frames, so Waiting counts as either the current
    // or the next state.
    EXPECT_TRUE(player()->animator()->GetCurrentStateInfo().IsName("Waiting") ||
                player()->animator()->GetNextStateInfo().IsName("Waiting"));
    for (size_t i = 0; i < stations.size(); ++i) {
        // The toggle takes one off each station, stood on or not: Boost goes from 1 to 0, and a
        // station at 0 goes to -1.
        EXPECT_EQ(stations[i]->count(), before[i] - 1);
        EXPECT_FALSE(stations[i]->col->enabled());
    }
    // Disabling the colliders must not leave the station on, even though the pilot has not moved
    // off the pad.
    EXPECT_FALSE(Station("Boost")->activate());
    EXPECT_FALSE(Typing());
    // The pilot no longer holds the boost lever: the boost ends with it.
    EXPECT_EQ(player()->boostersActivated(), 0);
    EXPECT_FLOAT_EQ(player()->speedMecha, 4);
    // The pilot's body is almost transparent while the panel is open and opaque again after the
    // second toggle.
    EXPECT_NEAR(player()->character->skin()->materials.front().color.a, 0.05f, 1e-6);

    TogglePanel();
    EXPECT_TRUE(player()->isCharacterPlay);
    EXPECT_FALSE(mecha()->PanelControl->activeSelf());
    for (size_t i = 0; i < stations.size(); ++i) {
        EXPECT_TRUE(stations[i]->col->enabled());
        // The second toggle lowers the count to two below its start. If the pad then sees the
        // pilot enter again, it is back at one below, hence an upper bound and not an exact value.
        EXPECT_LE(stations[i]->count(), before[i] - 1)
            << "lowered again (the re-enabled pad may count a step)";
    }
    EXPECT_FLOAT_EQ(player()->character->skin()->materials.front().color.a, 1);
}

// A boost lasts exactly as long as a boost station is held: whatever toggles, panel presses and charges
// come in between, the speed is the map's once no boost station is held.
TEST_F(StationsTest, BoostEndsWithTheLastBoostStationHeld) {
    // Something that happens between the step on and the step off, and the boost count it must
    // leave.
    struct Case {
        const char* name;
        std::function<void()> whileHeld;
        int boostsHeld;  // while the pilot still stands on the lever, after whileHeld
    };
    const std::vector<Case> cases = {
        {"toggle twice", [this] { TogglePanel(), TogglePanel(); }, 1},
        {"toggle four times",
         [this] {
             // Two full rounds end in walk mode with the pilot on the lever again. A boost gained
             // or lost in each round would add up and show in the count.
             for (int i = 0; i < 4; ++i) TogglePanel();
         },
         1},
        {"menu charge during the boost",
         [this] {
             player()->ChargeSpeed(1);
             // Checks the speed inside the one-second charge: 50 replaces the boost's 16.
             Frames(5);
             EXPECT_FLOAT_EQ(player()->speedMecha, 50);
             Frames(60);  // the charge is over
         },
         1},
        {"charge station during the boost",
         [this] {
             // Walking here also steps off Boost, so that boost ends as the charge begins, and the
             // charge ends on the way back.
             StandOn("Charge");
             EXPECT_FLOAT_EQ(player()->speedMecha, 50);
             StandOn("Boost");
         },
         1},
        {"the panel's boost pressed again", [this] { Station("Boost")->PushButton(true, false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        Play();
        StandOn("Boost");
        ASSERT_EQ(player()->boostersActivated(), 1);
        c.whileHeld();
        EXPECT_EQ(player()->boostersActivated(), c.boostsHeld);
        // Back to four times the map's speed of 4, whatever happened in between.
        EXPECT_FLOAT_EQ(player()->speedMecha, 16);
        StepAway();
        EXPECT_EQ(player()->boostersActivated(), 0);
        EXPECT_FLOAT_EQ(player()->speedMecha, 4);
        EXPECT_FLOAT_EQ(mecha()->animator->speed, 1);
        EXPECT_FALSE(player()->boostModeActivate);
        // Two seconds, longer than the timed charge, so a late timer that changed the speed would
        // be caught.
        Frames(100);
        EXPECT_FLOAT_EQ(player()->speedMecha, 4) << "and it stays so";
    }
}

TEST_F(StationsTest, EndOfPlayClearsOnlyTheActiveFlagAndTheNextLevelClearsBoosts) {
    Load();
    Play();
    StandOn("Boost");
    // Leaving play switches the station's flag off without ending the boost, so the count stays at
    // 1 and the speed at 16.
    game()->SetState(Game::States::Win);
    Frames(1);
    EXPECT_FALSE(Station("Boost")->activate());
    EXPECT_EQ(player()->boostersActivated(), 1);
    EXPECT_FLOAT_EQ(player()->speedMecha, 16);
    // The set-up of the next level is what resets the boost count and the speed.
    NextLevel({});
    EXPECT_EQ(player()->boostersActivated(), 0);
    EXPECT_FLOAT_EQ(player()->speedMecha, 4);
}

TEST_F(StationsTest, BombStationEjectsABombOntoThePilotsBack) {
    Load();
    Play();
    // Pushes the station directly, so neither the pilot's place nor the trigger plays a part.
    Station("Bomb")->PushButton(true, false);
    EXPECT_TRUE(Played("EjectBomb"));
    // 1.4 s, time for the ejected bomb to reach the pilot's back and become a child of the spine.
    Frames(70);
    Transform* spine = player()->character->Spine->transform();
    // Must be fatal: with no children the index below would be -1.
    ASSERT_EQ(spine->childCount() > 0, true);
    Transform* bomb = spine->GetChild(spine->childCount() - 1);
    EXPECT_EQ(bomb->gameObject()->name(), "Bomb");
    // The bomb rests 0.1 above and 0.4 behind the spine's origin, in the spine's own space.
    EXPECT_NEAR(glm::distance(bomb->localPosition(), glm::vec3(0, 0.1f, -0.4f)), 0, 1e-3);
    EXPECT_EQ(menu()->bomb(), 1);
    EXPECT_EQ(menu()->CounterBomb->text(), "1");
}

TEST_F(StationsTest, DiveStationStartsTheLevelInTheAir) {
    MapSpec spec;
    spec.mecha = "Prefabs/MechaDiver";
    Load(spec);
    // No Play yet: the flight starts with the level, and the map has sunk to -7 after 1.1 s while
    // still at Home.
    Frames(55);
    EXPECT_NEAR(mapT()->position().y, -7, 1e-3);
    EXPECT_TRUE(player()->isFlyActivated());
    EXPECT_FLOAT_EQ(player()->speedMecha, 4) << "a dive station's flight keeps the speed";
    EXPECT_TRUE(Played("Flyloop"));
    Play();
    // This station works the other way round: switching it on lands the mecha and raises the map
    // to 0, switching it off sinks it again.
    Station("Dive")->PushButton(true, false);
    Frames(30);
    EXPECT_NEAR(mapT()->position().y, 0, 1e-3);
    Station("Dive")->PushButton(false, false);
    Frames(55);
    EXPECT_NEAR(mapT()->position().y, -7, 1e-3);
}

// The straight run from any station (or the departure point) to any other, walked by the pilot with the
// joystick on the plain mecha, the diver and the boss fighter, switches on only the station it ends on.
TEST_F(StationsTest, StraightRunsBetweenStationsCrossNoThirdStation) {
    for (const char* prefab : {"Prefabs/Mecha", "Prefabs/MechaDiver", "Prefabs/MechaBoss"}) {
        SCOPED_TRACE(prefab);
        MapSpec spec;
        spec.mecha = prefab;
        Load(spec);
        Play();
        struct Spot {
            std::string name;
            glm::vec2 xz;
        };
        std::vector<Spot> spots;
        // The departure point is given in world space; this brings it into the frame of the
        // stations' parent, which StationXZ also uses.
        glm::vec3 dep =
            mecha()->Activator->transform()->InverseTransformPoint(mecha()->Departure->position());
        spots.push_back({"Departure", {dep.x, dep.z}});
        for (Transform* t : mecha()->Activator->transform()->children())
            if (t->gameObject()->activeSelf() && t->gameObject()->GetComponent<Activator>())
                spots.push_back({t->gameObject()->name(), StationXZ(t->gameObject()->name())});
        ASSERT_GE(spots.size(), 9u);
        for (const Spot& from : spots)
            for (const Spot& to : spots) {
                // The departure point is a start but not a goal. Skipping equal names also avoids
                // normalizing a zero vector below.
                if (from.name == to.name || to.name == "Departure") continue;
                SCOPED_TRACE(from.name + " -> " + to.name);
                PutPilot(from.xz.x, from.xz.y);
                Frames(2);
                // The station at the start is normally on already, so those on before the run must
                // not count as crossed.
                std::set<std::string> onBefore;
                for (const Spot& s : spots)
                    if (s.name != "Departure" && Station(s.name)->activate()) onBefore.insert(s.name);
                std::set<std::string> switched;
                glm::vec2 d = glm::normalize(to.xz - from.xz);
                menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::BEGAN);
                menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::EXECUTING);
                // Ends as soon as the goal switches on, or after four seconds, so a blocked run
                // fails and does not hang.
                for (int i = 0; i < 200 && !Station(to.name)->activate(); ++i) {
                    Frames(1);
                    for (const Spot& s : spots)
                        if (s.name != "Departure" && s.name != to.name && !onBefore.count(s.name) &&
                            Station(s.name)->activate())
                            switched.insert(s.name);
                }
                menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::ENDED);
                EXPECT_TRUE(Station(to.name)->activate()) << "the run reaches its station";
                // The message is built only when the check fails, so begin() is read only from a
                // set that has an element.
                EXPECT_TRUE(switched.empty()) << "switched on by the way: " << *switched.begin();
                StepAway();
                // Whatever the run switched on ends before the next one.
                for (const Spot& s : spots)
                    if (s.name != "Departure" && Station(s.name)->activate()) Station(s.name)->TurnOff(false);
                Frames(2);
            }
    }
}

// Every station answers wherever the pilot's feet (a circle of the capsule's radius) overlap its pad's
// visible top, a disc, and nowhere else: on the centre, with the feet's centre on the visible edge, with
// the feet just touching the edge from outside; not once the feet are clear of it. The pad lights while
// the station is on.
TEST_F(StationsTest, EveryPadAnswersWhereItsVisibleTopIsAndNotOutside) {
    constexpr float kFeet = 0.25f;  // the pilot's capsule radius
    struct Spot {
        const char* name;
        // A negative value stands for the pad's centre itself; others are added to the radius.
        float fromCentre;  // beyond the pad's radius, towards the cockpit's centre
        bool on;
    };
    // The feet overlap the pad up to radius + 0.25. For a pad of 0.45 the limit is 0.70, and the
    // last two rows test 0.65 and 0.75.
    const Spot spots[] = {{"centre", -1, true},
                          {"visible edge", 0, true},
                          {"feet touching the edge", kFeet - 0.05f, true},
                          {"just outside", kFeet + 0.05f, false}};
    for (const char* prefab : {"Prefabs/Mecha", "Prefabs/MechaDiver"}) {
        MapSpec spec;
        spec.mecha = prefab;
        Load(spec);
        Play();
        for (Transform* t : mecha()->Activator->transform()->children()) {
            auto* station = t->gameObject()->GetComponent<Activator>();
            if (!station || !t->gameObject()->activeInHierarchy()) continue;
            const std::string name = t->gameObject()->name();
            ASSERT_TRUE(station->pad) << name;
            const float radius = station->PadRadius();
            EXPECT_GE(radius, 0.45f) << name << ": pads a thumb can hit";
            glm::vec2 c = StationXZ(name);
            // The cockpit's centre is the origin, so the reversed direction of the station points
            // there. A station placed at the origin would have no direction.
            glm::vec2 inward = -glm::normalize(c);
            // Has to be read before the pilot steps on, since the pad changes colour while the
            // station is on.
            const Color own = station->pad->color();
            for (const Spot& s : spots) {
                SCOPED_TRACE(std::string(prefab) + " " + name + " " + s.name);
                float d = s.fromCentre < 0 ? 0 : radius + s.fromCentre;
                glm::vec2 at = c + inward * d;
                // Starts each spot from outside, so that the station sees a new entry and not a
                // move within the pad.
                StepAway();
                PutPilot(at.x, at.y);
                Frames(3);
                EXPECT_EQ(station->activate(), s.on);
                EXPECT_EQ(station->pad->color() != own, s.on) << "lit while on";
                // A switch stays on after the step off; left so, the next spot's entry would turn
                // it off and fail the check.
                if (station->switcher && station->activate()) station->TurnOff(false);
            }
            StepAway();
            EXPECT_FALSE(station->activate());
        }
    }
}

// A run at full speed released as the feet reach a pad's centre eases to a stop on that pad: it overshoots
// by less than half the pad.
TEST_F(StationsTest, ReleasedOnAPadAtFullSpeedThePilotStopsOnIt) {
    Load();
    Play();
    for (const char* name : {"LeverR", "Boost", "Gun"}) {
        SCOPED_TRACE(name);
        Activator* station = Station(name);
        StepAway();
        glm::vec3 c = station->PadCenter();
        glm::vec3 p = body()->position();
        glm::vec2 d = glm::normalize(glm::vec2(c.x - p.x, c.z - p.z));
        menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::BEGAN);
        menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::EXECUTING);
        // Measured flat, since the body and the pad may differ in height.
        auto distance = [&] {
            glm::vec3 b = body()->position();
            return glm::length(glm::vec2(b.x - c.x, b.z - c.z));
        };
        float last = 1e9f;
        // Runs until the distance stops shrinking, which is just past the closest point to the
        // centre. The huge first value lets the loop start.
        for (int i = 0; i < 200 && distance() < last; ++i) {
            last = distance();
            Frames(1);
        }
        menu()->uiJoystick->onMove.Invoke(d, UiJoystick::e_Action::ENDED);
        // 0.4 s for the pilot to ease to a stop after the release.
        Frames(20);
        EXPECT_LT(distance(), station->PadRadius()) << "overshot by more than half the pad";
        EXPECT_TRUE(station->activate());
        StepAway();
    }
}
