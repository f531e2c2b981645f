/*
 * Emits short-lived particles and hands their present position, size and colour to whoever draws
 * them. Play starts a run; each phase ParticleSystems calls Simulate on the registered systems,
 * which advances the clock, works out what the elapsed interval should emit, removes the dead and
 * carries out the stop action. EmitAt stores only the birth values, in parallel arrays that must
 * stay the same length, and GetParticles computes the rest from each particle's age. A system has
 * to be enabled to be simulated, since OnEnable registers it and OnDisable withdraws it. The
 * codecs and registrations at the end let data files set the fields.
 */
#include "platform/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/mathutil.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"
#include "platform/data/structcodec.h"

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;
constexpr double kMaxCyclesPerFrame = 1000;
// What one system may hold whatever its file asks: an effect needs hundreds, and a count from a damaged
// or hostile file (two billion) would take all the memory there is.
constexpr int kParticleCeiling = 100000;

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// ---- control ------------------------------------------------------------------------------------------

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    if (!withChildren) return {this};
    return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

// A system that is already playing is skipped, so calling this again does not restart its cycle;
// Stop has to come first. Particles left from an earlier run stay alive, and a stop action still
// waiting for them is cancelled.
void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (p->_playing) continue;
        p->_playing = true;
        p->_stopPending = false;
        p->_time = 0;
        p->_emitCarry = 0;
    }
}

// Only a system that was playing arms its stop action. The action does not run here: Simulate
// carries it out once the last particle is gone, which after StopEmittingAndClear is the next step
// with time in it.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : Family(withChildren)) {
        if (p->_playing) p->_stopPending = true;
        p->_playing = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->Clear(false);
    }
}

// _nextDeath keeps its old value here. Simulate tests for an empty system before reading it, and
// EmitAt overwrites it with the first new particle.
void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Family(withChildren)) {
        p->_birth.clear();
        p->_lifetime.clear();
        p->_size.clear();
        p->_origin.clear();
        p->_velocity.clear();
        p->_color.clear();
    }
}

// Works without Play: the particles are born at the present clock, and Simulate ages them whether
// or not the system is playing.
void ParticleSystem::Emit(int count) {
    if (count > 0) EmitAt(count, _clock, _clock);
}

// Also true during the start delay, when _time - startDelay is negative and so below the duration.
bool ParticleSystem::isEmitting() const {
    return _playing && (looping || _time - startDelay < duration);
}

void ParticleSystem::Awake() {
    // Its own stream: emitting never moves the game's random sequence, and a run stays reproducible.
    _rng = instanceId() * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

// Play gets false because every system decides by its own playOnAwake; a parent does not start its
// children here.
void ParticleSystem::OnEnable() {
    gameObject()->scene()->engine().System<ParticleSystems>().Add(this);
    if (playOnAwake) Play(false);
}

// The pending flag is dropped, so disabling the object does not set off the stop action. With
// _playing false, a later enable can start a fresh run through Play.
void ParticleSystem::OnDisable() {
    if (auto* sys = gameObject()->scene()->engine().FindSystem<ParticleSystems>()) sys->Remove(this);
    _playing = false;
    _stopPending = false;
    Clear(false);
}

// ---- simulation ---------------------------------------------------------------------------------------

float ParticleSystem::Rand() {
    // splitmix64
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1): the largest is 16777215 /
    // 16777216 and never rounds up to 1.
    return float(z >> 40) / float(1 << 24);
}

// A negative maxParticles gives 0, so nothing is emitted. The warning appears once per system, and
// the field itself keeps its value.
int ParticleSystem::Capacity() {
    if (maxParticles <= kParticleCeiling) return std::max(0, maxParticles);
    if (!_ceilingLogged) {
        _ceilingLogged = true;
        PLOG_WARN("particles", "'" << gameObject()->name() << "': maxParticles " << maxParticles
                                   << " is more than a system can hold; it keeps at most "
                                   << kParticleCeiling);
    }
    return kParticleCeiling;
}

// Adds up to `count` particles born between c0 and c1 on the system's clock. Once the capacity is
// reached the rest are dropped, not postponed.
void ParticleSystem::EmitAt(int count, double c0, double c1) {
    Transform* tr = transform();
    bool world = simulationSpace == ParticleSpace::World;
    const int capacity = Capacity();
    for (int i = 0; i < count && int(_birth.size()) < capacity; ++i) {
        // Direction and start point in the emitter's local frame.
        glm::vec3 dir, pos(0);
        if (shape == ParticleShape::Cone) {
            // The square root spreads the points evenly over the disc: half the radius encloses a
            // quarter of the area, and sqrt(0.25) = 0.5.
            float phi = Rand() * 2 * kPi, rho = std::sqrt(Rand());
            // Particles further out on the disc lean further out, up to the cone's angle.
            float theta = glm::radians(shapeAngle) * (shapeRadius > 0 ? rho : std::sqrt(Rand()));
            dir = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            pos = glm::vec3(std::cos(phi), 0, std::sin(phi)) * (rho * shapeRadius);
        } else {
            // Equal steps of z cut a sphere into bands of equal area, so the directions are
            // uniform. The max keeps rounding from putting a negative number under the root.
            float z = Rand() * 2 - 1, phi = Rand() * 2 * kPi, r = std::sqrt(std::max(0.f, 1 - z * z));
            dir = {r * std::cos(phi), z, r * std::sin(phi)};
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // The cube root fills the volume evenly: the inner half of the radius holds an eighth
            // of it, and cbrt(0.125) = 0.5.
            if (shape != ParticleShape::Point) pos = dir * (shapeRadius * std::cbrt(Rand()));
        }
        float speed = Mix(startSpeed.min, startSpeed.max, Rand());
        glm::vec3 vel = dir * speed;
        // World particles are converted once, at birth, and so stay behind when the emitter moves.
        // Local ones are stored as they are and follow it, because GetParticles applies the
        // current matrix.
        if (world) {
            pos = tr->TransformPoint(pos);
            vel = tr->TransformDirection(vel);
        }
        // One draw serves all four channels, so the colour lies on the straight line between min
        // and max instead of mixing them independently.
        float u = Rand();
        Color c{Mix(startColor.min.r, startColor.max.r, u), Mix(startColor.min.g, startColor.max.g, u),
                Mix(startColor.min.b, startColor.max.b, u), Mix(startColor.min.a, startColor.max.a, u)};
        // Births are spread over the interval so that a long frame does not release a clump: 4
        // particles from 10.0 to 10.2 are born at 10.05, 10.10, 10.15 and 10.20.
        double birth = count > 1 ? c0 + (c1 - c0) * double(i + 1) / double(count) : c1;
        // The floor of a millisecond keeps GetParticles from dividing by zero.
        float life = std::max(1e-3f, Mix(startLifetime.min, startLifetime.max, Rand()));
        _birth.push_back(birth);
        _lifetime.push_back(life);
        _size.push_back(Mix(startSize.min, startSize.max, Rand()));
        _origin.push_back(pos);
        _velocity.push_back(vel);
        _color.push_back(c);
        // The earliest death among the living, which lets Simulate skip Retire on most steps. The
        // first particle replaces whatever value an emptied system left behind.
        _nextDeath = _birth.size() == 1 ? birth + life : std::min(_nextDeath, birth + life);
    }
}

// Fills each gap with the last particle, so the order is not kept. The index stays put after a
// removal because the particle moved into the slot has yet to be checked.
void ParticleSystem::Retire() {
    double next = 1e300;
    for (size_t i = 0; i < _birth.size();) {
        double death = _birth[i] + _lifetime[i];
        if (death <= _clock) {
            size_t last = _birth.size() - 1;
            _birth[i] = _birth[last];
            _lifetime[i] = _lifetime[last];
            _size[i] = _size[last];
            _origin[i] = _origin[last];
            _velocity[i] = _velocity[last];
            _color[i] = _color[last];
            _birth.pop_back();
            _lifetime.pop_back();
            _size.pop_back();
            _origin.pop_back();
            _velocity.pop_back();
            _color.pop_back();
        } else {
            next = std::min(next, death);
            ++i;
        }
    }
    _nextDeath = next;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;  // frozen with the time scale
    // _clock runs even when nothing plays, so remaining particles still age; _time counts from
    // Play and includes the delay.
    double c0 = _clock, c1 = _clock + dt;
    _clock = c1;
    if (_playing) {
        double t0 = _time, t1 = _time + dt;
        _time = t1;
        // Emission time: seconds since the delay ended; one-shot systems emit for one cycle only.
        double e0 = t0 - startDelay, e1 = t1 - startDelay;
        // Burst times are divided by this, so a zero duration must not get through.
        double d = std::max(1e-3f, duration);
        // Clips the step to the emitting time. A one-shot of 2 s with a 0.5 s delay, stepping
        // _time from 2.4 to 2.6, has e0 = 1.9 and e1 = 2.1 and emits for the 0.1 s up to 2.0.
        double from = std::max(e0, 0.0), to = looping ? e1 : std::min(e1, d);
        if (to > from) {
            // The fraction is carried to the next step, otherwise low rates would emit nothing: 30
            // per second at 0.02 s adds 0.6, giving 0 particles, then 1 with 0.2 left.
            _emitCarry += std::max(0.f, rateOverTime) * (to - from);
            // A rate from a file may be any size: what cannot live anyway is not carried over.
            int n = ToIntClamped(std::floor(_emitCarry));
            _emitCarry -= n;
            // Written as a negation so that NaN, which fails every comparison, is reset as well.
            if (!(_emitCarry < 1)) _emitCarry = 0;
            if (n > 0) EmitAt(n, c0 + (from - e0), c0 + (to - e0));
        }
        // Bursts: every occurrence k * duration + time crossed in [e0, e1).
        for (const ParticleBurst& b : bursts)
            for (int r = 0; r < std::max(1, b.cycles); ++r) {
                double bt = b.time + r * double(b.interval);
                // Repeats that fall outside the cycle are skipped: with duration 2, time 0.5 and
                // interval 1, a third repeat at 2.5 does not fire.
                if (bt < 0 || bt >= d) continue;
                // Finds the cycles whose occurrence may lie in this step. With d = 2, bt = 0.5 and
                // a step from 2.4 to 2.6, both bounds come to 1, and the burst fires at 2.5.
                double kFirst = std::max(0.0, std::ceil((e0 - bt) / d)), kLast = std::floor((e1 - bt) / d);
                if (!looping) kLast = std::min(kLast, 0.0);
                // A tiny duration and a long step could mean a huge number of cycles; only the
                // latest 1001 are looked at.
                kFirst = std::max(kFirst, kLast - kMaxCyclesPerFrame);
                for (double k = kFirst; k <= kLast; ++k) {
                    double at = k * d + bt;
                    // The half-open test makes an occurrence exactly on a step boundary fire once,
                    // in the later step. Equal bounds give the whole burst one birth time.
                    if (at >= e0 && at < e1) EmitAt(b.count, c0 + (at - e0), c0 + (at - e0));
                }
            }
    }
    // Runs after emission, so a particle whose whole life fits inside the step is removed at once,
    // while those dying in this step still count towards the capacity as it emits.
    if (!_birth.empty() && _clock >= _nextDeath) Retire();
    if (_playing && !looping && _time - startDelay >= std::max(1e-3f, duration) && _birth.empty()) {
        _playing = false;  // a one-shot system plays until its cycle is over and its last particle died
        _stopPending = true;
    }
    // The flag is cleared before acting, so the action runs once per stop.
    if (_stopPending && !_playing && _birth.empty()) {
        _stopPending = false;
        if (stopAction == ParticleStopAction::Destroy)
            platform::Destroy(gameObject());
        else if (stopAction == ParticleStopAction::Disable)
            gameObject()->SetActive(false);
    }
}

// Appends to `out` and returns how many were added. Positions come straight from age, not from
// step-by-step integration, so the frame rate does not alter a path.
size_t ParticleSystem::GetParticles(std::vector<ParticleVertex>& out) const {
    size_t n = _birth.size();
    if (n == 0) return 0;
    const glm::mat4& m = transform()->localToWorldMatrix();  // once, not per particle
    bool local = simulationSpace == ParticleSpace::Local;
    glm::vec3 g(0, -kGravity * gravityModifier, 0);
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        float age = float(_clock - _birth[i]);
        float t = std::clamp(age / _lifetime[i], 0.f, 1.f);
        glm::vec3 p = _origin[i] + _velocity[i] * age;
        if (local) p = glm::vec3(m * glm::vec4(p, 1));
        // Added after the local matrix, so particles fall down the world's y axis however the
        // emitter is turned. With a modifier of 1 the drop after one second is 4.905 units.
        p += 0.5f * g * age * age;
        Color c = _color[i];
        c.a *= Mix(1, endAlphaMultiplier, t);
        // The multipliers take effect gradually over the lifetime: size 2 with an end multiplier
        // of 0.5 is 1.5 at half life.
        out.push_back({p, _size[i] * Mix(1, endSizeMultiplier, t), c});
    }
    return n;
}

// ---- system -------------------------------------------------------------------------------------------

void ParticleSystems::OnPhase(Phase, float dt) {
    float real = _engine.time().unscaledDeltaTime;
    bool outer = !_iterating;
    _iterating = true;
    // The count is fixed and slots are read by index because Simulate can lead to Add or Remove.
    // Systems added during the pass wait for the next one.
    size_t n = _systems.size();
    for (size_t i = 0; i < n; ++i)
        if (ParticleSystem* p = _systems[i]) p->Simulate(p->useUnscaledTime ? real : dt);
    if (outer) {
        _iterating = false;
        // Only the outermost pass compacts; doing so in a nested one would shift the slots under
        // the outer loop.
        std::erase(_systems, nullptr);
    }
}

// A second entry would simulate the system twice per phase.
void ParticleSystems::Add(ParticleSystem* p) {
    if (std::find(_systems.begin(), _systems.end(), p) == _systems.end()) _systems.push_back(p);
}
void ParticleSystems::Remove(ParticleSystem* p) {
    auto it = std::find(_systems.begin(), _systems.end(), p);
    if (it == _systems.end()) return;
    // Erasing during a pass would move the next system into this slot and make the loop miss it,
    // so the slot is emptied instead.
    if (_iterating)
        *it = nullptr;
    else
        _systems.erase(it);
}

size_t ParticleSystems::CollectParticles(std::vector<ParticleVertex>& out) const {
    size_t n = 0;
    for (ParticleSystem* p : _systems)
        if (p) n += p->GetParticles(out);
    return n;
}

// ---- fields for prefabs -------------------------------------------------------------------------------

// A range reads as one number (a constant), [min, max] or {"min": a, "max": b}.
template <>
struct Codec<FloatRange> {
    static bool Read(const Json& j, FloatRange& out, ReadContext& ctx) {
        if (j.is_number()) {
            out = FloatRange(j.get<float>());
            return true;
        }
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
            out = FloatRange(j[0].get<float>(), j[1].get<float>());
            return true;
        }
        if (j.is_object() && j.contains("min") && j.contains("max") && j["min"].is_number() &&
            j["max"].is_number()) {
            out = FloatRange(j["min"].get<float>(), j["max"].get<float>());
            return true;
        }
        ctx.error = "expected a number, [min, max] or {\"min\": a, \"max\": b}";
        return false;
    }
    // Equal ends collapse to a single number, and both forms written here are ones Read accepts.
    static void Write(const FloatRange& v, Json& out, WriteContext&) {
        if (v.min == v.max)
            out = v.min;
        else
            out = Json::array({v.min, v.max});
    }
};

// A colour range reads as one colour or {"min": colour, "max": colour}.
template <>
struct Codec<ColorRange> {
    // Any JSON object is taken as a range, so a single colour has to come in another form that the
    // Color codec reads.
    static bool Read(const Json& j, ColorRange& out, ReadContext& ctx) {
        if (j.is_object()) {
            if (!j.contains("min") || !j.contains("max")) {
                ctx.error = "expected a colour or {\"min\": colour, \"max\": colour}";
                return false;
            }
            return Codec<Color>::Read(j["min"], out.min, ctx) && Codec<Color>::Read(j["max"], out.max, ctx);
        }
        Color c;
        if (!Codec<Color>::Read(j, c, ctx)) return false;
        out = ColorRange(c);
        return true;
    }
    static void Write(const ColorRange& v, Json& out, WriteContext& ctx) {
        if (v.min == v.max) {
            Codec<Color>::Write(v.min, out, ctx);
            return;
        }
        out = Json::object();
        Codec<Color>::Write(v.min, out["min"], ctx);
        Codec<Color>::Write(v.max, out["max"], ctx);
    }
};

// Keys absent from the JSON take the values of a default-constructed ParticleBurst.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ParticleBurst, time, count, cycles, interval)

PLATFORM_REGISTER_ENUM(ParticleSpace, {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
PLATFORM_REGISTER_ENUM(ParticleShape, {{"Point", ParticleShape::Point},
                                       {"Sphere", ParticleShape::Sphere},
                                       {"Hemisphere", ParticleShape::Hemisphere},
                                       {"Cone", ParticleShape::Cone}});
PLATFORM_REGISTER_ENUM(ParticleStopAction, {{"None", ParticleStopAction::None},
                                            {"Disable", ParticleStopAction::Disable},
                                            {"Destroy", ParticleStopAction::Destroy}});

// The strings are the names by which data refers to the fields, so renaming one breaks existing
// prefabs even if the member keeps its name.
PLATFORM_REGISTER_COMPONENT(ParticleSystem) {
    type.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("endAlphaMultiplier", &ParticleSystem::endAlphaMultiplier)
        .ReadOnly("isPlaying", &ParticleSystem::isPlaying)
        .ReadOnly("particleCount", &ParticleSystem::particleCount);
}

}  // namespace platform
