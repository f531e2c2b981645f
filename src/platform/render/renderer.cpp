#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#ifndef __EMSCRIPTEN__
#include <GLES3/gl31.h>  // multisampled textures, read by the resolve pass
#endif

#include "platform/anim/particle_system.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/render/billboards.h"
#include "platform/render/camera.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/meshrenderer.h"
#include "platform/render/sprite.h"
#include "platform/render/uipass.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// The world matrix arrives as four column attributes and the normal matrix as three, advancing
// once per instance. The location numbers 3 to 10 are repeated in Gpu::Create and DrawBatches and
// must change together with them.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
}
)";

const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 c = vColor.rgb * (uAmbient + uLightColor * max(dot(n, uToLight), 0.0));
    // High dynamic range colours: scale back into range by the brightest channel, keeping the hue.
    float m = max(max(c.r, c.g), c.b);
    if (m > 1.0) c /= m;
    fragColor = vec4(c, clamp(vColor.a, 0.0, 1.0));
}
)";

#ifndef __EMSCRIPTEN__
// Resolves a multisampled frame by averaging its samples, drawing one triangle over the target. GL's own
// resolve (a framebuffer blit) is a shader the driver builds for itself at the first frame, and on a software
// rasteriser that build is most of a start's CPU time; this program is built like the others, so the
// driver's shader cache keeps it from one start to the next. SAMPLES is set when the frame's target is made.
const char* kResolveVertex = R"(#version 310 es
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kResolveFragment = R"(
precision mediump float;
uniform mediump sampler2DMS uFrame;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(uFrame, p, i);
    fragColor = sum * (1.0 / float(SAMPLES));
}
)";
#endif

// Depth without stencil: nothing draws with a stencil, and with one llvmpipe keeps the stencil bits of every
// sample it tests and writes (a Home frame 52 -> 45 ms of CPU, multisampled in a window).
constexpr GLenum kDepthFormat = GL_DEPTH_COMPONENT24;

// One drawn mesh: its world matrix, the matrix for its normals and its colour, as the shader reads them.
struct Instance {
    std::array<float, 16> model;
    std::array<float, 9> normal;
    std::array<float, 4> color;
};
// 16 + 9 + 4 floats, 116 bytes per instance.
static_assert(sizeof(Instance) == 29 * sizeof(float));

// A primitive's buffers on the GPU, with a bounding sphere in mesh space for culling.
struct MeshGpu {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    glm::vec3 centre{0};
    float radius = 0;
};

// A mesh as drawn: a primitive at a level of detail, whole or facing the viewer (see PrimitiveMesh).
constexpr int kMeshSlots = kMeshDetailCount * 2 * kPrimitiveTypeCount;
int SlotOf(PrimitiveType type, MeshDetail detail, bool facing) {
    return (int(detail) * 2 + (facing ? 1 : 0)) * kPrimitiveTypeCount + int(type);
}
// On screen smaller than these radii in pixels, a round mesh is drawn coarse, then coarser: its facets do
// not show there, and a software rasteriser's vertex work (most of the main thread's frame on llvmpipe)
// falls with its vertices.
constexpr float kCoarseBelowPixels = 48.f, kFarBelowPixels = 16.f;
// Thinner than this on screen, a cube's sides across its thin axis cover next to nothing.
constexpr float kThinBelowPixels = 0.5f;

// Instances of one mesh drawn with one winding, in one draw call.
struct Batch {
    int mesh;       // slot
    bool mirrored;  // the world matrix flips handedness: front faces wind the other way
    // Both count instances, not bytes, in Gpu::upload.
    size_t first, count;
};

struct Pending {
    int mesh;  // slot
    bool mirrored;
    float distance;  // for back-to-front order of blended ones
    Instance data;
};

}  // namespace

struct Renderer::Gpu {
    // The finished frame (read back for screenshots): drawn into directly, or resolved into from the
    // multisampled target. With the resolve pass the multisampled frame goes straight to the window and is
    // resolved here only when it is read.
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    GLuint msFramebuffer = 0, msColor = 0, msColorTexture = 0, msDepth = 0;
    GLuint drawFramebuffer = 0;
    int width = 0, height = 0, samples = 0;
    bool canResolveByShader = false;  // OpenGL ES 3.1: multisampled textures a shader reads
    GLuint resolve = 0;               // the resolve pass for `resolveSamples` samples
    int resolveSamples = 0;
    bool resolvedForReading = false;  // `framebuffer` holds the last multisampled frame
    GLsync lastFrame = nullptr;       // signalled when the GPU has finished the previous frame
    std::array<MeshGpu, kMeshSlots> meshes;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint lit = 0;
    GLint litViewProjection = -1, litToLight = -1, litLightColor = -1, litAmbient = -1;
    // Reused each frame.
    std::array<std::array<std::vector<Instance>, 2>, kMeshSlots> opaque;
    std::vector<Pending> blended;
    std::vector<Instance> upload;
    std::vector<Instance> uploaded;  // what the instance buffer holds
    std::vector<Batch> batches;
    size_t opaqueBatches = 0;  // batches before this index draw opaque, the rest blended
    std::vector<ParticleVertex> particles;
    std::vector<Billboard> billboards;
    BillboardPass billboardPass;
    UiPass ui;

    bool Create();
    void Destroy();
    void DestroyTargets();
    bool EnsureTarget(int w, int h, int samples);
    bool EnsureReadTarget();
    bool ResolveInto(GLuint target);
    void Upload(const std::vector<Instance>& data);
};

bool Renderer::Gpu::Create() {
    lit = gl::BuildProgram("lit", kLitVertex, kLitFragment);
    if (!lit) return false;
    litViewProjection = glGetUniformLocation(lit, "uViewProjection");
    litToLight = glGetUniformLocation(lit, "uToLight");
    litLightColor = glGetUniformLocation(lit, "uLightColor");
    litAmbient = glGetUniformLocation(lit, "uAmbient");

    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < kMeshSlots; ++i) {
        const MeshData& data =
            PrimitiveMesh(PrimitiveType(i % kPrimitiveTypeCount), MeshDetail(i / kPrimitiveTypeCount / 2),
                          (i / kPrimitiveTypeCount) % 2 == 1);
        MeshGpu& m = meshes[size_t(i)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // No texture coordinates: the lit shader reads none, and a software vertex fetch would pay for them.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        for (GLuint loc = 3; loc <= 10; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        m.indexCount = GLsizei(data.indices.size());
        m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
        m.radius = glm::length(data.boundsMax - m.centre);
    }
    glBindVertexArray(0);
    if (!billboardPass.Create() || !ui.Create()) return false;
    gl::CheckErrors("renderer setup");
    return true;
}

void Renderer::Gpu::Destroy() {
    if (lastFrame) glDeleteSync(lastFrame);
    lastFrame = nullptr;
    billboardPass.Destroy();
    ui.Destroy();
    for (auto& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
        m = {};
    }
    glDeleteBuffers(1, &instanceBuffer);
    if (lit) glDeleteProgram(lit);
    if (resolve) glDeleteProgram(resolve);
    DestroyTargets();
    instanceBuffer = lit = resolve = 0;
    resolveSamples = 0;
}

void Renderer::Gpu::DestroyTargets() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteFramebuffers(1, &msFramebuffer);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteTextures(1, &msColorTexture);
    glDeleteRenderbuffers(1, &msDepth);
    framebuffer = colorBuffer = depthBuffer = 0;
    msFramebuffer = msColor = msColorTexture = msDepth = drawFramebuffer = 0;
    width = height = samples = 0;
    resolvedForReading = false;
}

// Frames are drawn into our own target, so the last one can be read back at any time (screenshots), then
// shown in the window when it is on screen.
bool Renderer::Gpu::EnsureTarget(int w, int h, int wantSamples) {
    if (drawFramebuffer && w == width && h == height && wantSamples == samples) return true;
    DestroyTargets();
    auto complete = [&](GLuint fb) {
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) return true;
        PLOG_ERROR("render", "cannot make a " << w << "x" << h << " render target (framebuffer " << fb
                                              << ", status 0x" << std::hex << status << ")");
        DestroyTargets();
        return false;
    };
    width = w;
    height = h;
    samples = wantSamples;
    if (wantSamples <= 0) {
        if (!EnsureReadTarget()) return false;
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, kDepthFormat, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        if (!complete(framebuffer)) return false;
        drawFramebuffer = framebuffer;
        return true;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int n = std::max(1, std::min(wantSamples, int(maxSamples)));
    glGenFramebuffers(1, &msFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, msFramebuffer);
#ifndef __EMSCRIPTEN__
    if (canResolveByShader && resolveSamples != n) {
        if (resolve) glDeleteProgram(resolve);
        const std::string fragment =
            "#version 310 es\n#define SAMPLES " + std::to_string(n) + "\n" + kResolveFragment;
        resolve = gl::BuildProgram("resolve", kResolveVertex, fragment.c_str());
        resolveSamples = resolve ? n : 0;
        if (resolve) {
            glUseProgram(resolve);
            glUniform1i(glGetUniformLocation(resolve, "uFrame"), 0);
            glUseProgram(0);
        }
    }
    if (resolve) {
        glGenTextures(1, &msColorTexture);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColorTexture);
        glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, n, GL_RGBA8, w, h, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                               msColorTexture, 0);
    }
#endif
    if (!msColorTexture) {
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    }
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, kDepthFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    if (!complete(msFramebuffer)) return false;
    // A blit resolves into the frame kept for reading; the resolve pass makes that frame only when asked.
    if (!msColorTexture && !EnsureReadTarget()) return false;
    drawFramebuffer = msFramebuffer;
    return true;
}

// The single-sampled frame that screenshots read (and that frames without multisampling draw into), bound.
bool Renderer::Gpu::EnsureReadTarget() {
    if (!framebuffer) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    PLOG_ERROR("render", "cannot make a " << width << "x" << height << " frame to read back");
    return false;
}

// Draws the multisampled frame's average into `target` (0: the window), at the frame's size.
bool Renderer::Gpu::ResolveInto(GLuint target) {
    if (!resolve || !msColorTexture) return false;
#ifndef __EMSCRIPTEN__
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(resolve);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msColorTexture);
    glBindVertexArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
#endif
    return true;
}

void Renderer::Gpu::Upload(const std::vector<Instance>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    size_t bytes = data.size() * sizeof(Instance);
    // A view that did not change (a menu over a still scene) is not sent again.
    if (uploaded.size() == data.size() && std::memcmp(uploaded.data(), data.data(), bytes) == 0) return;
    uploaded = data;
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Fresh storage each time (orphaning): no wait for the GPU to finish reading the last frame's.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data.data());
}

// Mesh renderers under one parent, in chunks of kChunk in the order they came, each chunk with a box in the
// parent's frame holding every mesh of its chunk where its transform's local values place it: a chunk wholly
// outside the view is passed over with all its renderers, so a long level's obstacles left behind cost a
// box test for 32 of them. Each entry's transform is checked once a frame (its own stamp and its parent):
// one that moved within the frame widens its chunk's box, one given another parent joins that parent's
// group. Groups smaller than kCulledFrom are walked renderer by renderer.
struct Renderer::MeshIndex {
    static constexpr size_t kChunk = 32, kCulledFrom = 64;
    static constexpr int kChangesBeforeRefit = 8;
    struct Entry {
        MeshRenderer* renderer;
        Transform* transform;
        uint64_t stamp;
        glm::vec3 min, max;  // in the parent's frame
    };
    struct Chunk {
        glm::vec3 min{std::numeric_limits<float>::max()}, max{-std::numeric_limits<float>::max()};
        int changes = 0;  // entries moved since the box was fitted
        void Add(const Entry& e) {
            min = glm::min(min, e.min);
            max = glm::max(max, e.max);
        }
    };
    struct Group {
        Transform* frame = nullptr;
        std::vector<Entry> entries;
        std::vector<Chunk> chunks;
    };
    std::vector<Group> groups;
    std::unordered_map<const Transform*, int> groupOf;
    // How far any primitive reaches from its transform's origin at unit scale (the mesh may change
    // without its transform knowing): the plane's half diagonal.
    const float reach = [] {
        float most = 0;
        for (int t = 0; t < kPrimitiveTypeCount; ++t) {
            const MeshData& m = PrimitiveMesh(PrimitiveType(t));
            glm::vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
            most = std::max(most, glm::length(centre) + glm::length(m.boundsMax - centre));
        }
        return most;
    }();

    void Fit(Entry& e) const {
        const Transform* t = e.transform;
        glm::vec3 scale = glm::abs(t->localScale());
        float r = reach * std::max({scale.x, scale.y, scale.z});
        e.min = t->localPosition() - glm::vec3(r);
        e.max = t->localPosition() + glm::vec3(r);
        e.stamp = t->localVersion();
    }
    void Refit(Group& g, size_t chunk) {
        Chunk fresh;
        for (size_t k = chunk * kChunk; k < std::min(g.entries.size(), (chunk + 1) * kChunk); ++k)
            fresh.Add(g.entries[k]);
        g.chunks[chunk] = fresh;
    }
    void Add(MeshRenderer* r, Transform* frame) {
        auto [it, fresh] = groupOf.try_emplace(frame, int(groups.size()));
        if (fresh) groups.emplace_back().frame = frame;
        Group& g = groups[size_t(it->second)];
        Entry e{r, r->transform(), 0, {}, {}};
        Fit(e);
        r->renderGroup = it->second;
        r->renderSlot = int(g.entries.size());
        g.entries.push_back(e);
        if (g.chunks.size() * kChunk < g.entries.size()) g.chunks.emplace_back();
        g.chunks.back().Add(e);
    }
    void Remove(MeshRenderer* r) {
        size_t gi = size_t(r->renderGroup), slot = size_t(r->renderSlot);
        r->renderGroup = r->renderSlot = -1;
        if (gi >= groups.size() || slot >= groups[gi].entries.size() ||
            groups[gi].entries[slot].renderer != r)
            return;
        Group& g = groups[gi];
        // The last entry into the gap; its chunk's box takes it in.
        if (slot + 1 < g.entries.size()) {
            g.entries[slot] = g.entries.back();
            g.entries[slot].renderer->renderSlot = int(slot);
            g.chunks[slot / kChunk].Add(g.entries[slot]);
        }
        g.entries.pop_back();
        if (!g.chunks.empty() && (g.chunks.size() - 1) * kChunk >= g.entries.size()) g.chunks.pop_back();
        if (!g.entries.empty()) return;
        // An empty group goes (its frame may go too): the last takes its place.
        groupOf.erase(g.frame);
        if (gi + 1 < groups.size()) {
            g = std::move(groups.back());
            groupOf[g.frame] = int(gi);
            for (Entry& e : g.entries) e.renderer->renderGroup = int(gi);
        }
        groups.pop_back();
    }
};

Renderer::Renderer(Engine& engine) : _engine(engine), _index(std::make_unique<MeshIndex>()) {}

Renderer::~Renderer() {
    Detach();
}

void Renderer::OnPhase(Phase phase, float) {
    if (phase == Phase::Render && _drawEveryFrame) RenderFrame();
}

bool Renderer::attached() const {
    return _gpu != nullptr;
}

bool Renderer::Attach(Window& window) {
    if (_window == &window && _gpu) return true;
    Detach();
    if (!window.isOpen()) {
        PLOG_ERROR("render", "cannot draw into a window that is not open");
        return false;
    }
    window.MakeCurrent();
    auto str = [](GLenum name) {
        const GLubyte* v = glGetString(name);
        return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
    };
    _glVersion = str(GL_VERSION);
    _glRenderer = str(GL_RENDERER);
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) {
        PLOG_ERROR("window", "the context is '" << _glVersion << "', OpenGL ES 3.0 or later is needed");
        return false;
    }
    // Logged under the window's name: it describes the context the window made.
    PLOG_INFO("window", _glVersion << " on " << _glRenderer);
    auto gpu = std::make_unique<Gpu>();
    int minor = 0;
    glGetIntegerv(GL_MINOR_VERSION, &minor);
#ifndef __EMSCRIPTEN__  // WebGL 2 is OpenGL ES 3.0
    gpu->canResolveByShader = major > 3 || (major == 3 && minor >= 1);
#endif
    if (!gpu->Create()) {
        gpu->Destroy();
        return false;
    }
    _gpu = std::move(gpu);
    _window = &window;
    _closingListener = window.onClosing.AddListener([this] { Detach(); });
    return true;
}

// Does nothing without a window, so repeated calls from the closing listener, Attach and the
// destructor are harmless. While attached, the window must still exist, because its pointer is
// used here.
void Renderer::Detach() {
    if (!_window) return;
    // GL deletes names in the current context; with another window's context current, the wrong
    // objects would go.
    _window->MakeCurrent();
    if (_gpu) _gpu->Destroy();
    _gpu.reset();
    _window->onClosing.RemoveListener(_closingListener);
    _window = nullptr;
    _hasFrame = false;
}

// A camera already listed is not added twice, which would draw it twice.
void Renderer::AddCamera(Camera* c) {
    if (std::find(_cameras.begin(), _cameras.end(), c) == _cameras.end()) _cameras.push_back(c);
}
void Renderer::RemoveCamera(Camera* c) {
    std::erase(_cameras, c);
}
void Renderer::AddLight(Light* l) {
    if (std::find(_lights.begin(), _lights.end(), l) == _lights.end()) _lights.push_back(l);
}
void Renderer::RemoveLight(Light* l) {
    // Erasing keeps the order of the others, which matters because DrawBatches uses the first
    // light in the list.
    std::erase(_lights, l);
}

void Renderer::AddMeshRenderer(MeshRenderer* r) {
    if (r->renderSlot >= 0) return;
    Transform* parent = r->transform()->parent();
    if (parent && !dynamic_cast<SkinnedMeshRenderer*>(r)) return _index->Add(r, parent);
    r->renderSlot = int(_meshRenderers.size());
    _meshRenderers.push_back(r);
}
void Renderer::RemoveMeshRenderer(MeshRenderer* r) {
    if (r->renderGroup >= 0) return _index->Remove(r);
    int slot = r->renderSlot;
    if (slot < 0 || size_t(slot) >= _meshRenderers.size() || _meshRenderers[size_t(slot)] != r) return;
    // Order among opaque meshes does not matter: move the last one into the gap.
    _meshRenderers[size_t(slot)] = _meshRenderers.back();
    _meshRenderers[size_t(slot)]->renderSlot = slot;
    _meshRenderers.pop_back();
    r->renderSlot = -1;
}

std::vector<Camera*> Renderer::cameras() const {
    std::vector<Camera*> out = _cameras;
    // Lower depth draws first and so ends up underneath. The stable sort leaves cameras of equal
    // depth in the order they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

namespace {
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}
}  // namespace

void Renderer::RenderFrame() {
    _stats = {};
    if (!_gpu || !_window) return;
    const double cpu0 = ThreadCpuMs();
    _window->MakeCurrent();
    int w = std::max(1, _window->pixelWidth()), h = std::max(1, _window->pixelHeight());
    int samples = _samples >= 0 ? _samples : (_window->offscreen() ? 0 : 4);
    if (!_gpu->EnsureTarget(w, h, samples > 1 ? samples : 0)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, _gpu->drawFramebuffer);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black where no camera draws.
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RefreshIndex();
    for (Camera* c : cameras()) DrawCamera(*c, w, h);
    _stats.drawCalls += _gpu->ui.Draw(_engine, _stats.uiElements);

    GLenum depth = GL_DEPTH_ATTACHMENT;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    _gpu->resolvedForReading = false;
    if (_gpu->msColorTexture) {
        // Resolved once, straight into the window; a screenshot resolves the kept samples again.
        if (!_window->offscreen()) _gpu->ResolveInto(0);
    } else {
        if (_gpu->drawFramebuffer != _gpu->framebuffer) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, _gpu->drawFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _gpu->framebuffer);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (!_window->offscreen()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, _gpu->framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    if (!_window->offscreen()) _window->SwapBuffers();
        // At most one frame queued behind the one being drawn: with no swap to pace it (offscreen) or a
        // driver that queues freely, commands would pile up in memory as fast as frames are made.
#ifndef __EMSCRIPTEN__  // a browser queues a page's frames itself, and WebGL refuses to wait on a fence
    if (_gpu->lastFrame) {
        glClientWaitSync(_gpu->lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1'000'000'000));
        glDeleteSync(_gpu->lastFrame);
    }
    _gpu->lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
    glFlush();
    gl::CheckErrors("frame");
    _hasFrame = true;
    _stats.cpuMs = ThreadCpuMs() - cpu0;
}

// Before the cameras: what moved within its parent's frame since the last frame widens its chunk's box; what
// changed parent (a loose one given one too) joins its new parent's group. Groups walked one by one need
// neither.
void Renderer::RefreshIndex() {
    MeshIndex& index = *_index;
    std::vector<MeshRenderer*> moved;
    for (MeshRenderer* r : _meshRenderers)
        if (r->transform()->parent() && !dynamic_cast<SkinnedMeshRenderer*>(r)) moved.push_back(r);
    for (MeshIndex::Group& g : index.groups) {
        if (g.entries.size() < MeshIndex::kCulledFrom) continue;
        for (size_t k = 0; k < g.entries.size(); ++k) {
            MeshIndex::Entry& e = g.entries[k];
            if (e.transform->localVersion() == e.stamp) continue;
            if (e.transform->parent() != g.frame) {
                moved.push_back(e.renderer);
                continue;
            }
            index.Fit(e);
            MeshIndex::Chunk& chunk = g.chunks[k / MeshIndex::kChunk];
            if (++chunk.changes > MeshIndex::kChangesBeforeRefit)
                index.Refit(g, k / MeshIndex::kChunk);
            else
                chunk.Add(e);
        }
    }
    for (MeshRenderer* r : moved) {
        RemoveMeshRenderer(r);
        AddMeshRenderer(r);
    }
}

void Renderer::DrawCamera(Camera& camera, int width, int height) {
    Gpu& g = *_gpu;
    ++_stats.cameras;
    const glm::mat4 viewProjection =
        camera.ProjectionMatrix(float(width) / float(height)) * camera.ViewMatrix();
    const glm::vec3 eye = camera.transform()->position(), forward = camera.transform()->forward();

    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color& c = camera.clearColor;
        glClearColor(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                     std::clamp(c.a, 0.f, 1.f));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == CameraClearFlags::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // Frustum planes (Gribb-Hartmann) for a bounding-sphere test per mesh.
    std::array<glm::vec4, 6> planes;
    {
        glm::mat4 m = glm::transpose(viewProjection);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }

    for (auto& byMesh : g.opaque)
        for (auto& list : byMesh) list.clear();
    g.blended.clear();

    // Pixels per world unit at distance 1 along the view (a perspective camera's).
    const float pixelsAtOne =
        camera.orthographic ? 0.f : float(height) * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    auto add = [&](PrimitiveType type, glm::mat4 model, const Color& color) {
        const MeshGpu& whole = g.meshes[size_t(int(type))];
        glm::vec3 centre = glm::vec3(model * glm::vec4(whole.centre, 1));
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        float radius = whole.radius * scale;
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return;
        glm::mat3 linear(model);
        float det = glm::determinant(linear);
        if (std::abs(det) < 1e-12f) return;  // flattened to nothing
        MeshDetail detail = MeshDetail::Full;
        bool round = type == PrimitiveType::Sphere || type == PrimitiveType::Capsule ||
                     type == PrimitiveType::Cylinder;
        float depth = glm::dot(centre - eye, forward);
        if (round && pixelsAtOne > 0 && depth > radius) {
            // Its facets go round its axis: a cylinder's or capsule's detail is set by its girth, not its
            // length.
            float girth = type == PrimitiveType::Sphere ? radius
                                                        : 0.5f * std::max(glm::length(glm::vec3(model[0])),
                                                                          glm::length(glm::vec3(model[2])));
            float pixels = girth * pixelsAtOne / depth;
            detail = pixels < kFarBelowPixels      ? MeshDetail::Far
                     : pixels < kCoarseBelowPixels ? MeshDetail::Coarse
                                                   : MeshDetail::Full;
        }
        glm::mat3 normal = glm::inverseTranspose(linear);
        // A cube or cylinder shows the viewer at most the half of it on the viewer's side: that half, turned
        // that way by one of the shape's symmetries (folded into its matrices).
        bool facing = type == PrimitiveType::Cube || type == PrimitiveType::Cylinder;
        if (facing) {
            glm::vec3 toViewer =
                glm::transpose(normal) * (camera.orthographic ? -forward : eye - glm::vec3(model[3]));
            glm::mat3 turn = FacingTurn(type, toViewer);
            // A cube less than half a pixel thick across an axis: the face across it alone.
            if (type == PrimitiveType::Cube && pixelsAtOne > 0 && depth > radius) {
                int thin = 0;
                glm::vec3 across(0.0f);
                for (int i = 0; i < 3; ++i) {
                    across[i] = glm::length(glm::vec3(model[i])) * pixelsAtOne / depth;
                    if (across[i] < across[thin]) thin = i;
                }
                if (across[thin] < kThinBelowPixels) {
                    turn = ThinFaceTurn(thin, toViewer);
                    detail = MeshDetail::Far;
                }
            }
            model = model * glm::mat4(turn);
            normal = normal * turn;
        }
        int mesh = SlotOf(type, detail, facing);
        Instance inst;
        std::copy_n(glm::value_ptr(model), 16, inst.model.begin());
        std::copy_n(glm::value_ptr(normal), 9, inst.normal.begin());
        inst.color = {color.r, color.g, color.b, color.a};
        bool mirrored = det < 0;
        if (color.a < 0.999f) {
            g.blended.push_back({mesh, mirrored, depth, inst});
        } else {
            g.opaque[size_t(mesh)][mirrored ? 1 : 0].push_back(inst);
        }
    };

    auto draw = [&](MeshRenderer* r) {
        GameObject* go = r->gameObject();
        if (!(camera.cullingMask & (1u << (go->layer() & 31)))) return;
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r);
        if (skinned && !skinned->parts.empty()) {
            for (size_t i = 0; i < skinned->parts.size(); ++i) {
                const MeshPart& part = skinned->parts[i];
                Transform* bone = skinned->Bone(i);
                if (!bone || !bone->gameObject()->activeInHierarchy() || r->materials.empty()) continue;
                glm::mat4 local = glm::translate(glm::mat4(1), part.position) *
                                  glm::mat4_cast(EulerToQuat(part.rotation)) *
                                  glm::scale(glm::mat4(1), part.scale);
                int mi = std::clamp(part.material, 0, int(r->materials.size()) - 1);
                add(part.mesh, bone->localToWorldMatrix() * local, r->materials[size_t(mi)].color);
            }
        } else {
            add(r->mesh, r->transform()->localToWorldMatrix(), r->color());
        }
    };
    for (MeshRenderer* r : _meshRenderers) draw(r);
    for (const MeshIndex::Group& group : _index->groups) {
        if (group.entries.size() < MeshIndex::kCulledFrom) {
            for (const MeshIndex::Entry& e : group.entries) draw(e.renderer);
            continue;
        }
        // The view's planes in the group's frame: a point x there is inside where dot(plane, toWorld x) >= 0.
        const glm::mat4 toWorldT = glm::transpose(group.frame->localToWorldMatrix());
        std::array<glm::vec4, 6> local;
        for (size_t i = 0; i < planes.size(); ++i) local[i] = toWorldT * planes[i];
        for (size_t c = 0; c < group.chunks.size(); ++c) {
            const MeshIndex::Chunk& chunk = group.chunks[c];
            glm::vec3 centre = (chunk.min + chunk.max) * 0.5f, half = (chunk.max - chunk.min) * 0.5f;
            bool outside = false;
            for (const glm::vec4& p : local)
                if (glm::dot(glm::vec3(p), centre) + p.w < -glm::dot(glm::abs(glm::vec3(p)), half)) {
                    outside = true;
                    break;
                }
            if (outside) continue;
            size_t end = std::min(group.entries.size(), (c + 1) * MeshIndex::kChunk);
            for (size_t k = c * MeshIndex::kChunk; k < end; ++k) draw(group.entries[k].renderer);
        }
    }

    // Opaque first, grouped by mesh and winding; then blended ones from far to near.
    g.upload.clear();
    g.batches.clear();
    for (int mesh = 0; mesh < kMeshSlots; ++mesh)
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            auto& list = g.opaque[size_t(mesh)][size_t(mirrored)];
            if (list.empty()) continue;
            g.batches.push_back({mesh, mirrored == 1, g.upload.size(), list.size()});
            g.upload.insert(g.upload.end(), list.begin(), list.end());
        }
    const size_t opaqueBatches = g.opaqueBatches = g.batches.size();
    std::stable_sort(g.blended.begin(), g.blended.end(),
                     [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
    for (const Pending& p : g.blended) {
        if (g.batches.size() > opaqueBatches && g.batches.back().mesh == p.mesh &&
            g.batches.back().mirrored == p.mirrored) {
            ++g.batches.back().count;
        } else {
            g.batches.push_back({p.mesh, p.mirrored, g.upload.size(), 1});
        }
        g.upload.push_back(p.data);
    }
    if (!g.batches.empty()) DrawBatches(viewProjection);

    // Particles last: blended over everything opaque, on the layers this camera draws.
    if (auto* systems = _engine.FindSystem<ParticleSystems>()) {
        g.billboards.clear();
        for (ParticleSystem* p : systems->all()) {
            if (!p || !(camera.cullingMask & (1u << (p->gameObject()->layer() & 31)))) continue;
            g.particles.clear();
            p->GetParticles(g.particles);
            for (const ParticleVertex& v : g.particles) g.billboards.push_back({v.position, v.size, v.color});
        }
        _stats.particles += int(g.billboards.size());
        _stats.drawCalls += g.billboardPass.Draw(g.billboards, viewProjection, eye,
                                                 camera.transform()->right(), camera.transform()->up());
    }
}

// Draws g.batches in order, the first g.opaqueBatches of them without blending. It expects the
// target to be bound and the batches to refer to g.upload as it stands.
void Renderer::DrawBatches(const glm::mat4& viewProjection) {
    Gpu& g = *_gpu;
    const size_t opaqueBatches = g.opaqueBatches;
    g.Upload(g.upload);

    glUseProgram(g.lit);
    glUniformMatrix4fv(g.litViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glm::vec3 toLight = glm::normalize(glm::vec3(0.32f, 0.77f, -0.56f));  // down and away from a default view
    glm::vec3 lightColor(0.8f), ambient(0.4f, 0.4f, 0.45f);
    if (!_lights.empty()) {
        Light* l = _lights.front();
        // The light shines along its forward axis, while the shader wants the direction from the
        // surface back to the light.
        toLight = -l->transform()->forward();
        lightColor = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        ambient = glm::vec3(l->ambientColor.r, l->ambientColor.g, l->ambientColor.b);
    }
    glUniform3fv(g.litToLight, 1, glm::value_ptr(toLight));
    glUniform3fv(g.litLightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(g.litAmbient, 1, glm::value_ptr(ambient));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The attribute pointers set in the loop refer to the buffer bound here. Binding a vertex
    // array does not change this binding, so once is enough for all batches.
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    for (size_t i = 0; i < g.batches.size(); ++i) {
        const Batch& b = g.batches[i];
        // Reached once, at the first blended batch, and at i = 0 when nothing is opaque. Without
        // blended batches i never gets here.
        if (i == opaqueBatches) {
            glEnable(GL_BLEND);
            // Alpha uses GL_ONE so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5
            // = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended meshes are still hidden by opaque ones in front but write no depth, so they
            // do not cut holes in each other.
            glDepthMask(GL_FALSE);
        }
        // The view mirrors z, so outward faces wind clockwise on screen, unless the object mirrors too.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        const MeshGpu& m = g.meshes[size_t(b.mesh)];
        glBindVertexArray(m.vao);
        // OpenGL ES 3.0 has no base instance for draw calls, so the pointers are moved to the
        // batch's first instance. For first = 10 the base is 1160 bytes, and the second matrix
        // column starts at 1176.
        const size_t base = b.first * sizeof(Instance);
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(
                3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                reinterpret_cast<void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
        for (GLuint col = 0; col < 3; ++col)
            glVertexAttribPointer(
                7 + col, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                reinterpret_cast<void*>(base + offsetof(Instance, normal) + col * 3 * sizeof(float)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, GLsizei(b.count));
        ++_stats.drawCalls;
        _stats.instances += int(b.count);
        // Three indices make a triangle: 10 cubes of 36 indices count as 120.
        _stats.triangles += int(b.count) * m.indexCount / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // The next camera's glClear writes depth only while the mask is open.
    glDepthMask(GL_TRUE);
}

// Blocks until the GPU has carried out all commands given so far.
void Renderer::Finish() {
    if (!_gpu || !_window) return;
    _window->MakeCurrent();
    glFinish();
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_gpu || !_window || !_hasFrame) return false;
    _window->MakeCurrent();
    if (_gpu->msColorTexture && !_gpu->resolvedForReading) {
        if (!_gpu->EnsureReadTarget() || !_gpu->ResolveInto(_gpu->framebuffer)) return false;
        _gpu->resolvedForReading = true;
    }
    width = _gpu->width;
    height = _gpu->height;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _gpu->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::CheckErrors("read pixels");
    // GL rows run from the bottom; images from the top.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    return true;
}

bool Renderer::Screenshot(const std::string& path) {
    // When frames are drawn all the time the last one is used; otherwise it could be old or
    // absent, so one is drawn now.
    if (!_drawEveryFrame) RenderFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        PLOG_WARN("render", "no frame was drawn; no screenshot written to " << path);
        return false;
    }
    return WritePng(path, w, h, rgba);
}

}  // namespace platform
