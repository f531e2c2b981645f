#pragma once
// Renderer: the engine system that draws each frame after LateUpdate: every enabled camera's view of the mesh
// renderers (instanced, a few draw calls per mesh kind), then the UI. It needs a window's GL context
// (Attach); without one it only keeps its lists, so headless runs cost nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/engine.h"

namespace platform {

class Camera;
class Light;
class MeshRenderer;
class Window;

struct RenderStats {
    int drawCalls = 0;  // GL draw calls of the last frame
    int instances = 0;  // meshes drawn (a part of a skinned renderer counts as one)
    int cameras = 0;    // cameras that drew
    int triangles = 0;
    int particles = 0;   // billboards drawn
    int uiElements = 0;  // images and texts drawn
    double cpuMs = 0;    // this thread's CPU time for the frame's submission (waits for the GPU excluded)
};

class Renderer final : public ISystem {
  public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    unsigned phases() const override { return unsigned(Phase::Render); }
    int order() const override { return 1000; }  // after any other render-phase work
    void OnPhase(Phase phase, float dt) override;

    // Draws into `window`'s context from now on. False with a log line when the context is older than
    // OpenGL ES 3.0 or the GL setup fails.
    bool Attach(Window& window);
    void Detach();
    bool attached() const;
    // The attached context's GL_VERSION and GL_RENDERER strings ("OpenGL ES 3.2 Mesa ...").
    const std::string& glVersion() const { return _glVersion; }
    const std::string& glRenderer() const { return _glRenderer; }

    // Draws one frame now (the Render phase calls this) and shows it when the window is on screen.
    void RenderFrame();
    const RenderStats& stats() const { return _stats; }
    // Waits until the GPU finished the frame (for timing).
    void Finish();

    // Draw in every Render phase (the default), or only when a screenshot asks: a headless run that wants
    // one picture at its end then pays for one frame.
    void SetDrawEveryFrame(bool value) { _drawEveryFrame = value; }

    // Samples per pixel for smooth edges; -1 (the default) picks 4 on screen and 1 offscreen, where frames
    // should be exact and cheap.
    void SetMultisampling(int samples) { _samples = samples; }

    // The last frame drawn, RGBA rows from the top. False when no frame was drawn yet.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Writes the last frame as PNG (drawing one first when frames are drawn on demand). False with a log
    // line when there is none or the file cannot be written.
    bool Screenshot(const std::string& path);

    // Internal: components enter and leave the lists as they are enabled and disabled.
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);
    void AddLight(Light* l);
    void RemoveLight(Light* l);
    void AddMeshRenderer(MeshRenderer* r);
    void RemoveMeshRenderer(MeshRenderer* r);
    // Enabled cameras in drawing order (by depth, then enabling order).
    std::vector<Camera*> cameras() const;
    const std::vector<Light*>& lights() const { return _lights; }

  private:
    struct Gpu;
    struct MeshIndex;
    void RefreshIndex();
    void DrawCamera(Camera& camera, int width, int height);
    void DrawBatches(const glm::mat4& viewProjection);

    Engine& _engine;
    Window* _window = nullptr;
    int _closingListener = 0;
    std::string _glVersion, _glRenderer;
    std::unique_ptr<Gpu> _gpu;
    RenderStats _stats;
    bool _hasFrame = false;
    int _samples = -1;
    bool _drawEveryFrame = true;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<MeshRenderer*> _meshRenderers;  // loose: skinned, or with no parent
    std::unique_ptr<MeshIndex> _index;          // the rest, by parent
};

}  // namespace platform
