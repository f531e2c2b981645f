#pragma once
// Shared set-up for the physics tests: a real engine stepping once per frame, and a behaviour that
// records every physics callback it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace physics_test {

using namespace platform;

struct Hit {
    std::string receiver;  // name of the object whose behaviour got it
    std::string kind;      // TriggerEnter, CollisionStay, ...
    std::string other;     // name of the other collider's object
    const Collider* otherCollider = nullptr;
    Collision collision;  // collision events only (pointers in it are not kept valid)
};

class Recorder : public Behaviour {
  public:
    explicit Recorder(std::vector<Hit>* log) : _log(log) {}
    std::function<void(const Hit&)> onEvent;

    void OnTriggerEnter(Collider* o) override { Add("TriggerEnter", o, nullptr); }
    void OnTriggerStay(Collider* o) override { Add("TriggerStay", o, nullptr); }
    void OnTriggerExit(Collider* o) override { Add("TriggerExit", o, nullptr); }
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.collider, &c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider, &c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider, &c); }

  private:
    void Add(const char* kind, Collider* other, const Collision* c) {
        Hit e{gameObject()->name(), kind, other->gameObject()->name(), other, c ? *c : Collision{}};
        _log->push_back(e);
        if (onEvent) onEvent(e);
    }
    std::vector<Hit>* _log;
};

// Moves its object by a constant velocity every fixed step, the way the game scrolls its map.
class Mover : public Behaviour {
  public:
    glm::vec3 velocity{0};
    void FixedUpdate() override { transform()->Translate(velocity * Time::fixedDeltaTime(), Space::World); }
};

struct PhysicsTest : ::testing::Test {
    Engine engine;
    PhysicsWorld& world = engine.System<PhysicsWorld>();
    std::vector<Hit> events;

    // One frame of exactly one fixed step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(0.02f);
    }
    GameObject* Make(const std::string& name, glm::vec3 pos, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(pos);
        return go;
    }
    BoxCollider* Box(GameObject* go, glm::vec3 size = glm::vec3(1)) {
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    Rigidbody* Body(GameObject* go, bool kinematic = false, bool gravity = true) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        rb->SetUseGravity(gravity);
        return rb;
    }
    Recorder* Record(GameObject* go) { return go->AddComponent<Recorder>(&events); }
    int Count(const std::string& receiver, const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (auto& e : events)
            if (e.receiver == receiver && e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    std::vector<std::string> Kinds(const std::string& receiver) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.receiver == receiver) out.push_back(e.kind);
        return out;
    }
};

}  // namespace physics_test
