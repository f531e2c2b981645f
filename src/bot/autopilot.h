#pragma once
// AutoPilot: plays the level in progress through the player's own inputs. Each frame it reads the scene
// (obstacles and pickups ahead, the map's offset, the mecha's mode) and presses and releases what a
// player would: the joystick to walk the pilot onto a station, or the control panel's buttons.
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "bot/hazardsense.h"

namespace platform {
class Engine;
class Input;
}  // namespace platform

namespace Varnholt {

class Boss;

class AutoPilot {
  public:
    // walkOnly: the pilot is walked onto the stations with the joystick and nothing else is touched (no
    // panel, no panel buttons); otherwise the panel drives the stations.
    AutoPilot(platform::Engine& engine, bool walkOnly = false) : _engine(engine), _walkOnly(walkOnly) {}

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
    void SteerByWalking();

    // Pointer bookkeeping: a held panel button keeps its own pointer.
    void Hold(const std::string& control, bool down);
    void Joystick(glm::vec2 offset);  // zero: lift the finger
    platform::Input& input();

    platform::Engine& _engine;
    bool _walkOnly = false;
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
