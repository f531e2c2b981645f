#pragma once
// AutoPilot: plays the level in progress through the player's own inputs. Each frame it reads the scene
// (obstacles and pickups ahead, the map's offset, the mecha's mode) and presses and releases what a
// player would: the joystick to walk the pilot onto a station, or the control panel's buttons.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bot/hazardsense.h"

namespace platform {
class Collider;
class Engine;
class Input;
}  // namespace platform

namespace Varnholt {

class Boss;

class AutoPilot {
  public:
    // Walk: the pilot is walked onto the stations with the joystick and nothing else is touched (no panel,
    // no panel buttons). Human: the same, played as a person plays (HumanModel). Panel: the panel drives the
    // stations.
    enum class Mode { Panel, Walk, Human };
    // A person's limits, the same on every map (docs/levels.md lists them).
    struct HumanModel {
        float reactMin = 0.25f, reactMax = 0.45f;      // seconds from seeing to acting, drawn per decision
        float releaseMin = 0.05f, releaseMax = 0.15f;  // a lift this late after the pilot reached its spot
        float knobSpeed = 6;                           // joystick radii a second the thumb moves the knob
        float mistake = 0.04f;                         // the share of decisions that pick a wrong pad
        float aimSpread = 0.8f;                        // aims this far out on the pad's radius, at most
    };
    AutoPilot(platform::Engine& engine, Mode mode = Mode::Panel, uint32_t seed = 0)
        : _engine(engine), _walkOnly(mode != Mode::Panel), _human(mode == Mode::Human), _random(seed) {}

    // A new level started (the game just entered Playing).
    void Begin();
    // One frame of decisions; call before the engine's frame.
    void Tick();
    // Lets go of every pointer (the level ended).
    void End();

    // What it chose for this level: walking the pilot onto the boost pad, or the panel.
    bool walking() const { return _walking; }

  private:
    struct Threat {
        float x0, x1;     // map-local x extent
        float y0, y1;     // map-local height
        float zIn, zOut;  // world z of its near and far faces
        int wall = -1;    // the breakable wall it belongs to (HazardSense), or -1
        float vz = 0;     // its own speed along z beyond the map's (a rolling rock's)
    };
    // Threats that pass the mecha at overlapping times, met as one.
    struct Row {
        float tIn, tOut;  // seconds until its front reaches the mecha and until its back has passed
        std::vector<const Threat*> members;
        bool pickup = false;
    };
    struct Plan {
        float target = 0;  // map-local x to stand at when the next row comes
        bool fly = false;
        bool charge = false;  // the next row can be neither passed round nor over
        float chargeIn = 0;   // seconds until that row
    };

    void ReadScene();
    std::vector<Row> Rows() const;
    Plan Best() const;
    bool Hits(const Threat& t, bool fly) const;
    // With tools, a wall that the gun or the drill breaks in time at x does not block.
    bool Blocks(const Row& r, float x, bool fly, bool tools = true) const;
    void Walk();
    void Steer();
    // The gun, the drill and bombs, as the walls ahead ask for them.
    void UseTools();
    // On a boss map: fire at the boss and be in the air while its blows land. False on other maps.
    bool FightBoss();
    // The boss fought on foot: the gun, a lever and the fly pad in turn, as the boss's rhythm asks.
    void FightBossOnFoot(Boss* boss);
    // The HUD against the boss: bombs, and with `ram` charges timed to its blows.
    void UseHudOnBoss(bool ram);
    // Notes which blow the boss's latest attack is, once its wind-up shows it.
    void ReadBlow(Boss* boss);
    // Seconds the pilot takes to walk from a station's pad (empty: where it stands) onto another's.
    float RunTime(const std::string& from, const std::string& to) const;
    bool OnPad(const std::string& station) const;
    // Walks the pilot to a station's pad (or, with an empty name, to the cockpit's centre, a spot off
    // every pad from where each pad is a straight run that crosses no other) and stands there.
    void WalkTo(const std::string& station);
    // The human model's WalkTo: decides late and sometimes wrong, aims at a point of the pad's top, and drags
    // the knob towards it as seen on the screen.
    void HumanWalkTo(const std::string& station);
    // Whether a collider shows on the screen (a person sees nothing else).
    bool OnScreen(const platform::Collider* c) const;
    float Draw(float lo, float hi);
    void SteerByWalking();

    // Pointer bookkeeping: a held panel button keeps its own pointer.
    void Hold(const std::string& control, bool down);
    void Joystick(glm::vec2 offset);  // zero: lift the finger
    platform::Input& input();

    platform::Engine& _engine;
    bool _walkOnly = false;
    bool _human = false;
    HumanModel _model;
    std::mt19937 _random;
    // The human model's state: the station it wants (as last seen), the one it acts on, when the next
    // decision lands, the point of the pad aimed at, the knob's offset and when the thumb lifts.
    std::string _wanted, _committed;
    bool _hasCommitted = false;
    float _decideAt = 0;
    glm::vec3 _aim{0};
    glm::vec2 _knob{0};
    float _liftAt = -1;
    bool _lifted = false;
    bool _headedThere = false;  // the knob has pointed at the spot since it was chosen
    float _regrabAt = -1;
    bool _walking = false;
    bool _panelShown = false;
    bool _charging = false;
    std::vector<Threat> _threats;
    std::vector<Threat> _pickups;
    HazardSense _sense;
    int _bombCooldown = 0;
    float _p = 0;  // the mecha's map-local x
    float _mapY = 0;
    float _speed = 4;
    std::map<std::string, int> _held;  // control -> pointer id
    std::map<std::string, glm::vec2> _heldAt;
    int _nextPointer = 20;
    bool _fingerDown = false;
    glm::vec2 _fingerAt{0};
    int _toggleCooldown = 0;
    int _diveCooldown = 0;
    enum class Blow { None, Swipe, Slam };
    Blow _blow = Blow::None;  // the boss's attack in progress
    float _blowStart = -1;    // its trigger's game time
    float _flySince = -1;     // since when the mecha has been up
    float _rhythmFrom = -1;   // when the bot first saw the boss before its rhythm started
};

}  // namespace Varnholt
