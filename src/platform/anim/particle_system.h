#pragma once
// ParticleSystem: an emitter of short-lived points (bursts and continuous emission) for effects; the
// renderer reads the live particles (position, size, colour) and draws them as billboards.
//
// Cost model: a particle moves ballistically (start position and velocity, then gravity), so its state
// is a closed form of its age. Each frame only emits new particles and retires dead ones; positions,
// sizes and colours are computed when a renderer asks (GetParticles). With no renderer, as in headless
// runs, a system costs its emission bookkeeping and nothing per live particle.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/mathutil.h"

namespace platform {

// A value drawn uniformly between min and max for each particle (min == max: a constant).
struct FloatRange {
    float min = 0, max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
};
// A colour drawn between two colours, component by component.
struct ColorRange {
    Color min, max;
    ColorRange() = default;
    ColorRange(Color c) : min(c), max(c) {}
    ColorRange(Color a, Color b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle of the system's duration
    int count = 10;
    int cycles = 1;         // how many times the burst repeats within a cycle
    float interval = 0.1f;  // seconds between those repeats
};

enum class ParticleSpace {
    Local,  // particles follow the emitter's transform
    World,  // particles stay where they were emitted
};
// Where particles start and which way they fly (local axes of the emitter).
enum class ParticleShape {
    Point,       // from the origin, in random directions
    Sphere,      // from inside a sphere of shapeRadius, outwards
    Hemisphere,  // the upper (+y) half of the sphere
    Cone,        // from a disc of shapeRadius, within shapeAngle degrees of +y
};
enum class ParticleStopAction { None, Disable, Destroy };  // once stopped and every particle is gone
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleVertex {
    glm::vec3 position;  // world space
    float size;          // world units, the billboard's width
    Color color;
};

class ParticleSystem final : public Component {
  public:
    // Main.
    float duration = 5;  // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;  // plays whenever it becomes enabled and active
    float startDelay = 0;
    FloatRange startLifetime{5};
    FloatRange startSpeed{5};
    FloatRange startSize{1};
    ColorRange startColor;
    float gravityModifier = 0;  // times 9.81 downwards
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
    bool useUnscaledTime = false;
    ParticleStopAction stopAction = ParticleStopAction::None;
    // Emission.
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1;
    float shapeAngle = 25;
    // Over the lifetime, linear from the start value to start × multiplier at death.
    float endSizeMultiplier = 1;
    float endAlphaMultiplier = 1;

    // With children: the systems on child objects too (inactive ones included), as effects are built.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);  // removes the live particles
    void Emit(int count);                  // at once, playing or not

    // Playing: from Play until Stop, or for a one-shot system until its last particle died.
    bool isPlaying() const { return _playing; }
    bool isEmitting() const;
    bool IsAlive() const { return _playing || !_birth.empty(); }
    int particleCount() const { return int(_birth.size()); }
    float time() const { return float(_time); }  // seconds into the current cycle

    // Appends the live particles in world space; returns how many.
    size_t GetParticles(std::vector<ParticleVertex>& out) const;

    // Called by ParticleSystems each frame.
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void EmitAt(int count, double c0, double c1);  // births spread over the clock span [c0, c1]
    int Capacity();                                // maxParticles, within what a system may hold
    float Rand();                                  // 0..1
    void Retire();
    std::vector<ParticleSystem*> Family(bool withChildren);

    bool _playing = false;
    bool _stopPending = false;  // the stop action waits for the last particle
    bool _ceilingLogged = false;
    double _clock = 0;  // simulation clock: ages are measured on it
    double _time = 0;   // seconds since Play, delay included; cycles wrap it for looping systems
    double _emitCarry = 0;
    double _nextDeath = 0;
    uint64_t _rng = 0;
    // One entry per live particle (plain arrays, swap-removed).
    std::vector<double> _birth;
    std::vector<float> _lifetime, _size;
    std::vector<glm::vec3> _origin, _velocity;
    std::vector<Color> _color;
};

// The engine system that advances every enabled ParticleSystem (Animation phase, after animators) and
// lists them for renderers.
class ParticleSystems final : public ISystem {
  public:
    explicit ParticleSystems(Engine& engine) : _engine(engine) {}
    unsigned phases() const override { return unsigned(Phase::Animation); }
    int order() const override { return 10; }
    void OnPhase(Phase phase, float dt) override;

    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    // Enabled systems, live or not; nulls may appear while a pass runs.
    const std::vector<ParticleSystem*>& all() const { return _systems; }
    // Every live particle of every enabled system, appended.
    size_t CollectParticles(std::vector<ParticleVertex>& out) const;

  private:
    Engine& _engine;
    std::vector<ParticleSystem*> _systems;
    bool _iterating = false;
};

}  // namespace platform
