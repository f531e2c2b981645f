#pragma once
// A headless engine with an offscreen window and the renderer attached, plus helpers to build small scenes
// and read the frame back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/meshrenderer.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace platform::test {

struct Rgba {
    int r, g, b, a;
};

// Rows from the top, as images are stored.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Rgba At(int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Screen pixels count y up from the bottom.
    Rgba AtScreen(float x, float y) const { return At(int(x), height - 1 - int(y)); }
    Rgba Centre() const { return At(width / 2, height / 2); }
};

inline bool IsRed(Rgba c) {
    return c.r > 150 && c.g < 60 && c.b < 60;
}
inline bool IsBlue(Rgba c) {
    return c.b > 150 && c.r < 60 && c.g < 60;
}
inline bool IsBlack(Rgba c) {
    return c.r < 10 && c.g < 10 && c.b < 10;
}

class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 90, kHeight = 160;

    // Tests that need more pixels (texts) ask for a bigger window.
    explicit RenderTest(int width = kWidth, int height = kHeight) : _width(width), _height(height) {}

    void SetUp() override {
        WindowSettings s;
        s.width = _width;
        s.height = _height;
        s.headless = true;
        ASSERT_TRUE(window.Open(s));
        renderer = &engine.System<Renderer>();
        ASSERT_TRUE(renderer->Attach(window));
    }

    // A camera at `position` looking along +z with a blue clear colour.
    Camera* MakeCamera(glm::vec3 position = {0, 0, 0}, const char* name = "Camera") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* cam = go->AddComponent<Camera>();
        cam->clearColor = {0, 0, 1, 1};
        return cam;
    }
    MeshRenderer* MakeMesh(PrimitiveType mesh, glm::vec3 position, Color color, const char* name = "Mesh") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->materials = {Material{"Body", color}};
        return r;
    }
    // Ambient white and no direct light: surfaces show their material colours exactly.
    Light* MakeFlatLight() {
        auto* l = GameObject::Create("Light")->AddComponent<Light>();
        l->intensity = 0;
        l->ambientColor = {1, 1, 1, 1};
        return l;
    }
    Frame Render() {
        engine.Frame(1.f / 60.f);
        Frame f;
        EXPECT_TRUE(renderer->ReadPixels(f.pixels, f.width, f.height));
        return f;
    }

    int _width, _height;
    Engine engine;
    Window window{engine};
    Renderer* renderer = nullptr;
};

}  // namespace platform::test
