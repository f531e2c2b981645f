// Live particles drawn as camera-facing discs over the scene.
#include "platform/anim/particle_system.h"
#include "render_fixture.h"

namespace platform::test {
namespace {

class ParticleRenderTest : public RenderTest {
  protected:
    ParticleSystem* MakeEmitter(glm::vec3 position, Color color) {
        GameObject* go = GameObject::Create("Sparks");
        go->transform()->SetPosition(position);
        auto* p = go->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->shape = ParticleShape::Point;
        p->startSpeed = 0;
        p->startLifetime = 10;
        p->startSize = 1;
        p->startColor = color;
        p->rateOverTime = 0;
        return p;
    }
};

TEST_F(ParticleRenderTest, LiveParticlesShowAsDiscsFacingTheCamera) {
    MakeFlatLight();
    Camera* cam = MakeCamera();
    ParticleSystem* sparks = MakeEmitter({0, 0, 3}, {1, 0, 0, 1});
    sparks->Emit(20);
    Frame f = Render();
    EXPECT_TRUE(IsRed(f.Centre()));
    EXPECT_EQ(renderer->stats().particles, 20);
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    // A disc, not a square: the corners of its box show the background.
    glm::vec3 corner = cam->WorldToScreenPoint({0.45f, 0.45f, 3});
    EXPECT_TRUE(IsBlue(f.AtScreen(corner.x, corner.y)));
    glm::vec3 edge = cam->WorldToScreenPoint({0.2f, 0, 3});
    EXPECT_TRUE(IsRed(f.AtScreen(edge.x, edge.y)));

    // Seen from the side, the disc still faces the camera.
    cam->transform()->SetPosition({-3, 0, 3});
    cam->transform()->SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(IsRed(Render().Centre()));

    // Behind an opaque cube: hidden by it.
    cam->transform()->SetPosition({0, 0, 0});
    cam->transform()->SetEulerAngles({0, 0, 0});
    MeshRenderer* wall = MakeMesh(PrimitiveType::Cube, {0, 0, 2}, {0, 1, 0, 1});
    Rgba c = Render().Centre();
    EXPECT_TRUE(c.g > 200 && c.r < 30);
    wall->gameObject()->SetActive(false);

    // Hidden systems and layers the camera leaves out draw nothing.
    sparks->gameObject()->SetLayer(3);
    cam->cullingMask = ~(1u << 3);
    EXPECT_TRUE(IsBlue(Render().Centre()));
    EXPECT_EQ(renderer->stats().particles, 0);
    cam->cullingMask = ~0u;
    sparks->gameObject()->SetActive(false);
    EXPECT_TRUE(IsBlue(Render().Centre()));
}

}  // namespace
}  // namespace platform::test
