#pragma once
// Rolling rocks and the fixtures that fire them, the bonus drone's bomb throwing, and a turner:
// Rock: once play starts, pushed along its own forward axis, gone after its life time;
// RockSpawner: fires rocks from play on at a fixed rate, without end (shootNb -1) or a set number of times
// after which it withdraws and leaves its hole behind; silenced for good by Lose or Win;
// DroneBomb: every 0.5 s lobs a bomb at the obstacle nearest the mecha in a box ahead of it;
// AutoRotate: spins its object at a constant rate about its own axes.
#include <glm/vec3.hpp>

#include "core/vhbehaviour.h"
#include "platform/data/prefab.h"

namespace platform {
class Rigidbody;
}

namespace Varnholt {

class Bomb;

class Rock : public VHBehaviour {
  public:
    float force = 1000;
    float lifeTime = 10;

    bool launched() const { return _launch; }
    // Pushes the rock along its forward axis and schedules "Destroy" after lifeTime.
    void Launch();

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    platform::Ref<platform::Rigidbody> _rb;
    bool _launch = false;
};

class RockSpawner : public VHBehaviour {
  public:
    platform::PrefabRef objectToSpawn;
    float fireRate = 5;
    float firstShoot = 0;
    float forceThrow = 1000;
    float lifeTimeObject = 10;
    int shootNb = -1;  // shots left; -1: no limit
    platform::Ref<platform::Transform> spawnPos;
    platform::Ref<platform::GameObject> hole;
    platform::Ref<platform::Transform> endPos;

    bool launched() const { return _launch; }
    // "Spawn" after firstShoot seconds, then every fireRate seconds.
    void FirstShoot();
    // One shot; the last one of a limited spawner schedules "CancelShooter" 1 s later.
    void Spawn();
    // Leaves the hole on the map and slides the spawner away to endPos.
    void CancelShooter();

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    bool _launch = false;
};

class DroneBomb : public VHBehaviour {
  public:
    static constexpr float kInterval = 0.5f;

    platform::PrefabRef bomb;  // carries a Bomb
    float timeLaunch = 0;

    // One search of the box ahead and, when something is there, one throw.
    void Target();
    // Detonates a bomb the drone threw.
    void ExplosionFx(Bomb* b);

    void Update() override;
};

class AutoRotate : public VHBehaviour {
  public:
    glm::vec3 angle{0};  // degrees per second about the object's own axes

    void Update() override;
};

}  // namespace Varnholt
