// The pilot in the cockpit: joystick handling, running, the bomb throw, the loss, colours and footsteps.
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "levels/cam.h"
#include "pilot_world.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/meshrenderer.h"
#include "platform/ui/uisystem.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;
using Action = UiJoystick::e_Action;

namespace {
using PilotTest = PilotWorld;

// The horizontal direction of a vector, with length 1. The input must not be purely vertical,
// since a zero vector cannot be normalized.
glm::vec3 Flat(glm::vec3 v) {
    return glm::normalize(glm::vec3(v.x, 0, v.z));
}
}  // namespace

TEST_F(PilotTest, JoystickOffsetsSetFacingAndPace) {
    struct Case {
        glm::vec2 offset;
        glm::vec3 facing;
        float pace;  // of the running speed
    };
    const std::vector<Case> cases = {
        {{1, 0}, {1, 0, 0}, 1},
        {{0, 1}, {0, 0, 1}, 1},  // joystick up is the mecha's heading
        {{0.3f, -0.3f}, glm::normalize(glm::vec3(1, 0, -1)), 0.3f},
        {{0.7f, 0.7f}, glm::normalize(glm::vec3(1, 0, 1)), 0.7f},
        {{3, 0}, {1, 0, 0}, 1},  // a static joystick's long offset: full pace, no more
    };
    Load();
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        PutPilot(0, -0.6f);
        Frames(3);
        menu()->uiJoystick->onMove.Invoke(c.offset, Action::BEGAN);
        EXPECT_TRUE(player()->animator()->GetBool("Run"));
        menu()->uiJoystick->onMove.Invoke(c.offset, Action::EXECUTING);
        glm::vec3 from = body()->position();
        Frames(10);  // 0.2 s
        glm::vec3 moved = body()->position() - from;
        glm::vec3 f = Flat(body()->forward());
        EXPECT_NEAR(glm::dot(f, c.facing), 1, 1e-3);
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 5 * 0.2f * c.pace, 0.02f);
        menu()->uiJoystick->onMove.Invoke(c.offset, Action::ENDED);
        EXPECT_FALSE(player()->animator()->GetBool("Run"));
        EXPECT_EQ(player()->pan(), glm::vec2(0, 0));
        from = body()->position();
        Frames(15);
        // It eases to a stop: a little farther along its facing, within the stop distance at its pace
        // (running on would cover 1.5 in these frames; contacts may settle it by a hair).
        glm::vec3 coasted = body()->position() - from;
        float pace2 = c.pace * c.pace;
        EXPECT_LE(glm::length(glm::vec2(coasted.x, coasted.z)), Player::kStopDistance * pace2 + 0.03f);
        if (c.pace == 1) {
            EXPECT_GT(glm::dot(coasted, c.facing), 0.5f * Player::kStopDistance) << "not dead";
        }
        from = body()->position();
        Frames(5);
        EXPECT_NEAR(
            glm::distance(glm::vec2(from.x, from.z), glm::vec2(body()->position().x, body()->position().z)),
            0, 0.03f)
            << "and stays stopped";
    }
}

TEST_F(PilotTest, JoystickIgnoredOutsidePlayingAndInPanelMode) {
    Load();
    glm::vec3 from = body()->position();
    // Taken before any input, so the last check covers the facing through both halves of the test.
    glm::quat facing = body()->rotation();
    menu()->uiJoystick->onMove.Invoke({1, 0}, Action::BEGAN);
    menu()->uiJoystick->onMove.Invoke({1, 0}, Action::EXECUTING);
    Frames(10);
    EXPECT_FALSE(player()->animator()->GetBool("Run")) << "at Home";
    EXPECT_NEAR(glm::distance(body()->position(), from), 0, 0.03f);

    Play();
    // The game is in play now, so this flag alone must keep the joystick from reaching the pilot.
    player()->isCharacterPlay = false;
    menu()->uiJoystick->onMove.Invoke({1, 0}, Action::BEGAN);
    menu()->uiJoystick->onMove.Invoke({1, 0}, Action::EXECUTING);
    Frames(10);
    EXPECT_FALSE(player()->animator()->GetBool("Run")) << "panel mode";
    EXPECT_EQ(player()->pan(), glm::vec2(0, 0));
    // The dot product of two unit quaternions is 1 when they are the same rotation, so the pilot
    // has not even turned.
    EXPECT_NEAR(glm::dot(body()->rotation(), facing), 1, 1e-4);
}

TEST_F(PilotTest, FingerOnScreenRunsThePilotThroughTheRealJoystick) {
    Load();
    Play();
    PutPilot(-1.2f, -0.6f);
    Frames(3);
    auto& input = engine().System<Input>();
    // Asks the joystick for its radius instead of fixing a pixel count, so a move by r is an
    // offset of exactly 1, full pace, at the test's screen size.
    float r = menu()->uiJoystick->GetMaxDistance();
    glm::vec2 touch{300, 900};
    input.PointerDown(7, touch);
    Frames(1);
    input.PointerMove(7, touch + glm::vec2(r, 0));
    Frames(1);
    // Measured only after the frame that handles the move, so the ten frames all run at full pace:
    // 5 * 0.2 = 1.0.
    glm::vec3 from = body()->position();
    Frames(10);
    EXPECT_NEAR(body()->position().x - from.x, 1.0f, 0.05f) << "right on the screen is +x";
    EXPECT_TRUE(player()->animator()->GetBool("Run"));
    input.PointerUp(7, touch + glm::vec2(r, 0));
    Frames(1);
    EXPECT_FALSE(player()->animator()->GetBool("Run"));
}

TEST_F(PilotTest, BombThrowAimsAtTheNearestObstacleOrStraightAhead) {
    Load();
    // Nothing in the box: 35 ahead, no aiming sound.
    player()->Target();
    Frames(1);
    EXPECT_FALSE(Played("ShootingBalls"));
    // With the frame before, 16 frames or 0.32 s from the aim to the launch. The second throw
    // below counts on the same timing.
    Frames(15);
    EXPECT_TRUE(Played("Launch"));
    Frames(70);
    // A launched bomb becomes a direct child of the map, so the search does not go deeper.
    Transform* bomb = nullptr;
    for (Transform* c : mapT()->children())
        if (c->gameObject()->name() == "Bomb") bomb = c;
    ASSERT_TRUE(bomb) << "launched bombs travel as part of the map";
    EXPECT_NEAR(glm::distance(bomb->position(), glm::vec3(0, 0, 35)), 0, 1e-3);
    // The first bomb is removed before the second throw, which starts with a map free of it.
    Destroy(bomb->gameObject());

    // Two obstacles on layer 11 and one on another layer closer still: the nearest on layer 11 wins.
    AddObstacle({6, 5, 30});
    // Measured from the origin this one is about 13.6 away and the other obstacle on its layer
    // about 31. The one moved to layer 0 is only about 6.4 away, so choosing by distance alone
    // would pick it.
    GameObject* near = AddObstacle({-4, 5, 12});
    GameObject* other = AddObstacle({0, 5, 4});
    other->SetLayer(0);
    Frames(1);
    player()->Target();
    EXPECT_TRUE(Played("ShootingBalls"));
    // Taken while the bomb is still in the hand: after the launch it is no longer a child there.
    // The child count is checked first because GetChild(0) needs a child.
    GameObject* held = player()->character->HandRight->transform()->childCount() > 0
                           ? player()->character->HandRight->transform()->GetChild(0)->gameObject()
                           : nullptr;
    ASSERT_TRUE(held) << "the bomb starts in the right hand";
    // Copied before the blast, which flings the obstacle away from this point.
    glm::vec3 aim = near->transform()->position();
    // 16 frames until the launch and 63, or 1.26 s, for the flight and the explosion.
    Frames(16 + 63);
    // It lands on the nearest one and goes off there: spent, with the blast where it landed.
    EXPECT_FALSE(held->activeSelf());
    Transform* blast = nullptr;
    for (Transform* c : mapT()->children())
        if (c->gameObject()->name() == "Explosion") blast = c;
    ASSERT_TRUE(blast);
    EXPECT_NEAR(glm::distance(blast->position(), aim), 0, 0.1f);
    EXPECT_FALSE(near->GetComponent<Collider>()->enabled()) << "the blast flung what it was aimed at";
}

// No frame runs after the call, so the state, the shake and the constraints must be set by the
// time Lose returns, and the shake still has its full 0.1.
TEST_F(PilotTest, LoseShakesFreezesTheBodyAndSetsLose) {
    Load();
    Play();
    player()->Lose();
    EXPECT_EQ(game()->state(), Game::States::Lose);
    EXPECT_FLOAT_EQ(VHBehaviour::CAM->cameraShake->shakeDuration, 0.1f);
    auto* rb = body()->gameObject()->GetComponent<Rigidbody>();
    // Asks for the three rotation axes only; other constraints may be set as well.
    EXPECT_TRUE(HasAll(rb->constraints(), RigidbodyConstraints::FreezeRotation));
}

TEST_F(PilotTest, ColoursReachOnlySkinMaterialsOfTheBodyAndTheMechaRamp) {
    Load();
    SkinnedMeshRenderer* skin = player()->character->skin();
    ASSERT_TRUE(skin);
    // The colours before the change, by index, against which the materials that are not skin are
    // checked.
    std::vector<Color> before;
    for (auto& m : skin->materials) before.push_back(m.color);
    // Two clearly different colours, so one that ends up on the wrong target shows.
    const Color pilot{0.2f, 0.9f, 0.3f, 1}, body2{1, 0, 0, 1};
    player()->SetColors(pilot, body2);
    EXPECT_EQ(player()->baseColor, pilot);
    EXPECT_EQ(player()->characterColor, pilot);
    EXPECT_EQ(player()->mechaColor, body2);
    int recoloured = 0;
    for (size_t i = 0; i < skin->materials.size(); ++i) {
        bool skinMat = skin->materials[i].name.find("SkinCharacter") != std::string::npos;
        EXPECT_EQ(skin->materials[i].color, skinMat ? pilot : before[i]) << skin->materials[i].name;
        recoloured += skinMat;
    }
    // At least one material is skin and at least one is not, so both outcomes in the loop above
    // were really tested.
    EXPECT_GE(recoloured, 1);
    EXPECT_LT(recoloured, int(skin->materials.size()));
    float h, s, v;
    Color::RGBToHSV(mecha()->meshRenderer->materials.front().color, h, s, v);
    // Pure red has hue 0 and saturation 1. The value is left out because the mecha's ramp darkens
    // the first material.
    EXPECT_NEAR(h, 0, 1e-3);
    EXPECT_NEAR(s, 1, 1e-3);

    // The next level's set-up paints the body with the pilot's colour again.
    skin->materials.front().color = Color{0, 0, 0, 1};
    // The first material was just blackened, so the pilot's colour can only come back through this
    // call, which has to use the colour stored by SetColors.
    player()->SetCharacter();
    EXPECT_EQ(skin->materials.front().color, pilot);
}

// The same clip runs in both halves, for 1.2 s each; only the game's state decides whether its
// steps are heard.
TEST_F(PilotTest, RunningClipStepsSoundOnlyWhilePlaying) {
    Load();
    player()->animator()->SetBool("Run", true);
    Frames(60);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(Played("Footstep_Metal" + std::to_string(i))) << "at Home";
    Play();
    player()->animator()->SetBool("Run", true);
    Frames(60);
    int kinds = 0;
    // Counts different sounds, not steps: a sound drawn twice adds 1. That is why 2 is enough for
    // about four steps.
    for (int i = 1; i <= 4; ++i) kinds += Played("Footstep_Metal" + std::to_string(i));
    EXPECT_GE(kinds, 2) << "a second of running gives four steps with drawn sounds";
}

// The running speed doubles from 5 to 10 while the animation only goes to 1.5. CanMove brings the
// speed back to 5.
TEST_F(PilotTest, FasterPilotAndCanMove) {
    Load();
    player()->FasterCharacter();
    EXPECT_FLOAT_EQ(player()->speed, 10);
    EXPECT_FLOAT_EQ(player()->animator()->speed, 1.5f);
    player()->CanMove();
    EXPECT_FLOAT_EQ(player()->speed, 5);
}

// Set-up alone leaves the pilot in place with the canvas hidden and movement locked; starting play
// is what turns on movement, walking and the canvas.
TEST_F(PilotTest, LevelSetUpAttachesTheBodyAndHidesTheCockpitCanvas) {
    Load();
    EXPECT_EQ(body()->parent(), mecha()->Departure.get());
    EXPECT_NEAR(glm::distance(body()->position(), mecha()->Departure->position()), 0, 0.05f);
    EXPECT_FALSE(mecha()->MechaCanvas->activeSelf());
    EXPECT_FALSE(player()->canMove);
    EXPECT_FLOAT_EQ(player()->speedMap, 4);
    Play();
    EXPECT_TRUE(player()->canMove);
    EXPECT_TRUE(mecha()->animator->GetBool("Walk"));
    EXPECT_TRUE(mecha()->MechaCanvas->activeSelf());
}

TEST_F(PilotTest, DesktopKeysRunThePilotAsTheJoystickDoes) {
    Load();
    Play();
    PutPilot(-1.2f, -0.6f);
    Frames(3);
    auto& input = engine().System<Input>();
    input.KeyDown("Right");
    // One frame for the key to take effect before the start is measured. A held key equals an
    // offset of 1, so 0.2 s again covers 1.0.
    Frames(1);
    glm::vec3 from = body()->position();
    Frames(10);
    EXPECT_NEAR(body()->position().x - from.x, 1.0f, 0.05f);
    EXPECT_NEAR(glm::dot(Flat(body()->forward()), glm::vec3(1, 0, 0)), 1, 1e-3);
    input.KeyUp("Right");
    Frames(1);
    EXPECT_FALSE(player()->animator()->GetBool("Run"));
}

namespace {
// Where the pilot's feet are, in the cockpit's own frame (the floor's centre at its top).
glm::vec3 InCockpit(PilotWorld& w, Transform* body, Mecha* m) {
    (void)w;
    // In the cockpit's local frame the limits below hold wherever the mecha stands and however it
    // is turned.
    return m->Activator->transform()->InverseTransformPoint(body->position());
}
// How far the hips are turned from their unrotated pose, in degrees: near 0 when standing, large
// when lying. Without a hips bone it gives 999, so a check for standing cannot pass by accident.
float HipsTilt(Transform* body) {
    Transform* hips = body->Find("Model/Hips");
    return hips ? glm::degrees(glm::angle(hips->localRotation())) : 999.f;
}
}  // namespace

// Held in any direction for 10 s, at the normal and at the doubled running speed, the pilot runs into
// the walls and stays on the floor inside them, never leaving and never put back.
TEST_F(PilotTest, PilotHeldInEveryDirectionStaysInsideTheCockpit) {
    Load();
    Play();
    const glm::vec2 dirs[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // The normal speed comes first because the doubled speed stays on for the rest of the test.
    for (bool faster : {false, true}) {
        if (faster) player()->FasterCharacter();
        for (glm::vec2 d : dirs) {
            SCOPED_TRACE(testing::Message() << (faster ? "faster " : "") << d.x << "," << d.y);
            // Back to the centre for each direction, so each wall and corner is reached by a run
            // of its own.
            PutPilot(0, 0);
            Frames(2);
            menu()->uiJoystick->onMove.Invoke(d, Action::BEGAN);
            menu()->uiJoystick->onMove.Invoke(d, Action::EXECUTING);
            float farthest = 0;
            bool out = false;
            // 10 s of frames, ended early by the first one outside. The pilot is looked at after
            // each frame, so a short trip through a wall that is put right later still counts.
            for (int i = 0; i < int(10 / kStep) && !out; ++i) {
                Frames(1);
                glm::vec3 p = InCockpit(*this, body(), mecha());
                // The walls' inner faces stand 3.3 and 3.85 from the centre.
                out = std::abs(p.x) > 3.3f || std::abs(p.z) > 3.85f || p.y < -0.1f || p.y > 0.5f;
                farthest = std::max(farthest, std::max(std::abs(p.x), std::abs(p.z)));
            }
            EXPECT_FALSE(out) << "left the floor at " << InCockpit(*this, body(), mecha()).x << ", "
                              << InCockpit(*this, body(), mecha()).z;
            // Without this, a pilot that did not move at all would pass. It must come beyond 2.9,
            // close to the wall at 3.3.
            EXPECT_GT(farthest, 2.9f) << "it did run to the wall";
            EXPECT_EQ(body()->parent(), mecha()->Departure.get());
            menu()->uiJoystick->onMove.Invoke(d, Action::ENDED);
        }
    }
}

// A pilot pushed out of the cockpit anyway is back on the departure point at once.
TEST_F(PilotTest, PilotOutsideTheCockpitIsPutBackOnTheDeparturePoint) {
    Load();
    Play();
    // One way out for each kind: 6 to the side against a wall at 3.3, 3 below the floor, and 9
    // behind against a wall at 3.85.
    for (glm::vec3 away : {glm::vec3(6, 0, 0), glm::vec3(0, -3, 0), glm::vec3(0, 0, -9)}) {
        body()->SetPosition(mecha()->Departure->position() + away);
        // A fast fall, so putting the pilot back must also stop it: with its speed kept, it would
        // fail the velocity check below.
        body()->gameObject()->GetComponent<Rigidbody>()->SetVelocity({0, -20, 0});
        Frames(2);
        EXPECT_NEAR(glm::distance(body()->position(), mecha()->Departure->position()), 0, 0.1f);
        EXPECT_LT(glm::length(body()->gameObject()->GetComponent<Rigidbody>()->velocity()), 1.f);
    }
}

// After a crash the pilot lies flat; at the next map's start (a retry) it stands on the departure point
// again, in the new cockpit, and stays standing through play; after a win the same.
TEST_F(PilotTest, PilotStandsInTheCockpitAfterACrashARetryAndAWin) {
    Load();
    Play();
    // The mecha has two lives. The first hit is survived and costs a life once the recovery is
    // over; the second sets Lose within the call, before another frame runs.
    mecha()->ImpactDamage();
    Frames(int(2.2f / kStep));  // the recovery takes the first life
    ASSERT_EQ(mecha()->life(), 1);
    mecha()->ImpactDamage();
    ASSERT_EQ(game()->state(), Game::States::Lose);
    // 1.2 s for the body to fall. It must really lie flat, or standing again later would prove
    // nothing.
    Frames(60);
    EXPECT_GT(HipsTilt(body()), 60) << "the crash laid the pilot flat";
    // The first pass starts from the lost game. It ends by setting Win, and that is the state the
    // second pass starts from.
    for (const char* how : {"retry", "win"}) {
        SCOPED_TRACE(how);
        NextLevel({});
        // The level change replaces the mecha the body was attached to, so the body must have been
        // moved out of it in time.
        ASSERT_TRUE(player()->character) << "the body outlived the old mecha";
        EXPECT_EQ(body()->parent(), mecha()->Departure.get());
        EXPECT_NEAR(glm::distance(body()->position(), mecha()->Departure->position()), 0, 0.05f);
        EXPECT_LT(HipsTilt(body()), 1) << "standing at the map's start";
        Play();
        Frames(60);
        // Looser than the limit of 1 at the start, because the animation moves the hips during
        // play. A body still lying, beyond 60, is far outside it.
        EXPECT_LT(HipsTilt(body()), 15);
        EXPECT_NEAR(glm::distance(body()->position(), mecha()->Departure->position()), 0, 0.1f);
        game()->SetState(Game::States::Win);
        Frames(30);
    }
}

// A finger down as the screen changes under it (the mecha crashes, the level is won, the player quits to
// Home, a level starts) is let go: no pointer stays held, the joystick's base is hidden, the finger's
// later moves run nothing, and the arrow keys steer at once in the next level.
TEST_F(PilotTest, AScreenChangeMidDragLetsGoOfTheFingerAndTheKeysSteerAtOnce) {
    enum class Change { Crash, Win, Home };
    const std::pair<const char*, Change> cases[] = {
        {"crash", Change::Crash}, {"win", Change::Win}, {"quit to Home", Change::Home}};
    Load();
    auto& input = engine().System<Input>();
    UiJoystick* joystick = menu()->uiJoystick.get();
    float r = joystick->GetMaxDistance();
    const glm::vec2 touch{300, 900};
    for (auto [name, change] : cases) {
        SCOPED_TRACE(name);
        Play();
        PutPilot(0, 0);
        input.PointerDown(7, touch);
        Frames(1);
        input.PointerMove(7, touch + glm::vec2(r, 0));
        Frames(2);
        ASSERT_TRUE(joystick->shown());
        ASSERT_TRUE(player()->animator()->GetBool("Run"));
        if (change == Change::Crash) {
            mecha()->ImpactDamage();
            Frames(int(2.2f / kStep));
            mecha()->ImpactDamage();
        } else {
            game()->SetState(change == Change::Win ? Game::States::Win : Game::States::Home);
        }
        Frames(2);
        EXPECT_NE(game()->state(), Game::States::Playing);
        EXPECT_EQ(input.heldPointerCount(), 0u) << "no pointer held";
        EXPECT_FALSE(joystick->isPan());
        EXPECT_FALSE(joystick->shown()) << "no knob left pushed";
        // The next level: the finger, still down on the glass, moves on; nothing runs.
        NextLevel({});
        Play();
        EXPECT_FALSE(joystick->shown());
        EXPECT_FALSE(player()->animator()->GetBool("Run"));
        glm::vec3 from = body()->position();
        input.PointerMove(7, touch + glm::vec2(-r, 0));
        Frames(5);
        EXPECT_NEAR(glm::distance(body()->position(), from), 0, 0.03f) << "the old finger runs nothing";
        input.PointerUp(7, touch + glm::vec2(-r, 0));
        Frames(1);
        // The keys steer at once.
        input.KeyDown("Up");
        Frames(1);
        from = body()->position();
        Frames(10);
        EXPECT_NEAR(body()->position().z - from.z, 1.0f, 0.05f) << "the up arrow runs the pilot";
        input.KeyUp("Up");
        Frames(20);
    }
    // A finger down at Home is let go as the level starts.
    NextLevel({});
    input.PointerDown(8, touch);
    Frames(1);
    ASSERT_EQ(input.heldPointerCount(), 1u);
    Play();
    Frames(1);
    EXPECT_EQ(input.heldPointerCount(), 0u) << "let go as the level starts";
}
